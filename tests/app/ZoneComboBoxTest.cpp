// The zone list: its entries, and what typing into its field selects.
#include "app/ZoneComboBox.h"

#include "WindowDriver.h"
#include "track/TimeZones.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace ridgel {
namespace {

// The list follows the table: index 0 is "+13:00", 6 is "+9:00", 20 is " 0", 34 is "-12:00";
// nothing is selected at first, and typed text never adds an entry.
TEST(ZoneComboBox, ListsTheThirtyFiveZonesInTableOrderWithNoneSelected)
{
    ZoneComboBox zones;
    ASSERT_EQ(zones.count(), ZONE_COUNT);
    EXPECT_EQ(zones.itemText(0), QStringLiteral("+13:00"));
    EXPECT_EQ(zones.itemText(6), QStringLiteral("+9:00"));
    EXPECT_EQ(zones.itemText(20), QStringLiteral(" 0"));
    EXPECT_EQ(zones.itemText(34), QStringLiteral("-12:00"));
    EXPECT_EQ(zones.currentIndex(), NO_ZONE);
    EXPECT_EQ(zones.insertPolicy(), QComboBox::NoInsert);
}

// Characters typed over the whole text of a field that shows "+9:00".
struct TypingCase {
    const char* name;
    const char* typed;
    int index;
    const char* shown;
    const char* highlighted; // the completed part, replaced by the next key
};

void PrintTo(const TypingCase& c, std::ostream* out) { *out << c.name; }

class ZoneTyping : public ::testing::TestWithParam<TypingCase> { };

TEST_P(ZoneTyping, SelectsTheFirstEntryThatBeginsWithTheText)
{
    const TypingCase& c = GetParam();
    ZoneComboBox zones;
    // Selects "+9:00", and selecting all of the field's text makes the first typed key replace it.
    zones.setCurrentIndex(6);
    QLineEdit* edit = zones.lineEdit();
    edit->selectAll();

    test::typeText(edit, QString::fromUtf8(c.typed));

    EXPECT_EQ(zones.currentIndex(), c.index);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(edit->selectedText(), QString::fromUtf8(c.highlighted));
}

// The first match in table order wins: "+9" gives "+9:30" at index 5 before "+9:00" at 6, and "+1"
// gives "+13:00" at 0; only "+1:" narrows it to "+1:00" at 19.
INSTANTIATE_TEST_SUITE_P(Texts, ZoneTyping,
    ::testing::Values(TypingCase { "PlusNineGivesNineThirty", "+9", 5, "+9:30", ":30" },
        TypingCase { "PlusOneGivesThirteen", "+1", 0, "+13:00", "3:00" },
        TypingCase { "PlusOneColonGivesOne", "+1:", 19, "+1:00", "00" },
        TypingCase { "MinusGivesMinusOne", "-", 21, "-1:00", "1:00" },
        TypingCase { "MinusOneZeroGivesMinusTen", "-10", 32, "-10:00", ":00" },
        TypingCase { "BlankGivesUtc", " ", 20, " 0", "0" },
        TypingCase { "WholeTextLeavesNothingHighlighted", "+5:45", 11, "+5:45", "" },
        // The UTC entry begins with a blank, so a zero names no entry.
        TypingCase { "ZeroNamesNoEntry", "0", NO_ZONE, "0", "" },
        TypingCase { "TextBeyondAnEntryNamesNone", "+9:301", NO_ZONE, "+9:301", "" },
        TypingCase { "LetterNamesNoEntry", "x", NO_ZONE, "x", "" }),
    [](const ::testing::TestParamInfo<TypingCase>& p) { return std::string(p.param.name); });

// Deleting the last character of "+9:00" leaves "+9:0", which begins an entry, yet no entry is
// selected and nothing is completed.
TEST(ZoneTyping, BackspaceLeavesNoEntrySelectedAndKeepsTheText)
{
    ZoneComboBox zones;
    zones.setCurrentIndex(6);
    QLineEdit* edit = zones.lineEdit();
    edit->setCursorPosition(edit->text().size());

    test::pressKey(edit, Qt::Key_Backspace);

    EXPECT_EQ(zones.currentIndex(), NO_ZONE);
    EXPECT_EQ(edit->text(), QStringLiteral("+9:0"));
}

// After "+9" has completed to "+9:30" with ":30" highlighted, Backspace removes just the
// highlighted part, and no entry stays selected.
TEST(ZoneTyping, BackspaceOverACompletionLeavesTheTypedPartWithoutEntry)
{
    ZoneComboBox zones;
    zones.setCurrentIndex(6);
    QLineEdit* edit = zones.lineEdit();
    edit->selectAll();
    test::typeText(edit, QStringLiteral("+9"));
    ASSERT_EQ(zones.currentIndex(), 5);

    test::pressKey(edit, Qt::Key_Backspace);

    EXPECT_EQ(zones.currentIndex(), NO_ZONE);
    EXPECT_EQ(edit->text(), QStringLiteral("+9"));
}

// A key that matches the highlighted text keeps the same entry and highlights only what remains.
TEST(ZoneTyping, TypingOverTheCompletedPartContinuesTheCompletion)
{
    ZoneComboBox zones;
    zones.setCurrentIndex(6);
    QLineEdit* edit = zones.lineEdit();
    edit->selectAll();
    test::typeText(edit, QStringLiteral("+9"));
    ASSERT_EQ(zones.currentIndex(), 5);

    // ":" replaces the highlighted ":30" and completes to the same entry again.
    test::typeText(edit, QStringLiteral(":"));

    EXPECT_EQ(zones.currentIndex(), 5);
    EXPECT_EQ(edit->text(), QStringLiteral("+9:30"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("30"));
}

} // namespace
} // namespace ridgel
