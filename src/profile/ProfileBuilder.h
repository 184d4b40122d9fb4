// The create command's first half: from the fixes inside a time window to profile points.
#pragma once

#include "profile/ProfilePoint.h"

#include <QString>

#include <cstdint>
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

    bool isStopped() const { return m_stopped; }
    std::int64_t recordsSeen() const { return m_index; } // records looked at so far
    std::int64_t skippedCount() const { return m_skipped; } // of those, below the window

    Profile& profile() { return m_profile; }
    Profile takeProfile() { return std::move(m_profile); }

private:
    struct Fix {
        std::uint32_t time = 0;
        float latitude = 0;
        float longitude = 0;
        float altitude = 0;
    };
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

enum class BuildStatus { Built, OpenFailed, TooFewRecords, NoPoints };

struct BuildResult {
    BuildStatus status = BuildStatus::NoPoints;
    QString message; // the text to show when status is not Built
    Profile profile;
};

// Opens the file, checks the record count and scans it once.
BuildResult buildProfile(const QString& path, int recordSize, const ProfileSettings& settings);

// "作図範囲内のログデータが３件未満です。"
QString noPointsMessage();

} // namespace ridgel
