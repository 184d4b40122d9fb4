// Fuzz target: the profile scanner on arbitrary records and settings.
#include "FuzzTargets.h"

#include "FloorLoop.h"

#include "profile/ProfileBuilder.h"
#include "track/Endian.h"
#include "track/TrlFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ridgel::fuzz {
namespace {

// The first bytes of an input are its settings:
//   0      flags: bit 0 set = 20-byte records; bits 1-3 = records per chunk - 1
//   1-4    window start, UTC seconds        5-8    window end
//   9-10   averaging limit (signed)         11-14  zone offset in seconds (signed)
// and the rest are the records. A shorter input counts as padded with zeros.
constexpr std::size_t SETTINGS_BYTES = 15;

struct ScanCase {
    int recordSize = TRL16_RECORD_SIZE;
    std::size_t recordsPerChunk = 1;
    ProfileSettings settings;
    Input records;
};

ScanCase decode(Input input)
{
    std::array<unsigned char, SETTINGS_BYTES> head {};
    std::copy_n(input.begin(), std::min(input.size(), head.size()), head.begin());
    ScanCase scan;
    scan.recordSize = (head[0] & 1) ? TRL20_RECORD_SIZE : TRL16_RECORD_SIZE;
    scan.recordsPerChunk = 1 + ((head[0] >> 1) & 7);
    scan.settings.windowStart = readU32LE(&head[1]);
    scan.settings.windowEnd = readU32LE(&head[5]);
    scan.settings.averagingLimit = static_cast<std::int16_t>(readU16LE(&head[9]));
    scan.settings.zoneOffsetSeconds = static_cast<std::int32_t>(readU32LE(&head[11]));
    scan.records = input.size() > SETTINGS_BYTES ? input.subspan(SETTINGS_BYTES) : Input {};
    return scan;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string compareProfiles(const Profile& got, const Profile& expected, const char* what)
{
    if (got.points.size() != expected.points.size())
        return std::string(what) + ": " + std::to_string(got.points.size()) + " points, expected "
            + std::to_string(expected.points.size());
    for (std::size_t i = 0; i < got.points.size(); ++i) {
        if (std::memcmp(&got.points[i], &expected.points[i], sizeof(ProfilePoint)) != 0)
            return std::string(what) + ": point " + std::to_string(i) + " differs";
    }
    if (!sameBits(got.minAltitude, expected.minAltitude) || !sameBits(got.maxAltitude, expected.maxAltitude))
        return std::string(what) + ": altitude extremes differ";
    return {};
}

// What holds for any profile the scanner builds, whatever the records held.
std::string checkInvariants(const ProfileScanner& scanner, const Profile& profile)
{
    const auto& points = profile.points;
    const std::int64_t inWindow = scanner.recordsSeen() - scanner.skippedCount();
    if (static_cast<std::int64_t>(points.size()) > std::max<std::int64_t>(0, inWindow - 2))
        return std::to_string(points.size()) + " points from " + std::to_string(inWindow) + " fixes in the window";
    if (points.empty())
        return {};
    if (points[0].Distance != 0)
        return "the first point's distance is not 0";
    for (std::size_t i = 1; i < points.size(); ++i) {
        const float before = points[i - 1].Distance;
        const float now = points[i].Distance;
        // An angle is never negative, so the distance only grows; once a position was NaN
        // every later distance is NaN too.
        if (std::isnan(before) ? !std::isnan(now) : (!std::isnan(now) && now < before))
            return "the distance falls at point " + std::to_string(i);
    }
    const float low = profile.minAltitude;
    const float high = profile.maxAltitude;
    const bool lowSeen = std::any_of(points.begin(), points.end(), [low](const ProfilePoint& p) { return sameBits(p.Altitude, low); });
    const bool highSeen = std::any_of(points.begin(), points.end(), [high](const ProfilePoint& p) { return sameBits(p.Altitude, high); });
    if (!lowSeen || !highSeen)
        return "an altitude extreme is no point's altitude";
    if (!std::isnan(low)) {
        for (const ProfilePoint& p : points) {
            if (!std::isnan(p.Altitude) && (p.Altitude < low || p.Altitude > high))
                return "a point's altitude lies outside the extremes";
        }
    }
    return {};
}

} // namespace

std::string checkProfileScanner(Input input)
{
    const ScanCase scan = decode(input);

    ProfileScanner whole(scan.recordSize, scan.settings);
    whole.feed(scan.records);

    // The same records in chunks: a chunk boundary must change nothing, and nothing fed
    // after the stop may count.
    ProfileScanner chunked(scan.recordSize, scan.settings);
    const std::size_t chunkBytes = scan.recordsPerChunk * static_cast<std::size_t>(scan.recordSize);
    const std::size_t usable = scan.records.size() - scan.records.size() % static_cast<std::size_t>(scan.recordSize);
    for (std::size_t offset = 0; offset < usable; offset += chunkBytes) {
        const Input chunk = scan.records.subspan(offset, std::min(chunkBytes, usable - offset));
        if (!chunked.feed(chunk)) {
            const std::int64_t seen = chunked.recordsSeen();
            if (chunked.feed(chunk) || chunked.recordsSeen() != seen)
                return "records fed after the stop were looked at";
            break;
        }
    }
    if (chunked.isStopped() != whole.isStopped() || chunked.recordsSeen() != whole.recordsSeen()
        || chunked.skippedCount() != whole.skippedCount())
        return "fed in chunks of " + std::to_string(scan.recordsPerChunk) + " records, the scan went elsewhere";
    if (std::string failure = compareProfiles(chunked.profile(), whole.profile(), "fed in chunks"); !failure.empty())
        return failure;

    // A straight loop written apart from the scanner, with the same arithmetic.
    const Profile straight = bench::floorProfile(scan.records, scan.recordSize, scan.settings);
    if (std::string failure = compareProfiles(whole.profile(), straight, "against the straight loop"); !failure.empty())
        return failure;

    return checkInvariants(whole, whole.profile());
}

} // namespace ridgel::fuzz
