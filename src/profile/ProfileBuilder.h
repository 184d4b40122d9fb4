// The create command's first half: from the fixes inside a time window to profile points.
#pragma once

#include "profile/ProfilePoint.h"
#include "track/Fix.h"
#include "track/LogFormat.h"
#include "track/TrackOpen.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ridgel {

class TrackFile;

inline constexpr long double EARTH_RADIUS_M = 6367445.0L;

struct ProfileSettings {
    std::uint32_t windowStart = 0; // UTC seconds, inclusive
    std::uint32_t windowEnd = 0; // UTC seconds, inclusive
    // edMean + 1: a neighbour is averaged when its gap is below this.
    std::int16_t averagingLimit = 2;
    std::int32_t zoneOffsetSeconds = 0; // for the points' local times
};

struct Profile {
    std::vector<ProfilePoint> points; // LastPointIndex is points.size() - 1
    float minAltitude = 0;
    float maxAltitude = 0;
};

// Accumulates points from records fed in file order; I/O stays outside, so a file, a
// memory buffer (benchmarks, fuzzing) and tests all drive the same arithmetic.
class ProfileScanner {
public:
    // recordSize: the bytes of one record, at least the 15 the fields cover (16 or 20 in a trl).
    ProfileScanner(int recordSize, const ProfileSettings& settings);

    // Feeds whole records (a multiple of the record size, in file order; bytes of a partial
    // record at the end of the span are ignored). Returns false once a fix after the window
    // has been met: nothing after it is looked at, in this call or any later one.
    bool feed(std::span<const unsigned char> records);
    // Feeds one fix of a log in any format, the next in file order; the same rules as a
    // record. Returns false once a fix after the window has been met.
    bool feedFix(const Fix& fix);

    bool isStopped() const { return m_stopped; }
    std::int64_t recordsSeen() const { return m_index; } // records looked at so far
    std::int64_t skippedCount() const { return m_skipped; } // of those, below the window

    Profile& profile() { return m_profile; }
    Profile takeProfile() { return std::move(m_profile); }

private:
    // One fix at index m_index; false when it lies after the window.
    bool take(const Fix& fix);
    void addCandidate(const Fix& earlier, const Fix& middle, const Fix& later);

    int m_recordSize;
    ProfileSettings m_settings;
    std::int64_t m_index = 0; // index of the next record
    std::int64_t m_skipped = 0; // records met so far below the window
    bool m_stopped = false;
    Fix m_recent[3] {}; // slot = record index mod 3
    float m_lastLatitude = 0;
    float m_lastLongitude = 0;
    long double m_lastSinLat = 0; // of the last stored latitude, reused for the next step
    long double m_lastCosLat = 0;
    Profile m_profile;
};

// Unreadable: a log in another format that is malformed or has no usable fix.
enum class BuildStatus { Built, OpenFailed, TooFewRecords, NoPoints, Unreadable };

struct BuildResult {
    BuildStatus status = BuildStatus::NoPoints;
    QString message; // the text to show when status is not Built
    Profile profile;
    LogFormat format = LogFormat::Trl;
    QStringList warnings; // problems that did not stop the read
    std::int64_t skippedPoints = 0; // points without time, position or altitude
};

// Opens the file, recognises its format by content and scans it once: a trl log by its
// record count and records (recordSize 16 or 20; anything else counts as no record), any
// other log through its reader, stopping once the scan has stopped and more than five
// fixes have been seen.
BuildResult buildProfile(const QString& path, int recordSize, const ProfileSettings& settings);

// The batch command on a log that is not trl: its open and create commands in one pass
// over the file. Unset window limits are the first and the last fix's times; the averaging
// limit comes from the open command's proposal once the third fix is known (nothing
// refuses the run, and the refusal wins over everything but the record-count check).
struct OnePassRequest {
    std::optional<std::uint32_t> windowStart;
    std::optional<std::uint32_t> windowEnd;
    std::function<std::optional<std::int16_t>(std::int32_t proposedMean)> averagingLimit;
    std::int32_t zoneOffsetSeconds = 0;
};

enum class OnePassStatus { Built, OpenFailed, Unreadable, TooFewRecords, MeanRefused, NoPoints };

struct OnePassResult {
    OnePassStatus status = OnePassStatus::NoPoints;
    QString message;
    TrackSummary summary; // recordCount is the number of fixes
    ProfileSettings settings; // as the scan used them
    Profile profile;
    LogFormat format = LogFormat::Trl;
    QStringList warnings;
    std::int64_t skippedPoints = 0;
};

OnePassResult buildProfileInOnePass(
    const QString& path, LogKind kind, const OnePassRequest& request);

// "作図範囲内のログデータが３件未満です。"
QString noPointsMessage();

} // namespace ridgel
