// GPX 1.0 and 1.1: every trkpt of every track segment, in document order.
#pragma once

#include "track/FixReader.h"

#include <memory>

namespace ridgel {

// Routes and waypoints are not a track and are passed over; namespaces, extensions and
// comments are fine. A trkpt needs lat, lon, ele and time, or it is skipped and counted.
std::unique_ptr<FixReader> makeGpxReader(FixSink sink);

} // namespace ridgel
