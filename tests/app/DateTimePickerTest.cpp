// The pickers: local wall time in and out as SerialDateTime, and a date the user cannot change.
#include "app/DateTimePicker.h"

#include "WindowDriver.h"
#include "track/SerialDateTime.h"

#include <gtest/gtest.h>

namespace ridgel {
namespace {

// Checks that DateTimePicker shows a serial value as its local wall time with no zone offset added
// and returns the same serial. It also checks that the hour and second sections step with stepBy
// or the Up key, and that stepping the year, month or day leaves the shown date as it was. The
// fixture sets the yyyy/MM/dd HH:mm:ss format before the value, so every expected text below uses
// that format. The parameterised suite builds its own picker the same way.
class DateTimePickerTest : public ::testing::Test {
protected:
    DateTimePickerTest()
    {
        picker.setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        // Given in UTC, and the tests expect 21:02:04 to appear, so the picker shows the wall time
        // of this value as it stands.
        picker.setDateTimeValue(QDateTime(QDate(2013, 9, 2), QTime(21, 2, 4), Qt::UTC));
    }
    DateTimePicker picker;
};

struct SerialCase {
    // Seconds of local wall time, turned into a serial by serialFromSeconds; negative values lie
    // before 1970.
    std::int64_t localSeconds;
    const char* shown;
};

void PrintTo(const SerialCase& c, std::ostream* out) { *out << c.shown; }

class PickerSerial : public ::testing::TestWithParam<SerialCase> { };

TEST_P(PickerSerial, ShowsTheLocalTimeOfTheSerialUnshiftedAndGivesItBack)
{
    DateTimePicker picker;
    picker.setDisplayFormat(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    // The text check proves that no zone offset is applied: for example, 0 must show 1970/01/01
    // 00:00:00 on any machine.
    const double serial = serialFromSeconds(GetParam().localSeconds);
    picker.setSerialValue(serial);
    EXPECT_EQ(picker.text(), QString::fromUtf8(GetParam().shown));
    // Exact equality: the round trip through the picker must not lose any fraction of the serial.
    EXPECT_EQ(picker.serialValue(), serial);
}

// The second case adds 46800 s (13 h) to 4294967295 and shows 2106/02/07 19:28:15; the third,
// -43200 s (12 h), shows the noon before the epoch.
INSTANTIATE_TEST_SUITE_P(Times, PickerSerial,
    ::testing::Values(SerialCase { 1378155724, "2013/09/02 21:02:04" },
        // The largest logged time shifted by +13:00, and the smallest by -12:00.
        SerialCase { 4294967295LL + 46800, "2106/02/07 19:28:15" },
        SerialCase { -43200, "1969/12/31 12:00:00" }, SerialCase { 0, "1970/01/01 00:00:00" }));

TEST_F(DateTimePickerTest, StepsTheTimeOfDay)
{
    picker.setCurrentSection(QDateTimeEdit::HourSection);
    picker.stepBy(1);
    EXPECT_EQ(picker.text(), QStringLiteral("2013/09/02 22:02:04"));
    picker.setCurrentSection(QDateTimeEdit::SecondSection);
    // The Up key on the second section has to step it just as stepBy does, so 04 becomes 05.
    test::pressKey(&picker, Qt::Key_Up);
    EXPECT_EQ(picker.text(), QStringLiteral("2013/09/02 22:02:05"));
}

TEST_F(DateTimePickerTest, AChangeOfADateFieldKeepsTheDate)
{
    // After a stepBy(1) and a Down key on each date section, the text must still show the
    // fixture's date.
    for (const QDateTimeEdit::Section section :
        { QDateTimeEdit::YearSection, QDateTimeEdit::MonthSection, QDateTimeEdit::DaySection }) {
        picker.setCurrentSection(section);
        picker.stepBy(1);
        test::pressKey(&picker, Qt::Key_Down);
        EXPECT_EQ(picker.text(), QStringLiteral("2013/09/02 21:02:04")) << section;
    }
}

TEST_F(DateTimePickerTest, KeepsTheDateACommandWroteLast)
{
    // The date comes from setSerialValue, so the lock also holds for a date written after
    // construction.
    picker.setSerialValue(serialFromSeconds(1400000000)); // 2014/05/13 16:53:20
    picker.setCurrentSection(QDateTimeEdit::DaySection);
    // The day step back is ignored, while the minute step after it still moves 53 to 55.
    picker.stepBy(-1);
    picker.setCurrentSection(QDateTimeEdit::MinuteSection);
    picker.stepBy(2);
    EXPECT_EQ(picker.text(), QStringLiteral("2014/05/13 16:55:20"));
}

} // namespace
} // namespace ridgel
