// TCX: every Trackpoint of activities and courses, in document order.
#pragma once

#include "track/FixReader.h"

#include <memory>

namespace ridgel {

// A Trackpoint needs Time, Position (LatitudeDegrees, LongitudeDegrees) and
// AltitudeMeters, or it is skipped and counted; course points are not a track.
std::unique_ptr<FixReader> makeTcxReader(FixSink sink);

} // namespace ridgel
