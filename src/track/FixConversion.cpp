// The conversion rules every log reader shares: numbers, degrees and minutes, times.
#include "track/FixConversion.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ridgel {

namespace {

    bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Blanks are space, tab, CR and LF only, so any other whitespace stays in the text and makes a
    // parse fail.
    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isBlank(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // Exactly `count` decimal digits at `pos`.
    std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t count)
    {
        // A text too short for the field gives nothing before any index is read. With at most four
        // digits, the value cannot overflow an int.
        if (pos + count > text.size())
            return std::nullopt;
        int value = 0;
        for (std::size_t i = pos; i < pos + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    }

} // namespace

// The text is trimmed and one leading plus removed, and from_chars must then use the whole text.
// For example "+3" gives 3, "++3" and "+-3" give nothing, and "3 m" stops early and gives nothing.
std::optional<double> parseDecimal(std::string_view text)
{
    text = trimmed(text);
    // from_chars takes no leading plus; a sign must be followed by the number itself.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars reads "inf" and "nan" as numbers, so the finiteness test is what refuses them. A
    // value beyond the double range, such as "1e400", fails through the error code.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The double is checked first and the float after it, so a value that is finite as a double but
// not as a float is also refused.
std::optional<float> floatFromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const auto single = static_cast<float>(value);
    if (!std::isfinite(single))
        return std::nullopt;
    return single;
}

std::optional<float> parseCoordinate(std::string_view text)
{
    const std::optional<double> value = parseDecimal(text);
    if (!value)
        return std::nullopt;
    return floatFromDouble(*value);
}

// The minutes are added in double before a single rounding to float; 47 and 30 give 47.5. The
// signs are not matched, so -47 and 30 give -46.5.
std::optional<float> floatFromDegreesMinutes(double degrees, double minutes)
{
    return floatFromDouble(degrees + minutes / 60.0);
}

std::optional<std::int64_t> daysFromCivil(int year, int month, int day)
{
    // The month is checked before it indexes MONTH_DAYS, and day 0 is refused here too.
    if (month < 1 || month > 12 || day < 1)
        return std::nullopt;
    static constexpr int MONTH_DAYS[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int monthDays = MONTH_DAYS[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > monthDays)
        return std::nullopt;
    // Counted from 1 March, so the leap day falls at the end of the counting year.
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // This is a floor division for negative years as well, so yearOfEra always lies between 0 and
    // 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // March is month 0 and February month 11, and (153*m+2)/5 is the number of days before month
    // m. For m=1 (April), 155/5 gives 31.
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 146097 is the number of days in 400 years. Subtracting 719468 makes 1970-01-01 day 0:
    // y=1969, era 4, dayOfEra 135080, and 4*146097+135080 = 719468.
    return era * 146097 + dayOfEra - 719468;
}

std::optional<std::uint32_t> fixTime(std::int64_t secondsSince1970)
{
    // A value outside 0 to LAST_FIX_TIME gives nothing, so the cast to 32 bits never wraps.
    if (secondsSince1970 < 0 || secondsSince1970 > LAST_FIX_TIME)
        return std::nullopt;
    return static_cast<std::uint32_t>(secondsSince1970);
}

std::optional<std::int64_t> parseIsoDateTime(std::string_view text)
{
    text = trimmed(text);
    // YYYY-MM-DDThh:mm:ss
    const std::optional<int> year = digits(text, 0, 4);
    const std::optional<int> month = digits(text, 5, 2);
    const std::optional<int> day = digits(text, 8, 2);
    const std::optional<int> hour = digits(text, 11, 2);
    const std::optional<int> minute = digits(text, 14, 2);
    const std::optional<int> second = digits(text, 17, 2);
    // The separators are read only when all six digit fields are present, which proves the text
    // reaches index 18.
    if (!year || !month || !day || !hour || !minute || !second || text[4] != '-'
        || text[7] != '-' || (text[10] != 'T' && text[10] != 't' && text[10] != ' ')
        || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    // 24:00:00 is the end of the day; a leap second 60 is taken as the next second.
    if (*hour > 24 || *minute > 59 || *second > 60 || (*hour == 24 && (*minute || *second)))
        return std::nullopt;
    // An impossible date such as 2013-02-30 gives nothing here. Hour 24 goes through and lands on
    // the next midnight.
    const std::optional<std::int64_t> days = daysFromCivil(*year, *month, *day);
    if (!days)
        return std::nullopt;

    std::size_t pos = 19;
    // Fractional seconds are dropped: the fix keeps the whole second it began in.
    if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
        ++pos;
        const std::size_t first = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        // A separator with no digits after it, as in "09.", is refused.
        if (pos == first)
            return std::nullopt;
    }

    std::int64_t offsetSeconds = 0;
    // Only a zone may follow the seconds: Z, or a sign with hh, hhmm or hh:mm. Anything else
    // fails.
    if (pos < text.size()) {
        const char zone = text[pos];
        if (zone == 'Z' || zone == 'z') {
            ++pos;
        } else if (zone == '+' || zone == '-') {
            const std::optional<int> zoneHours = digits(text, pos + 1, 2);
            if (!zoneHours)
                return std::nullopt;
            std::size_t minutesAt = pos + 3;
            if (minutesAt < text.size() && text[minutesAt] == ':')
                ++minutesAt;
            // When the text ends after the hours, the zone minutes are 0.
            const std::optional<int> zoneMinutes
                = minutesAt < text.size() ? digits(text, minutesAt, 2) : std::optional<int>(0);
            if (!zoneMinutes || *zoneHours > 23 || *zoneMinutes > 59)
                return std::nullopt;
            pos = minutesAt < text.size() ? minutesAt + 2 : minutesAt;
            // For example, -07:00 gives -25200, which is then subtracted and so moves the time 7
            // hours later.
            offsetSeconds = (*zoneHours * 3600LL + *zoneMinutes * 60LL) * (zone == '-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    // Any text left after the zone makes the whole parse fail.
    if (pos != text.size())
        return std::nullopt;

    // A local time with a zone east of UTC is that much later than the same UTC reading.
    return *days * 86400 + *hour * 3600LL + *minute * 60LL + *second - offsetSeconds;
}

// The value is not range-checked; 99 gives 1999 and 5 gives 2005.
int yearFromTwoDigits(int yy) { return yy >= 80 ? 1900 + yy : 2000 + yy; }

} // namespace ridgel
