// The benchmark logs: where they live, generating them once, and what is derived from them.
#pragma once

#include "TrackGenerator.h"

#include "profile/ProfileBuilder.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ridgel::bench {

struct BenchLog {
    QString name;     // e.g. "day-35n"
    TrackShape shape;
    QString path;
};

// RIDGEL_BENCH_LOGS when set, else a folder under the system's temporary folder. The logs
// are large and generated, so they never live in the repository.
QString defaultLogFolder();

// A day at 35°N, a day at 60°N (the long-double sine and cosine take a slower path above
// 45°), a million fixes (11.6 days) and ten million (116 days), all 1 Hz.
std::vector<BenchLog> standardLogs(const QString& folder);

// Generates the log unless a file of the right size is already there.
std::optional<QString> ensureLog(const BenchLog& log);

// The whole log as the window would draw it: its first to last time, the averaging time
// the open command proposes (third time minus first), UTC.
ProfileSettings fullWindowSettings(const std::vector<unsigned char>& bytes, int recordSize);

std::vector<unsigned char> readWholeFile(const QString& path);

} // namespace ridgel::bench
