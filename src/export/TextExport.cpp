// The profile as comma-separated text, written line by line through a bounded buffer.
#include "export/TextExport.h"

#include "export/ChunkWriter.h"
#include "track/SerialDateTime.h"

#include <QBuffer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ridgel {

namespace {

// The widest line: two 11-character integers, a year of up to 11 characters with its
// sign, the rest of the date and time, the separators and CR LF stay well below this.
constexpr int MAX_LINE_BYTES = 64;

// Floor of the exact float, as a signed 32-bit integer. A damaged log can leave NaN, an
// infinity or a value far beyond 2^31 in a point, and converting such a float to int is
// undefined behaviour; so NaN is written as 0 and everything else is pinned to the int32
// range before the conversion.
std::int32_t floorToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    const float floored = std::floor(value);
    // 2^31 is exact as a float; every float below it and at or above -2^31 converts exactly.
    constexpr float TWO_POW_31 = 2147483648.0f;
    if (floored >= TWO_POW_31)
        return std::numeric_limits<std::int32_t>::max();
    if (floored < -TWO_POW_31)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(floored);
}

char* putInt(char* out, long long value)
{
    // The buffer is sized for the widest value, so to_chars cannot run out of room.
    return std::to_chars(out, out + 20, value).ptr;
}

char* putTwoDigits(char* out, int value)
{
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

// Year zero-filled to at least four digits, then "/MM/DD".
int formatDate(char* out, const CalendarTime& time)
{
    char* p = out;
    long long year = time.year;
    if (year < 0) {
        *p++ = '-';
        year = -year;
    }
    for (long long limit = 1000; limit > 1 && year < limit; limit /= 10)
        *p++ = '0';
    p = putInt(p, year);
    *p++ = '/';
    p = putTwoDigits(p, time.month);
    *p++ = '/';
    p = putTwoDigits(p, time.day);
    return static_cast<int>(p - out);
}

} // namespace

bool writeProfileText(std::span<const ProfilePoint> points, QIODevice& device, qsizetype bufferBytes)
{
    ChunkWriter out(device, std::max<qsizetype>(bufferBytes, MAX_LINE_BYTES));

    // Consecutive points mostly share their day, so the date text is made once per day.
    char dateText[32];
    int dateLength = 0;
    int cachedYear = 0;
    int cachedMonth = 0;
    int cachedDay = 0;

    std::int32_t previousDistance = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ProfilePoint& point = points[i];
        const std::int32_t distance = floorToInt32(point.Distance);
        // Compared with the point just before, whether or not that one was written.
        const bool sameMetre = i > 0 && distance == previousDistance;
        previousDistance = distance;
        if (sameMetre)
            continue;

        const CalendarTime time = calendarFromSerial(point.Time);
        if (dateLength == 0 || time.year != cachedYear || time.month != cachedMonth
            || time.day != cachedDay) {
            dateLength = formatDate(dateText, time);
            cachedYear = time.year;
            cachedMonth = time.month;
            cachedDay = time.day;
        }

        // The line goes straight into the buffer: no copy per line.
        char* p = out.room(MAX_LINE_BYTES);
        if (!p)
            return false;
        p = putInt(p, distance);
        *p++ = ',';
        p = putInt(p, floorToInt32(point.Altitude));
        *p++ = ',';
        for (int k = 0; k < dateLength; ++k)
            *p++ = dateText[k];
        // Milliseconds do not count: a time within the first second of the day is midnight.
        if (time.hour != 0 || time.minute != 0 || time.second != 0) {
            *p++ = ' ';
            p = putTwoDigits(p, time.hour);
            *p++ = ':';
            p = putTwoDigits(p, time.minute);
            *p++ = ':';
            p = putTwoDigits(p, time.second);
        }
        *p++ = '\r';
        *p++ = '\n';
        out.advance(p);
    }
    return out.flush();
}

QByteArray profileText(std::span<const ProfilePoint> points)
{
    QByteArray text;
    QBuffer buffer(&text);
    buffer.open(QIODevice::WriteOnly);
    writeProfileText(points, buffer);
    return text;
}

QString tooFewPointsMessage()
{
    return QStringLiteral("データが１件以下のため保存できません。");
}

} // namespace ridgel
