// The conversion rules every log reader shares, so that one set of fixes gives one profile
// whatever format carried it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ridgel {

// A trl time holds 1970-01-01 00:00:00 to 2106-02-07 06:28:15 UTC.
inline constexpr std::int64_t LAST_FIX_TIME = 0xFFFFFFFFLL;

// A decimal number ("-12.5", "+3", "1e3") as the nearest double; surrounding blanks are
// allowed, anything else (an empty text, "nan", "inf", a trailing unit) is no number.
std::optional<double> parseDecimal(std::string_view text);

// The nearest float of a double; nothing when it is not finite or beyond the float range,
// so an absurd value counts as a missing one instead of turning into infinity.
std::optional<float> floatFromDouble(double value);

// A decimal text, nearest double, then nearest float.
std::optional<float> parseCoordinate(std::string_view text);

// Degrees and minutes: degrees + minutes / 60 in double, then the nearest float.
std::optional<float> floatFromDegreesMinutes(double degrees, double minutes);

// Days since 1970-01-01 of a proleptic Gregorian date; nothing for a date that does not
// exist (month 13, February 30).
std::optional<std::int64_t> daysFromCivil(int year, int month, int day);

// A time of a fix: seconds since 1970 in 64 bits, kept only when a trl time can hold it.
std::optional<std::uint32_t> fixTime(std::int64_t secondsSince1970);

// An ISO 8601 date and time as XML writes it: "2013-09-04T08:05:09Z", with optional
// fractional seconds (dropped, toward the past) and an optional zone ("Z", "+09:00",
// "-0700"); without a zone the time is UTC. Surrounding blanks are allowed. The result is
// seconds since 1970, possibly outside what a fix can hold.
std::optional<std::int64_t> parseIsoDateTime(std::string_view text);

// Two-digit years of NMEA and IGC dates: 80-99 are 1980-1999, 00-79 are 2000-2079.
int yearFromTwoDigits(int yy);

} // namespace ridgel
