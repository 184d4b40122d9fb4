// The yardstick for the profile builder: the same arithmetic per fix, on memory, nothing else.
#pragma once

#include "profile/ProfileBuilder.h"

#include <span>

namespace ridgel::bench {

// Walks whole records in memory with exactly the builder's per-fix work: the window test,
// the float smoothing, the duplicate test, the 80-bit great circle that reuses the sine
// and cosine of the last stored latitude, and the stored point. No I/O, no chunking, no
// calls per record. Gives the same points, bit for bit, as the builder.
Profile floorProfile(std::span<const unsigned char> records, int recordSize, const ProfileSettings& settings);

// The yardstick for the text export: the smallest loop that writes the same text (one line
// per whole metre) through a 256 KiB buffer straight into the file descriptor `fd`, with a
// date made afresh on every line. False when a write fails.
bool floorText(std::span<const ProfilePoint> points, int fd);

} // namespace ridgel::bench
