// The batch command's arguments, turned into settings or a usage error without touching any file.
#pragma once

#include "profile/ProfileTotals.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

namespace ridgel {

inline constexpr std::int32_t CLI_MIN_MEAN = -999; // a minus sign and three digits fill edMean
inline constexpr std::int32_t CLI_MAX_MEAN = 9999;
inline constexpr std::int32_t CLI_MIN_EXAGGERATION = 0;
inline constexpr std::int32_t CLI_MAX_EXAGGERATION = 999;
inline constexpr int CLI_MAX_JOBS = 256;

enum class CliAction { Run, ShowHelp, ShowVersion };

struct CliOptions {
    CliAction action = CliAction::Run;
    QString trackPath; // the first TRACK argument; the one log of a one-log run
    QStringList trackPaths; // every TRACK argument (logs and folders), in the order given
    int zoneIndex = 0; // entry of the zone list, 0..34
    std::optional<int> recordSize; // 16 or 20; unset: recognise
    std::optional<std::int64_t> startLocal; // local seconds since 1970, read as if UTC
    std::optional<std::int64_t> endLocal; // likewise
    std::optional<std::int32_t> mean; // averaging time, seconds; unset: the proposal
    std::int16_t exaggeration = 1;
    double ascentThresholdM = DEFAULT_ASCENT_THRESHOLD_M; // 0..MAX_ASCENT_THRESHOLD_M
    QString pngPath; // empty: not written
    QString textPath;
    QString pointsPath;
    bool jsonRequested = false;
    int jobs = 0; // logs run at once; 0: one per core
    bool quiet = false; // no progress bar and no summary line
    bool recursive = false; // folders include their sub-folders

    bool hasFileOutput() const
    {
        return !pngPath.isEmpty() || !textPath.isEmpty() || !pointsPath.isEmpty();
    }
    // Without any file to write the summary is the whole point of the run.
    bool printsJson() const { return jsonRequested || !hasFileOutput(); }
};

struct UsageError {
    QString message;
};

using CliParseResult = std::variant<CliOptions, UsageError>;

// `arguments` excludes the program name. `systemZoneIndex` is the entry the window would
// select at start-up on this system (NO_ZONE when none fits); it stands in for a missing --zone.
CliParseResult parseCliOptions(const QStringList& arguments, int systemZoneIndex);

// "YYYY/MM/DD HH:MM:SS" with a real calendar date and time of day, as local seconds since
// 1970 read as if UTC; empty for anything else.
std::optional<std::int64_t> parseLocalDateTime(const QString& text);

QString cliUsageLine();
QString cliHelpText();
QString cliVersionText();

} // namespace ridgel
