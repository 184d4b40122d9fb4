// IGC flight logs: B records dated by the HFDTE header.
#pragma once

#include "track/FixReader.h"

#include <memory>

namespace ridgel {

// A B record before any HFDTE date is an error. A B time below the previous one rolls to
// the next day. The altitude is the GNSS altitude, or the pressure altitude in a file whose
// GNSS altitudes are all zero (the reader holds the fixes back until it knows which). A
// V record at 0°/0° has no position and is skipped.
std::unique_ptr<FixReader> makeIgcReader(FixSink sink);

} // namespace ridgel
