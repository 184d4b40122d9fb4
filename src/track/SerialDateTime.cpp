// Conversions between Unix seconds, serial days and calendar dates.
#include "track/SerialDateTime.h"

#include <cmath>

namespace ridgel {

namespace {

constexpr std::int64_t MILLISECONDS_PER_DAY = SECONDS_PER_DAY * 1000;

// Days since 1970-01-01 to a proleptic Gregorian date, counted in 400-year eras of
// 146097 days that start on 1 March, so the leap day falls at the end of an era's year.
CalendarTime civilFromDays(std::int64_t days)
{
    days += 719468; // 0000-03-01 to 1970-01-01
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097; // 0..146096
    const std::int64_t yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365; // 0..399
    const std::int64_t dayOfYear
        = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100); // 0..365
    const std::int64_t monthFromMarch = (5 * dayOfYear + 2) / 153; // 0..11

    CalendarTime time;
    time.day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    time.month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2 ? 1 : 0));
    return time;
}

} // namespace

double serialFromSeconds(std::int64_t seconds)
{
    // Worked in 80-bit precision and rounded once, when stored.
    const long double days = static_cast<long double>(seconds) / SECONDS_PER_DAY;
    return static_cast<double>(days + UNIX_EPOCH_SERIAL_DAY);
}

std::int64_t secondsFromSerial(double serial)
{
    const long double seconds
        = (static_cast<long double>(serial) - UNIX_EPOCH_SERIAL_DAY) * SECONDS_PER_DAY;
    // llrint rounds in the current mode, which is to nearest with halves to even.
    return std::llrint(seconds);
}

std::uint32_t utcWindowLimit(double localSerial, std::int32_t zoneOffsetSeconds)
{
    // Unsigned arithmetic wraps modulo 2^32, as the window limits do.
    const auto low = static_cast<std::uint32_t>(secondsFromSerial(localSerial));
    return low - static_cast<std::uint32_t>(zoneOffsetSeconds);
}

CalendarTime calendarFromSerial(double serial)
{
    const std::int64_t milliseconds
        = std::llrint(static_cast<long double>(serial) * MILLISECONDS_PER_DAY);
    std::int64_t days = milliseconds / MILLISECONDS_PER_DAY;
    std::int64_t ofDay = milliseconds % MILLISECONDS_PER_DAY;
    if (ofDay < 0) { // floor division: times before 1899-12-30 still count forward in the day
        ofDay += MILLISECONDS_PER_DAY;
        --days;
    }

    CalendarTime time = civilFromDays(days - UNIX_EPOCH_SERIAL_DAY);
    time.hour = static_cast<int>(ofDay / 3600000);
    time.minute = static_cast<int>(ofDay / 60000 % 60);
    time.second = static_cast<int>(ofDay / 1000 % 60);
    time.millisecond = static_cast<int>(ofDay % 1000);
    return time;
}

} // namespace ridgel
