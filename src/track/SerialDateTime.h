// SerialDateTime: days since 1899-12-30 00:00 as a double, the time of day in the fraction.
#pragma once

#include <cstdint>

namespace ridgel {

inline constexpr std::int64_t SECONDS_PER_DAY = 86400;
inline constexpr int UNIX_EPOCH_SERIAL_DAY = 25569; // 1970-01-01 as a serial day

// s / 86400 + 25569, worked in long double and stored as a double.
double serialFromSeconds(std::int64_t seconds);

// (d - 25569) * 86400 in long double, to the nearest integer, halves to even.
std::int64_t secondsFromSerial(double serial);

// A logged UTC time shifted into a zone, without overflow.
inline std::int64_t localSeconds(std::uint32_t utc, std::int32_t zoneOffsetSeconds)
{
    return static_cast<std::int64_t>(utc) + zoneOffsetSeconds;
}

// A picker's local time turned into a UTC window limit: the low 32 bits of its seconds,
// minus the zone offset with 32-bit wrap-around.
std::uint32_t utcWindowLimit(double localSerial, std::int32_t zoneOffsetSeconds);

struct CalendarTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// The proleptic Gregorian date and time of day, through whole milliseconds (halves to even).
CalendarTime calendarFromSerial(double serial);

} // namespace ridgel
