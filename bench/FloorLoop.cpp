// The yardstick for the profile builder: the same arithmetic per fix, on memory, nothing else.
#include "FloorLoop.h"

#include "track/Endian.h"
#include "track/SerialDateTime.h"
#include "track/TrlFormat.h"

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace ridgel::bench {

// Keeps the last three in-window fixes in three slots, averages each middle fix with the
// neighbours close enough in time, and appends one point per new averaged position with its
// cumulative great-circle distance.
Profile floorProfile(std::span<const unsigned char> records, int recordSize, const ProfileSettings& settings)
{
    constexpr long double pi = std::numbers::pi_v<long double>;
    Profile profile;
    auto& points = profile.points;

    const auto stride = static_cast<std::size_t>(recordSize);
    const std::size_t count = records.size() / stride;
    const unsigned char* record = records.data();

    // Each slot holds one field of a record; which slot is earlier, middle or later is worked out
    // from current.
    std::uint32_t times[3] = {};
    float latitudes[3] = {};
    float longitudes[3] = {};
    float altitudes[3] = {};
    int slot = 0; // record index mod 3, skipped records included
    std::size_t inWindow = 0;

    // The last emitted point's averaged position and the sine and cosine of its latitude, so each
    // latitude's trigonometry is computed once.
    float lastLatitude = 0;
    float lastLongitude = 0;
    long double lastSin = 0;
    long double lastCos = 0;

    for (std::size_t i = 0; i < count; ++i, record += stride) {
        const int current = slot;
        slot = slot == 2 ? 0 : slot + 1;
        const std::uint32_t time = readU32LE(record + TIME_OFFSET);
        if (time < settings.windowStart)
            continue;
        // Stops at the first record past windowEnd, so later records are never read.
        if (time > settings.windowEnd)
            break;
        times[current] = time;
        latitudes[current] = readF32LE(record + LATITUDE_OFFSET);
        longitudes[current] = readF32LE(record + LONGITUDE_OFFSET);
        altitudes[current] = readF32LE(record + ALTITUDE_OFFSET);
        // The first two in-window records only fill the slots; with five records in the window,
        // points centre on records 2, 3 and 4 at most.
        if (++inWindow < 3)
            continue;

        const int later = current;
        // The two slots before current, wrapping: current 0 gives middle 2 and earlier 1.
        const int middle = current == 0 ? 2 : current - 1;
        const int earlier = middle == 0 ? 2 : middle - 1;
        // Unsigned differences cast to signed, so a time that steps backwards gives a negative
        // gap.
        const auto gapBefore = static_cast<std::int32_t>(times[middle] - times[earlier]);
        const auto gapAfter = static_cast<std::int32_t>(times[later] - times[middle]);
        float latitude = latitudes[middle];
        float longitude = longitudes[middle];
        float altitude = altitudes[middle];
        int summed = 1;
        // A neighbour joins the average only when its gap is below the limit: with a limit of 3,
        // gaps of 1 and 1 average three fixes, while a gap of 5 leaves that neighbour out.
        if (gapBefore < settings.averagingLimit) {
            latitude += latitudes[earlier];
            longitude += longitudes[earlier];
            altitude += altitudes[earlier];
            ++summed;
        }
        if (gapAfter < settings.averagingLimit) {
            latitude += latitudes[later];
            longitude += longitudes[later];
            altitude += altitudes[later];
            ++summed;
        }
        if (summed > 1) {
            const float divisor = static_cast<float>(summed);
            latitude /= divisor;
            longitude /= divisor;
            altitude /= divisor;
        }

        // A position equal to the last emitted one adds no point, and the last values stay
        // unchanged; the first point is always added.
        if (!points.empty() && latitude == lastLatitude && longitude == lastLongitude)
            continue;

        const long double a2 = (pi * latitude) / 180;
        const long double sin2 = sinl(a2);
        const long double cos2 = cosl(a2);
        float distance = 0;
        // The first point starts the distance at 0 and both altitude bounds at its altitude.
        if (points.empty()) {
            profile.minAltitude = altitude;
            profile.maxAltitude = altitude;
        } else {
            const long double delta = ((static_cast<long double>(longitude) - lastLongitude) * pi) / 180;
            // The cosine of the central angle by the spherical law of cosines, clamped because
            // rounding can push it just past ±1.
            long double x = cosl(delta) * (lastCos * cos2) + lastSin * sin2;
            if (x > 1)
                x = 1;
            else if (x < -1)
                x = -1;
            // atan2 of the sine and cosine gives the angle in [0, π] and stays accurate for the
            // small angles between neighbouring fixes, where acos of a value near 1 loses
            // precision.
            const long double angle = atan2l(sqrtl((1 + x) * (1 - x)), x);
            // The radius turns the angle into metres, which are added to the previous point's
            // distance.
            distance = static_cast<float>(angle * EARTH_RADIUS_M + points.back().Distance);
            if (altitude < profile.minAltitude)
                profile.minAltitude = altitude;
            if (altitude > profile.maxAltitude)
                profile.maxAltitude = altitude;
        }
        const std::int64_t local = static_cast<std::int64_t>(times[middle]) + settings.zoneOffsetSeconds;
        // Seconds become days plus 25569: a local time of 43,200 s gives 25569.5.
        const auto serial = static_cast<double>(static_cast<long double>(local) / 86400 + 25569);
        points.push_back(ProfilePoint {distance, altitude, serial});
        lastLatitude = latitude;
        lastLongitude = longitude;
        lastSin = sin2;
        lastCos = cos2;
    }
    return profile;
}

} // namespace ridgel::bench

namespace ridgel::bench {

namespace {

    char* putDigits2(char* out, int value)
    {
        // Always two digits: 7 writes "07".
        out[0] = static_cast<char>('0' + value / 10);
        out[1] = static_cast<char>('0' + value % 10);
        return out + 2;
    }

    std::int32_t floored(float value)
    {
        // The benchmark profiles hold finite values well inside the int32 range.
        return static_cast<std::int32_t>(std::floor(value));
    }

} // namespace

bool floorText(std::span<const ProfilePoint> points, int fd)
{
    // A line needs at most about 52 bytes, so flushing whenever fewer than 64 are free means a
    // line never overruns the buffer.
    constexpr std::size_t BUFFER_BYTES = 256 * 1024;
    constexpr std::size_t LINE_BYTES = 64;
    std::vector<char> buffer(BUFFER_BYTES);
    std::size_t used = 0;
    const auto flush = [&] {
        // Writes until everything is out, resuming after partial writes; an error or a write of
        // zero bytes ends with false.
        for (std::size_t done = 0; done < used;) {
            const ssize_t n = ::write(fd, buffer.data() + done, used - done);
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        used = 0;
        return true;
    };
    std::int32_t previous = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const std::int32_t distance = floored(points[i].Distance);
        // Only the first point of each whole metre is written: 12.3 m and 12.9 m both floor to 12,
        // so only the first gives a line.
        const bool sameMetre = i > 0 && distance == previous;
        previous = distance;
        if (sameMetre)
            continue;
        if (BUFFER_BYTES - used < LINE_BYTES && !flush())
            return false;
        char* p = buffer.data() + used;
        // Twelve bytes hold any int32 in decimal, the longest being the eleven characters of
        // -2147483648.
        p = std::to_chars(p, p + 12, distance).ptr;
        *p++ = ',';
        p = std::to_chars(p, p + 12, floored(points[i].Altitude)).ptr;
        *p++ = ',';
        const CalendarTime t = calendarFromSerial(points[i].Time);
        p = std::to_chars(p, p + 12, t.year).ptr; // the logs' years have four digits
        *p++ = '/';
        p = putDigits2(p, t.month);
        *p++ = '/';
        p = putDigits2(p, t.day);
        // The time of day is omitted at exactly midnight, leaving the date alone.
        if (t.hour != 0 || t.minute != 0 || t.second != 0) {
            *p++ = ' ';
            p = putDigits2(p, t.hour);
            *p++ = ':';
            p = putDigits2(p, t.minute);
            *p++ = ':';
            p = putDigits2(p, t.second);
        }
        *p++ = '\r';
        *p++ = '\n';
        used = static_cast<std::size_t>(p - buffer.data());
    }
    // Writes what is left; an empty profile writes nothing and returns true.
    return flush();
}

} // namespace ridgel::bench
