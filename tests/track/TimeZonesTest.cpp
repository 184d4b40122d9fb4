// The zone list: its entries, the start-up choice for every bias, prefix and text look-ups.
#include "track/TimeZones.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>

namespace ridgel {
namespace {

// The start-up ranges of standard biases, in minutes, entry by entry.
struct BiasRange {
    // Both ends are inclusive, since expectedIndexForBias tests with >= and <=.
    int low;
    int high;
};
// One range per list entry, in list order; each range starts where the one before ends, so
// together they cover -794 to 764 with no gap or overlap. A bias is minutes west of UTC, the
// opposite sign of the entry text: -540 lies in entry 6's range and means "+9:00".
constexpr BiasRange START_UP_RANGES[ZONE_COUNT] = {
    { -794, -780 },
    { -779, -720 },
    { -719, -660 },
    { -659, -630 },
    { -629, -600 },
    { -599, -570 },
    { -569, -540 },
    { -539, -480 },
    { -479, -420 },
    { -419, -375 },
    { -374, -360 },
    { -359, -345 },
    { -344, -330 },
    { -329, -300 },
    { -299, -270 },
    { -269, -240 },
    { -239, -210 },
    { -209, -180 },
    { -179, -120 },
    { -119, -60 },
    { -59, 59 },
    { 60, 119 },
    { 120, 179 },
    { 180, 209 },
    { 210, 239 },
    { 240, 269 },
    { 270, 299 },
    { 300, 359 },
    { 360, 419 },
    { 420, 479 },
    { 480, 539 },
    { 540, 599 },
    { 600, 659 },
    { 660, 719 },
    { 720, 764 },
};

// Walks the table in order and returns the first range holding the bias. Ranges never overlap, so
// the first is the only one. Any bias outside -794..764 gives NO_ZONE.
int expectedIndexForBias(int bias)
{
    for (int i = 0; i < ZONE_COUNT; ++i) {
        if (bias >= START_UP_RANGES[i].low && bias <= START_UP_RANGES[i].high)
            return i;
    }
    return NO_ZONE;
}

TEST(TimeZones, EveryBiasSelectsTheEntryOfItsRange)
{
    // Runs past both ends of the table, so the NO_ZONE results on either side are checked too.
    for (int bias = -1000; bias <= 1000; ++bias)
        ASSERT_EQ(zoneIndexForStandardBias(bias), expectedIndexForBias(bias)) << "bias " << bias;
}

TEST(TimeZones, NamedBiasesSelectTheirEntries)
{
    struct Case {
        int bias;
        const char* text; // nullptr: no entry
    };
    // The cases sit on range edges: -794 and -795 at the eastern end, 764 and 765 at the western,
    // and inner pairs such as 209 and 210.
    const Case cases[] = {
        { -540, "+9:00" },
        { 0, " 0" },
        { 300, "-5:00" },
        { -345, "+5:45" },
        { -795, nullptr },
        { -794, "+13:00" },
        { -780, "+13:00" },
        { -779, "+12:00" },
        { -419, "+6:30" },
        { -389, "+6:30" },
        { -374, "+6:00" },
        { -659, "+10:30" },
        { 209, "-3:00" },
        { 210, "-3:30" },
        { 764, "-12:00" },
        { 765, nullptr },
        { -840, nullptr },
        { 780, nullptr },
        { -100000, nullptr },
        { 100000, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bias);
        const int index = zoneIndexForStandardBias(c.bias);
        if (c.text == nullptr) {
            EXPECT_EQ(index, NO_ZONE);
        } else {
            // ASSERT stops the case here, so NO_ZONE is never used as a table index on the next
            // line.
            ASSERT_NE(index, NO_ZONE);
            EXPECT_STREQ(TimeZoneTable[static_cast<std::size_t>(index)].text, c.text);
        }
    }
}

// Each entry's offset is what its text says, and its own bias selects it.
TEST(TimeZones, OffsetsFollowTheTexts)
{
    for (int i = 0; i < ZONE_COUNT; ++i) {
        const QString text = QString::fromLatin1(TimeZoneTable[static_cast<std::size_t>(i)].text);
        SCOPED_TRACE(text.toStdString());
        // The UTC text " 0" starts with a blank, so its sign is +1. mid(1) then leaves "0", which
        // gives 0 minutes.
        const int sign = text.startsWith(QLatin1Char('-')) ? -1 : 1;
        const QStringList parts = text.mid(1).split(QLatin1Char(':'));
        // "+5:45" splits into "5" and "45", giving 345 minutes and an expected offset of 20700
        // seconds.
        const int minutes = parts[0].toInt() * 60 + (parts.size() > 1 ? parts[1].toInt() : 0);
        EXPECT_EQ(ZoneOffsetSeconds(i), sign * minutes * 60);
        // The entry's own bias is its offset in minutes with the sign turned, for example -345 for
        // "+5:45".
        EXPECT_EQ(zoneIndexForStandardBias(-sign * minutes), i);
        if (i > 0) {
            // Offsets fall strictly from entry to entry, so no two entries share an offset.
            EXPECT_LT(ZoneOffsetSeconds(i), ZoneOffsetSeconds(i - 1)); // east to west
        }
    }
    EXPECT_STREQ(TimeZoneTable[20].text, " 0");
}

TEST(TimeZones, IndexOutsideTheListReadsAsUtc)
{
    // Both indices lie just outside 0..ZONE_COUNT-1.
    EXPECT_EQ(ZoneOffsetSeconds(NO_ZONE), 0);
    EXPECT_EQ(ZoneOffsetSeconds(ZONE_COUNT), 0);
}

TEST(TimeZones, PrefixNamesTheFirstEntryInListOrder)
{
    struct Case {
        const char* prefix;
        int index;
    };
    // An empty prefix and a prefix with a trailing blank both find nothing, even though "" begins
    // every text.
    const Case cases[] = {
        { "+9", 5 }, // "+9:30" comes before "+9:00"
        { "+9:0", 6 },
        { "+1", 0 }, // "+13:00" is the first to begin with "+1"
        { "-1", 21 }, // "-1:00" before "-10:00"
        { "-10", 32 },
        { "+5:4", 11 },
        { " ", 20 },
        { " 0", 20 },
        { "0", NO_ZONE }, // the UTC entry begins with a blank
        { "", NO_ZONE },
        { "+9:00 ", NO_ZONE },
        { "9", NO_ZONE },
    };
    for (const Case& c : cases)
        EXPECT_EQ(zoneIndexForPrefix(QString::fromLatin1(c.prefix)), c.index)
            << '"' << c.prefix << '"';
}

TEST(TimeZones, TextMustMatchExactly)
{
    EXPECT_EQ(zoneIndexForText(QStringLiteral("+9:00")), 6);
    EXPECT_EQ(zoneIndexForText(QStringLiteral(" 0")), 20);
    EXPECT_EQ(zoneIndexForText(QStringLiteral("-12:00")), 34);
    // "+9:0" is a prefix of "+9:00" but not its whole text.
    EXPECT_EQ(zoneIndexForText(QStringLiteral("+9:0")), NO_ZONE);
    EXPECT_EQ(zoneIndexForText(QStringLiteral("0")), NO_ZONE);
    EXPECT_EQ(zoneIndexForText(QString()), NO_ZONE);
}

// Runs with TZ set, and puts the previous value back afterwards.
class SystemZoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // TZ is saved only when it is set, so TearDown can tell an unset TZ from an empty one.
        if (qEnvironmentVariableIsSet("TZ"))
            m_saved = qgetenv("TZ");
    }
    void TearDown() override
    {
        // An empty m_saved means TZ was unset before the test, so it is removed again.
        if (m_saved)
            qputenv("TZ", *m_saved);
        else
            qunsetenv("TZ");
        // tzset makes the C library read TZ again; without it, later tests would still run in the
        // last zone used.
        tzset();
    }
    static void useZone(const char* zone)
    {
        // tzset is needed here too, or systemStandardBiasMinutes would still see the old zone.
        qputenv("TZ", zone);
        tzset();
    }

    std::optional<QByteArray> m_saved;
};

TEST_F(SystemZoneTest, StandardBiasFollowsTz)
{
    struct Case {
        const char* zone;
        int bias;
    };
    // Berlin and Sydney keep summer time in opposite halves of the year, so whenever the
    // test runs one of them is on it, and still its standard bias must come out.
    const Case cases[] = {
        { "Asia/Tokyo", -540 },
        { "Europe/Berlin", -60 },
        { "Australia/Sydney", -600 },
        { "UTC", 0 },
        { "America/St_Johns", 210 },
        { "Asia/Kathmandu", -345 },
    };
    for (const Case& c : cases) {
        useZone(c.zone);
        // St_Johns at UTC-3:30 gives +210, and Kathmandu at UTC+5:45 gives -345.
        EXPECT_EQ(systemStandardBiasMinutes(), c.bias) << c.zone;
    }
}

TEST_F(SystemZoneTest, TokyoSelectsPlusNine)
{
    useZone("Asia/Tokyo");
    // Links the system bias to the list: Tokyo's -540 must pick the entry whose text is "+9:00".
    EXPECT_EQ(zoneIndexForStandardBias(systemStandardBiasMinutes()),
        zoneIndexForText(QStringLiteral("+9:00")));
}

} // namespace
} // namespace ridgel
