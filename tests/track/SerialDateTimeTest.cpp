// Serial days and Unix seconds: the round trip over the whole Unix range, rounding, calendar.
#include "track/SerialDateTime.h"

#include <QDateTime>
#include <QTimeZone>

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace ridgel {
namespace {

constexpr std::int64_t MAX_UNIX = 4'294'967'295;
constexpr std::int32_t MOST_WEST = -43'200; // -12:00
constexpr std::int32_t MOST_EAST = 46'800; // +13:00

std::string shown(const CalendarTime& t)
{
    char text[40];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day,
        t.hour, t.minute, t.second, t.millisecond);
    return text;
}

std::string shownByQt(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz"))
        .toStdString();
}

TEST(SerialDateTime, KnownSerials)
{
    EXPECT_EQ(serialFromSeconds(0), 25569.0);
    EXPECT_EQ(serialFromSeconds(-86400 * 25569LL), 0.0);
    EXPECT_EQ(serialFromSeconds(43200), 25569.5);
    EXPECT_EQ(secondsFromSerial(25569.0), 0);
    EXPECT_EQ(secondsFromSerial(25568.5), -43200);
}

// Every whole second a logged time can show as, in any zone of the list, comes back as
// the same second; and the calendar shows that second, with no stray millisecond.
TEST(SerialDateTime, RoundTripOverTheShiftedUnixRange)
{
    const std::int64_t low = 0 + MOST_WEST;
    const std::int64_t high = MAX_UNIX + MOST_EAST;
    int checked = 0;
    auto check = [&](std::int64_t s) {
        const double serial = serialFromSeconds(s);
        ASSERT_EQ(secondsFromSerial(serial), s);
        const CalendarTime time = calendarFromSerial(serial);
        ASSERT_EQ(time.millisecond, 0) << s;
        ++checked;
    };
    // Each end of the range, second by second for two days.
    for (std::int64_t s = low; s < low + 2 * 86400; ++s)
        check(s);
    for (std::int64_t s = high - 2 * 86400; s <= high; ++s)
        check(s);
    // Between them, a step that is prime to the day lands on every time of day.
    for (std::int64_t s = low; s <= high; s += 9973)
        check(s);
    EXPECT_GT(checked, 400'000);
}

TEST(SerialDateTime, CalendarAgreesWithAnIndependentClock)
{
    for (std::int64_t s = 0 + MOST_WEST; s <= MAX_UNIX + MOST_EAST; s += 104'729)
        ASSERT_EQ(shown(calendarFromSerial(serialFromSeconds(s))), shownByQt(s)) << s;
}

TEST(SerialDateTime, ExtremesInTheFurthestZones)
{
    struct Case {
        std::uint32_t utc;
        std::int32_t offset;
        const char* local;
    };
    const Case cases[] = {
        { 4'294'967'295u, MOST_EAST, "2106/02/07 19:28:15.000" },
        { 4'294'967'295u, MOST_WEST, "2106/02/06 18:28:15.000" },
        { 0u, MOST_WEST, "1969/12/31 12:00:00.000" },
        { 0u, MOST_EAST, "1970/01/01 13:00:00.000" },
    };
    for (const Case& c : cases) {
        const double serial = serialFromSeconds(localSeconds(c.utc, c.offset));
        EXPECT_EQ(shown(calendarFromSerial(serial)), c.local) << c.utc << " " << c.offset;
        // Back through the window limit, the logged time reappears.
        EXPECT_EQ(utcWindowLimit(serial, c.offset), c.utc);
    }
}

TEST(SerialDateTime, CalendarOfSerialDays)
{
    struct Case {
        double serial;
        const char* shown;
    };
    const Case cases[] = {
        { 0.0, "1899/12/30 00:00:00.000" },
        { 60.0, "1900/02/28 00:00:00.000" }, // 1900 is no leap year
        { 61.0, "1900/03/01 00:00:00.000" },
        { 36585.0, "2000/02/29 00:00:00.000" },
        { -1.0, "1899/12/29 00:00:00.000" },
        // Before day 0 the fraction still counts forward from midnight.
        { -0.25, "1899/12/29 18:00:00.000" },
        { 45000.75, "2023/03/15 18:00:00.000" },
        // Whole milliseconds, an exact half going to the even one.
        { 25569.0 + 1.0 / 2048, "1970/01/01 00:00:42.188" },
        { 25569.0 + 3.0 / 2048, "1970/01/01 00:02:06.562" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(calendarFromSerial(c.serial)), c.shown) << c.serial;
}

TEST(SerialDateTime, SecondsRoundHalvesToEven)
{
    // d - 25569 = k/256 makes the seconds an exact half: 86400/256 = 337.5.
    struct Case {
        double serial;
        std::int64_t seconds;
    };
    const Case cases[] = {
        { 25569.0 + 1.0 / 256, 338 }, { 25569.0 + 3.0 / 256, 1012 }, { 25569.0 - 1.0 / 256, -338 },
        { 25569.0 - 3.0 / 256, -1012 }, { 25569.0 + 1.0 / 1024, 84 }, // 84.375
    };
    for (const Case& c : cases)
        EXPECT_EQ(secondsFromSerial(c.serial), c.seconds) << c.serial;
}

TEST(SerialDateTime, WindowLimitWrapsInThirtyTwoBits)
{
    struct Case {
        std::int64_t localSeconds;
        std::int32_t offset;
        std::uint32_t limit;
    };
    const Case cases[] = {
        { 32400, 32400, 0u },
        // A local time before 1970 whose UTC time is 1970 exactly.
        { -43200, MOST_WEST, 0u },
        // A local time whose UTC falls before 1970 wraps to the top of the range.
        { 3600, 7200, 4'294'963'696u },
        // Beyond the unsigned range only the low 32 bits count.
        { MAX_UNIX + 1 + 10, 0, 10u },
        { MAX_UNIX + MOST_EAST, MOST_EAST, 4'294'967'295u },
    };
    for (const Case& c : cases)
        EXPECT_EQ(utcWindowLimit(serialFromSeconds(c.localSeconds), c.offset), c.limit)
            << c.localSeconds << " " << c.offset;
}

TEST(SerialDateTime, LocalSecondsDoNotOverflow)
{
    EXPECT_EQ(localSeconds(4'294'967'295u, MOST_EAST), 4'295'014'095);
    EXPECT_EQ(localSeconds(0u, MOST_WEST), -43'200);
}

} // namespace
} // namespace ridgel
