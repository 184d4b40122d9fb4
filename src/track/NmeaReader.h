// NMEA 0183: fixes from GGA (time, position, altitude) dated by RMC.
#pragma once

#include "track/FixReader.h"

#include <memory>

namespace ridgel {

// Talkers GP, GN, GL, GA, BD and GB. A sentence needs its checksum and a valid one; other
// lines (garbage, other sentences, a prefix before the "$") are passed over. RMC with
// status V and GGA with fix quality 0 are skipped. Each GGA with a fix is a point; it takes
// the date of the nearest RMC in time (the day after when its time of day lies more than
// 12 hours before the RMC's, so a log that passes midnight stays in order). GGA sentences
// before the first dated RMC wait for it; a file without any dated RMC has no usable fix.
std::unique_ptr<FixReader> makeNmeaReader(FixSink sink);

} // namespace ridgel
