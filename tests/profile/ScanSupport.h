// Small helpers for the profile tests: scanning fixes in memory and a plain reference profile.
#pragma once

#include "profile/ProfileBuilder.h"
#include "support/TrlFixture.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

namespace ridgel::test {

inline std::span<const unsigned char> bytesOf(const QByteArray& bytes)
{
    return { reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()) };
}

// Window covering every time a test uses, no zone, the given averaging limit (edMean + 1).
inline ProfileSettings settingsFor(std::uint32_t start, std::uint32_t end,
    std::int16_t averagingLimit = 1, std::int32_t zoneOffsetSeconds = 0)
{
    ProfileSettings settings;
    settings.windowStart = start;
    settings.windowEnd = end;
    settings.averagingLimit = averagingLimit;
    settings.zoneOffsetSeconds = zoneOffsetSeconds;
    return settings;
}

inline Profile scanFixes(const std::vector<Fix>& fixes, const ProfileSettings& settings,
    int recordSize = TRL16_RECORD_SIZE)
{
    const QByteArray bytes = trlBytes(fixes, recordSize);
    ProfileScanner scanner(recordSize, settings);
    scanner.feed(bytesOf(bytes));
    return scanner.takeProfile();
}

// The profile worked out the plain way, as a check on the scanner: fixes taken as the file
// holds them (altitude from byte 11), no cached sines, every formula spelt out once.
struct ReferenceProfile {
    std::vector<ProfilePoint> points;
    float minAltitude = 0;
    float maxAltitude = 0;
};

// The cosine of the central angle, before any clamp.
inline long double referenceCosine(
    float latitude1, float longitude1, float latitude2, float longitude2)
{
    const long double pi = 3.141592653589793238462643383279502884L;
    const long double a1 = (pi * static_cast<long double>(latitude1)) / 180.0L;
    const long double a2 = (pi * static_cast<long double>(latitude2)) / 180.0L;
    const long double delta
        = ((static_cast<long double>(longitude2) - static_cast<long double>(longitude1)) * pi)
        / 180.0L;
    return cosl(delta) * (cosl(a1) * cosl(a2)) + sinl(a1) * sinl(a2);
}

inline long double referenceAngle(
    float latitude1, float longitude1, float latitude2, float longitude2)
{
    const long double x
        = std::clamp(referenceCosine(latitude1, longitude1, latitude2, longitude2), -1.0L, 1.0L);
    return atan2l(sqrtl((1.0L + x) * (1.0L - x)), x);
}

// Smoothing of one candidate, one float step at a time.
inline Fix referenceSmooth(const Fix& e, const Fix& m, const Fix& l, std::int32_t limit)
{
    const auto gapBefore = static_cast<std::int32_t>(m.time - e.time);
    const auto gapAfter = static_cast<std::int32_t>(l.time - m.time);
    Fix sum { m.time, m.latitude, m.longitude, storedAltitude(m) };
    int n = 1;
    if (gapBefore < limit) {
        sum.latitude = sum.latitude + e.latitude;
        sum.longitude = sum.longitude + e.longitude;
        sum.altitude = sum.altitude + storedAltitude(e);
        ++n;
    }
    if (gapAfter < limit) {
        sum.latitude = sum.latitude + l.latitude;
        sum.longitude = sum.longitude + l.longitude;
        sum.altitude = sum.altitude + storedAltitude(l);
        ++n;
    }
    if (n > 1) {
        const float divisor = static_cast<float>(n);
        sum.latitude = sum.latitude / divisor;
        sum.longitude = sum.longitude / divisor;
        sum.altitude = sum.altitude / divisor;
    }
    return sum;
}

// Reference for logs whose fixes all lie inside the window (the slots are then simply the
// three latest fixes).
inline ReferenceProfile referenceProfile(
    const std::vector<Fix>& fixes, const ProfileSettings& settings)
{
    ReferenceProfile out;
    float lastLatitude = 0;
    float lastLongitude = 0;
    for (std::size_t i = 2; i < fixes.size(); ++i) {
        const Fix s
            = referenceSmooth(fixes[i - 2], fixes[i - 1], fixes[i], settings.averagingLimit);
        if (!out.points.empty() && s.latitude == lastLatitude && s.longitude == lastLongitude)
            continue;
        ProfilePoint p;
        p.Altitude = s.altitude;
        p.Time = static_cast<double>(
            static_cast<long double>(
                static_cast<std::int64_t>(fixes[i - 1].time) + settings.zoneOffsetSeconds)
                / 86400.0L
            + 25569.0L);
        if (out.points.empty()) {
            out.minAltitude = out.maxAltitude = s.altitude;
        } else {
            p.Distance = static_cast<float>(
                referenceAngle(lastLatitude, lastLongitude, s.latitude, s.longitude) * 6367445.0L
                + static_cast<long double>(out.points.back().Distance));
            out.minAltitude = std::min(out.minAltitude, s.altitude);
            out.maxAltitude = std::max(out.maxAltitude, s.altitude);
        }
        out.points.push_back(p);
        lastLatitude = s.latitude;
        lastLongitude = s.longitude;
    }
    return out;
}

} // namespace ridgel::test
