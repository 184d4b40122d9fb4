// The create command's first half: from the fixes inside a time window to profile points.
#include "profile/ProfileBuilder.h"

#include "track/Endian.h"
#include "track/SerialDateTime.h"
#include "track/TrackFile.h"
#include "track/TrackOpen.h"
#include "track/TrlFormat.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace ridgel {

namespace {

    // The chart needs at least one point and its altitude extremes; a window with fewer
    // than three fixes leaves the last profile as it was.
    // `result` keeps what the read has filled in (the format, skipped points, warnings).
    BuildResult finishedBuild(ProfileScanner& scanner, BuildResult result)
    {
        if (scanner.profile().points.empty()) {
            result.status = BuildStatus::NoPoints;
            result.message = noPointsMessage();
            return result;
        }
        result.status = BuildStatus::Built;
        result.profile = scanner.takeProfile();
        return result;
    }

    // Every step of the distance is worked in long double (the x87 80-bit format): the cosine
    // of a step of a metre differs from 1 only in its fourteenth digit, so in double the angle
    // taken back from it would be off by up to a percent.
    constexpr long double PI = 3.141592653589793238462643383279502884L;

    long double radiansFromDegrees(float degrees)
    {
        return (PI * static_cast<long double>(degrees)) / 180.0L;
    }

} // namespace

ProfileScanner::ProfileScanner(int recordSize, const ProfileSettings& settings)
    : m_recordSize(recordSize)
    , m_settings(settings)
{
}

bool ProfileScanner::feed(std::span<const unsigned char> records)
{
    if (m_stopped)
        return false;

    const std::size_t recordSize = static_cast<std::size_t>(m_recordSize);
    const std::size_t count = records.size() / recordSize;
    const unsigned char* record = records.data();
    for (std::size_t n = 0; n < count; ++n, record += recordSize, ++m_index) {
        if (!take(decodeTrlRecord(record)))
            return false;
    }
    return true;
}

bool ProfileScanner::feedFix(const Fix& fix)
{
    if (m_stopped || !take(fix))
        return false;
    ++m_index;
    return true;
}

// Inlined into both loops above: the trl scan keeps its speed.
inline bool ProfileScanner::take(const Fix& fix)
{
    // Below the window is skipped wherever it comes, also after fixes inside it: a log
    // whose clock falls back is read on, not cut off.
    if (fix.time < m_settings.windowStart) {
        ++m_skipped;
        return true;
    }
    if (fix.time > m_settings.windowEnd) {
        m_stopped = true;
        return false;
    }

    Fix& latest = m_recent[m_index % 3];
    latest = fix;

    // The slots are chosen by fix index, not by the count of fixes inside the window:
    // after skipped fixes in between, a slot may still hold an older fix or the zeros it
    // started with.
    if (m_index - m_skipped >= 2)
        addCandidate(m_recent[(m_index - 2) % 3], m_recent[(m_index - 1) % 3], latest);
    return true;
}

void ProfileScanner::addCandidate(const Fix& earlier, const Fix& middle, const Fix& later)
{
    // The gaps wrap as 32-bit differences, so a clock that steps back gives a negative gap,
    // which counts as close.
    const std::int32_t gapBefore = static_cast<std::int32_t>(middle.time - earlier.time);
    const std::int32_t gapAfter = static_cast<std::int32_t>(later.time - middle.time);
    const std::int32_t limit = m_settings.averagingLimit;

    // Each sum and the division are rounded to float in this order (middle, earlier,
    // later): the duplicate rule below compares the results bit for bit.
    float latitude = middle.latitude;
    float longitude = middle.longitude;
    float altitude = middle.altitude;
    int neighbours = 0;
    if (gapBefore < limit) {
        latitude += earlier.latitude;
        longitude += earlier.longitude;
        altitude += earlier.altitude;
        ++neighbours;
    }
    if (gapAfter < limit) {
        latitude += later.latitude;
        longitude += later.longitude;
        altitude += later.altitude;
        ++neighbours;
    }
    if (neighbours > 0) {
        const float divisor = neighbours == 2 ? 3.0f : 2.0f;
        latitude /= divisor;
        longitude /= divisor;
        altitude /= divisor;
    }

    std::vector<ProfilePoint>& points = m_profile.points;
    if (!points.empty() && latitude == m_lastLatitude && longitude == m_lastLongitude)
        return;

    const long double angleLatitude = radiansFromDegrees(latitude);
    const long double sinLatitude = std::sin(angleLatitude);
    const long double cosLatitude = std::cos(angleLatitude);

    ProfilePoint point;
    point.Altitude = altitude;
    point.Time = serialFromSeconds(localSeconds(middle.time, m_settings.zoneOffsetSeconds));
    if (points.empty()) {
        point.Distance = 0;
        m_profile.minAltitude = altitude;
        m_profile.maxAltitude = altitude;
    } else {
        // The longitude difference is taken in degrees before it turns into radians.
        const long double deltaDegrees
            = static_cast<long double>(longitude) - static_cast<long double>(m_lastLongitude);
        const long double delta = (deltaDegrees * PI) / 180.0L;
        long double x = std::cos(delta) * (m_lastCosLat * cosLatitude) + m_lastSinLat * sinLatitude;
        // For nearly identical positions rounding can carry the cosine of the angle just
        // past ±1, where the root below has no real value; the angle is then 0 (or π).
        if (x > 1.0L)
            x = 1.0L;
        else if (x < -1.0L)
            x = -1.0L;
        const long double angle = std::atan2(std::sqrt((1.0L + x) * (1.0L - x)), x);
        point.Distance = static_cast<float>(
            angle * EARTH_RADIUS_M + static_cast<long double>(points.back().Distance));
        if (altitude < m_profile.minAltitude)
            m_profile.minAltitude = altitude;
        if (altitude > m_profile.maxAltitude)
            m_profile.maxAltitude = altitude;
    }
    points.push_back(point);

    m_lastLatitude = latitude;
    m_lastLongitude = longitude;
    m_lastSinLat = sinLatitude;
    m_lastCosLat = cosLatitude;
}

namespace {

    // Any log but trl: streamed into the scanner, the read ending once the scan has stopped
    // and the count of fixes is known to be above the limit.
    BuildResult buildFromLog(TrackFile& file, LogKind kind, const ProfileSettings& settings)
    {
        BuildResult result;
        result.format = kind.format;
        ProfileScanner scanner(0, settings);
        std::int64_t seen = 0;
        const LogRead read = readLog(file, kind, [&scanner, &seen](const Fix& fix) {
            scanner.feedFix(fix);
            ++seen;
            return !scanner.isStopped() || seen <= FEW_RECORDS_LIMIT;
        });
        file.close();
        result.warnings = read.warnings;
        result.skippedPoints = read.skippedPoints;
        if (!read.ok) {
            result.status = BuildStatus::Unreadable;
            result.message = read.message;
            return result;
        }
        if (read.fixCount == 0) {
            result.status = BuildStatus::Unreadable;
            result.message = noUsableFixMessage();
            return result;
        }
        if (read.fixCount <= FEW_RECORDS_LIMIT) {
            result.status = BuildStatus::TooFewRecords;
            result.message = fewRecordsMessage();
            return result;
        }
        return finishedBuild(scanner, std::move(result));
    }

} // namespace

BuildResult buildProfile(const QString& path, int recordSize, const ProfileSettings& settings)
{
    BuildResult result;
    TrackFile file;
    if (!file.open(path)) {
        result.status = BuildStatus::OpenFailed;
        result.message = openErrorMessage(path, file.errorString());
        return result;
    }
    // The file as it is now: a log replaced since the open command is read as what it is.
    const LogKind kind = recogniseLog(file, path);
    if (kind.format != LogFormat::Trl || kind.gzip)
        return buildFromLog(file, kind, settings);

    // Without a recognised record size (an earlier open that failed leaves none) no record
    // can be told apart, so the file counts as holding none rather than dividing by zero.
    const bool knownSize = recordSize == TRL16_RECORD_SIZE || recordSize == TRL20_RECORD_SIZE;
    const std::int64_t recordCount = knownSize ? file.size() / recordSize : 0;
    if (recordCount <= FEW_RECORDS_LIMIT) {
        result.status = BuildStatus::TooFewRecords;
        result.message = fewRecordsMessage();
        return result;
    }

    ProfileScanner scanner(recordSize, settings);
    RecordStream stream(file, recordSize);
    for (std::span<const unsigned char> chunk = stream.next(); !chunk.empty();
         chunk = stream.next()) {
        if (!scanner.feed(chunk))
            break;
    }
    file.close();

    return finishedBuild(scanner, std::move(result));
}

OnePassResult buildProfileInOnePass(
    const QString& path, LogKind kind, const OnePassRequest& request)
{
    OnePassResult result;
    result.format = kind.format;
    TrackFile file;
    if (!file.open(path)) {
        result.status = OnePassStatus::OpenFailed;
        result.message = openErrorMessage(path, file.errorString());
        return result;
    }

    // The scan starts at the third fix, when the proposal and the first time are known; the
    // first fixes wait for it. Without a given end the window provisionally stays open and
    // the scan is checked afterwards: it matches the scan up to the last fix's time unless
    // a fix before the last one lay after it.
    std::optional<ProfileScanner> scanner;
    bool meanRefused = false;
    Fix firstFixes[3] {};
    std::int64_t count = 0;
    std::uint32_t latestBeforeLast = 0; // the latest time of all fixes but the last
    std::uint32_t previousTime = 0;
    TrackSummary& summary = result.summary;
    const LogRead read = readLog(file, kind, [&](const Fix& fix) {
        if (count > 0)
            latestBeforeLast = std::max(latestBeforeLast, previousTime);
        previousTime = fix.time;
        if (count == 0)
            summary.firstTime = fix.time;
        if (count == 2)
            summary.thirdTime = fix.time;
        summary.lastTime = fix.time;
        ++count;
        if (count < 3) {
            firstFixes[count - 1] = fix;
            return true;
        }
        if (count == 3 && !meanRefused) {
            const auto difference = static_cast<std::int32_t>(fix.time - summary.firstTime);
            const std::optional<std::int16_t> limit
                = request.averagingLimit(std::min(difference, MAX_PROPOSED_MEAN));
            if (!limit) {
                meanRefused = true;
                return true;
            }
            result.settings.windowStart = request.windowStart.value_or(summary.firstTime);
            result.settings.windowEnd = request.windowEnd.value_or(0xFFFFFFFFu);
            result.settings.averagingLimit = *limit;
            result.settings.zoneOffsetSeconds = request.zoneOffsetSeconds;
            scanner.emplace(0, result.settings);
            scanner->feedFix(firstFixes[0]);
            scanner->feedFix(firstFixes[1]);
        }
        if (scanner)
            scanner->feedFix(fix);
        return true;
    });
    file.close();

    result.warnings = read.warnings;
    result.skippedPoints = read.skippedPoints;
    summary.recordCount = count;
    if (count == 1 || count == 2)
        summary.thirdTime = summary.lastTime;
    summary.proposedMean = std::min(
        static_cast<std::int32_t>(summary.thirdTime - summary.firstTime), MAX_PROPOSED_MEAN);
    if (!read.ok || count == 0) {
        result.status = OnePassStatus::Unreadable;
        result.message = read.ok ? noUsableFixMessage() : read.message;
        return result;
    }
    if (summary.hasFewRecords()) {
        result.status = OnePassStatus::TooFewRecords;
        result.message = fewRecordsMessage();
        return result;
    }
    if (meanRefused) {
        result.status = OnePassStatus::MeanRefused;
        return result;
    }

    if (!request.windowEnd) {
        result.settings.windowEnd = summary.lastTime;
        if (latestBeforeLast > summary.lastTime) {
            // A fix before the last lay after the window's end: scan again with the end known.
            const BuildResult again = buildProfile(path, 0, result.settings);
            if (again.status != BuildStatus::Built) {
                result.status = again.status == BuildStatus::NoPoints ? OnePassStatus::NoPoints
                                                                      : OnePassStatus::Unreadable;
                result.message = again.message;
                return result;
            }
            result.status = OnePassStatus::Built;
            result.profile = again.profile;
            return result;
        }
    }
    if (scanner->profile().points.empty()) {
        result.status = OnePassStatus::NoPoints;
        result.message = noPointsMessage();
        return result;
    }
    result.status = OnePassStatus::Built;
    result.profile = scanner->takeProfile();
    return result;
}

QString noPointsMessage() { return QStringLiteral("作図範囲内のログデータが３件未満です。"); }

} // namespace ridgel
