// Tests of the profile text: line selection, floored fields, date and time, exact bytes.
#include "export/TextExport.h"

#include <QByteArray>
#include <QDate>
#include <QList>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace ridgel {
namespace {

// A serial date-time made independently of the program's own conversion: whole days since
// 1899-12-30 from QDate (proleptic Gregorian), the time of day added in long double.
double serialOf(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                long double extraSeconds = 0)
{
    const long long days = QDate(1899, 12, 30).daysTo(QDate(year, month, day));
    const long double seconds = hour * 3600.0L + minute * 60.0L + second + extraSeconds;
    return static_cast<double>(days + seconds / 86400.0L);
}

QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the text must end with a line break";
    lines.removeLast();
    for (QByteArray& line : lines) {
        EXPECT_TRUE(line.endsWith('\r')) << "line without CR: " << line.constData();
        line.chop(1);
    }
    return lines;
}

TEST(TextExport, WritesTheFourPointExampleAsThreeExactLines)
{
    const std::vector<ProfilePoint> points = {
        { 0.0f, 152.7f, serialOf(2013, 9, 4, 8, 5, 9) },
        { 0.8f, 152.9f, serialOf(2013, 9, 4, 8, 5, 10) },
        { 1.3f, -0.4f, serialOf(2013, 9, 4, 8, 5, 11) },
        { 15.0f, 153.0f, serialOf(2013, 9, 5) },
    };
    // The bytes are the contract: CR LF after every line, the last one included, no BOM.
    const QByteArray expected = "0,152,2013/09/04 08:05:09\r\n"
                                "1,-1,2013/09/04 08:05:11\r\n"
                                "15,153,2013/09/05\r\n";
    EXPECT_EQ(profileText(points), expected);
}

TEST(TextExport, EmptyProfileGivesNoBytes)
{
    EXPECT_TRUE(profileText({}).isEmpty());
}

struct FlooredCase {
    float value;
    const char* text;
};

class TextExportFloor : public ::testing::TestWithParam<FlooredCase> { };

// The same floor serves both columns; a one-point profile always writes its point.
TEST_P(TextExportFloor, WritesDistanceAndAltitudeFloored)
{
    const FlooredCase& c = GetParam();
    const ProfilePoint point { c.value, c.value, serialOf(2013, 9, 4, 8, 5, 9) };
    const QByteArray expected = QByteArray(c.text) + ',' + c.text + ",2013/09/04 08:05:09\r\n";
    EXPECT_EQ(profileText({ &point, 1 }), expected);
}

constexpr float INF = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Values, TextExportFloor,
    ::testing::Values(FlooredCase { 152.7f, "152" }, FlooredCase { 152.99f, "152" },
                      FlooredCase { -0.4f, "-1" }, FlooredCase { -3.0f, "-3" },
                      FlooredCase { -0.0f, "0" }, FlooredCase { 1e-45f, "0" },
                      FlooredCase { -1e-45f, "-1" },
                      // the largest floats that still fit a signed 32-bit integer
                      FlooredCase { 2147483520.0f, "2147483520" },
                      FlooredCase { -2147483648.0f, "-2147483648" },
                      // out of range or not a number: pinned, never converted blindly
                      FlooredCase { 2147483648.0f, "2147483647" },
                      FlooredCase { 3e9f, "2147483647" }, FlooredCase { -3e9f, "-2147483648" },
                      FlooredCase { INF, "2147483647" }, FlooredCase { -INF, "-2147483648" },
                      FlooredCase { std::numeric_limits<float>::quiet_NaN(), "0" }));

struct SelectionCase {
    const char* name;
    std::vector<float> distances;
    std::vector<int> written; // indices of the points that get a line
};

class TextExportSelection : public ::testing::TestWithParam<SelectionCase> { };

TEST_P(TextExportSelection, WritesTheFirstPointOfEachWholeMetre)
{
    const SelectionCase& c = GetParam();
    std::vector<ProfilePoint> points;
    for (std::size_t i = 0; i < c.distances.size(); ++i) {
        // The altitude tells which point a line came from.
        points.push_back({ c.distances[i], static_cast<float>(100 + i), serialOf(2013, 9, 4) });
    }
    const QList<QByteArray> lines = linesOf(profileText(points));
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(c.written.size()));
    for (std::size_t k = 0; k < c.written.size(); ++k) {
        const int index = c.written[k];
        const QByteArray expected = QByteArray::number(static_cast<int>(c.distances[index])) + ','
            + QByteArray::number(100 + index) + ",2013/09/04";
        EXPECT_EQ(lines[k], expected) << "line " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextExportSelection,
    ::testing::Values(
        SelectionCase { "AllInFirstMetre", { 0.0f, 0.3f, 0.6f, 0.99f }, { 0 } },
        SelectionCase { "FourFourFourFive", { 4.0f, 4.2f, 4.7f, 5.0f }, { 0, 3 } },
        SelectionCase { "EveryMetre", { 0.0f, 1.0f, 2.0f, 3.5f }, { 0, 1, 2, 3 } },
        SelectionCase { "RunsAndGaps", { 0.5f, 1.0f, 1.0f, 2.9f, 3.0f, 40.0f }, { 0, 1, 3, 4, 5 } },
        // Only the point just before counts, not every metre seen so far.
        SelectionCase { "DistanceGoingBack", { 5.0f, 6.0f, 5.5f }, { 0, 1, 2 } }),
    [](const ::testing::TestParamInfo<SelectionCase>& caseInfo) { return caseInfo.param.name; });

struct DateTimeCase {
    const char* name;
    double time;
    const char* text;
};

class TextExportDateTime : public ::testing::TestWithParam<DateTimeCase> { };

TEST_P(TextExportDateTime, WritesDateAndTimeOfDay)
{
    const DateTimeCase& c = GetParam();
    const ProfilePoint point { 7.0f, 8.0f, c.time };
    EXPECT_EQ(profileText({ &point, 1 }), QByteArray("7,8,") + c.text + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextExportDateTime,
    ::testing::Values(
        DateTimeCase { "Afternoon", serialOf(2013, 9, 4, 17, 59, 3), "2013/09/04 17:59:03" },
        DateTimeCase { "Midnight", serialOf(2013, 9, 5), "2013/09/05" },
        DateTimeCase { "WithinFirstSecond", serialOf(2013, 9, 5, 0, 0, 0, 0.4L), "2013/09/05" },
        DateTimeCase { "OneSecondPastMidnight", serialOf(2013, 9, 5, 0, 0, 1),
                       "2013/09/05 00:00:01" },
        DateTimeCase { "LastSecondOfDay", serialOf(2013, 12, 31, 23, 59, 59),
                       "2013/12/31 23:59:59" },
        // 999.6 ms round up to the next whole second, here the next day's midnight.
        DateTimeCase { "RoundsIntoNextDay", serialOf(2013, 12, 31, 23, 59, 59, 0.9996L),
                       "2014/01/01" },
        DateTimeCase { "SerialZero", 0.0, "1899/12/30" },
        DateTimeCase { "SerialNoon", 0.5, "1899/12/30 12:00:00" },
        DateTimeCase { "LeapDay", serialOf(2016, 2, 29, 6, 0, 0), "2016/02/29 06:00:00" },
        DateTimeCase { "LastUnixSecond", serialOf(2106, 2, 7, 6, 28, 15), "2106/02/07 06:28:15" },
        DateTimeCase { "YearFilledToFourDigits", serialOf(5, 3, 1), "0005/03/01" }),
    [](const ::testing::TestParamInfo<DateTimeCase>& caseInfo) { return caseInfo.param.name; });

// Dates are formatted once per day and reused: a new month or year with the same day
// number must still give a new date.
TEST(TextExport, DateFollowsEveryChangeOfDayMonthAndYear)
{
    const std::vector<ProfilePoint> points = {
        { 0.0f, 1.0f, serialOf(2013, 9, 4, 10, 0, 0) },
        { 1.0f, 1.0f, serialOf(2013, 9, 4, 11, 0, 0) },
        { 2.0f, 1.0f, serialOf(2013, 10, 4, 11, 0, 0) },
        { 3.0f, 1.0f, serialOf(2014, 10, 4, 11, 0, 0) },
        { 4.0f, 1.0f, serialOf(2014, 10, 5) },
        { 5.0f, 1.0f, serialOf(2013, 9, 4, 12, 0, 0) },
    };
    const QList<QByteArray> expected = {
        "0,1,2013/09/04 10:00:00", "1,1,2013/09/04 11:00:00", "2,1,2013/10/04 11:00:00",
        "3,1,2014/10/04 11:00:00", "4,1,2014/10/05",          "5,1,2013/09/04 12:00:00",
    };
    EXPECT_EQ(linesOf(profileText(points)), expected);
}

} // namespace
} // namespace ridgel
