// Realistic large trl logs for the benchmarks: 1 Hz walking and cycling over hills.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace ridgel::bench {

struct TrackShape {
    std::int64_t fixes = 86400;
    double originLatitude = 35.36;   // degrees
    double originLongitude = 138.73; // degrees
    std::uint32_t startTime = 1682899200; // 2023-05-01 00:00:00 UTC, low 16 bits zero
    std::uint64_t seed = 1;
    int recordSize = 16;
};

// Writes the log to `path` (replacing it). Returns the reason when the file cannot be
// written. The same shape always gives the same bytes.
std::optional<QString> writeTrack(const QString& path, const TrackShape& shape);

} // namespace ridgel::bench
