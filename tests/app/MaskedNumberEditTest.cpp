// The digit-position fields: what typing, deleting, Escape, reading and writing do.
#include "app/MaskedNumberEdit.h"

#include "WindowDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>

#include <gtest/gtest.h>

namespace ridgel {
namespace {

using test::pressKey;

// Tests MaskedNumberEdit, a field with a fixed number of character positions, and the free
// function maskedFieldValue. maskedFieldValue reads underscores as blanks and trims both ends.
// writeValue right-aligns the text, drops what does not fit on the left and fills the remaining
// positions with underscores, without applying the key rules. In every case below, keys, cut and
// paste only overwrite or empty positions, so the text keeps its length. Escape restores the text
// saved at the last focus entry that was not a window activation.
struct ReadCase {
    const char* shown;
    const char* value;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.shown; }

class MaskedFieldValue : public ::testing::TestWithParam<ReadCase> { };

TEST_P(MaskedFieldValue, ReadsEmptyPositionsAsBlanksAndTrims)
{
    EXPECT_EQ(
        maskedFieldValue(QString::fromUtf8(GetParam().shown)), QString::fromUtf8(GetParam().value));
}

// For example, "_12_" reads as " 12 " and trims to "12", while an inner blank survives, as in
// "1_2_" giving "1 2".
INSTANTIATE_TEST_SUITE_P(Texts, MaskedFieldValue,
    ::testing::Values(ReadCase { "0001", "0001" }, ReadCase { "_12_", "12" },
        ReadCase { "1_2_", "1 2" }, ReadCase { "____", "" }, ReadCase { "__-5", "-5" },
        ReadCase { "__1", "1" }));

struct WriteCase {
    const char* written;
    int positions;
    const char* shown;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.written << " in " << c.positions; }

class MaskedFieldWrite : public ::testing::TestWithParam<WriteCase> { };

TEST_P(MaskedFieldWrite, AlignsRightAndKeepsTheRightmostCharacters)
{
    const WriteCase& c = GetParam();
    // The number of positions is fixed at construction.
    MaskedNumberEdit field(c.positions);
    field.writeValue(QString::fromUtf8(c.written));
    EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
    // Whatever was written reads back as its visible part.
    EXPECT_EQ(field.value(), maskedFieldValue(QString::fromUtf8(c.shown)));
}

// For example, 12345 in four positions keeps the rightmost 2345, and an empty value leaves four
// underscores.
INSTANTIATE_TEST_SUITE_P(Values, MaskedFieldWrite,
    ::testing::Values(WriteCase { "120", 4, "_120" }, WriteCase { "1234", 3, "234" },
        WriteCase { "-5", 4, "__-5" }, WriteCase { "1", 3, "__1" }, WriteCase { "9999", 4, "9999" },
        WriteCase { "12345", 4, "2345" }, WriteCase { "", 4, "____" }));

TEST(MaskedFieldWrite, AWrittenMinusSignReadsAsANegativeValue)
{
    MaskedNumberEdit field(4);
    field.writeValue(QStringLiteral("-5"));
    // The written minus counts as part of the value, even though typing a minus is refused below.
    EXPECT_EQ(field.value(), QStringLiteral("-5"));
}

// One key press on a field showing `start` with the caret (or a selection) placed first.
struct KeyCase {
    const char* name;
    const char* start;
    int caret;
    int selectionLength; // selected from `caret` onwards; 0 for none
    int key;
    // The text carried by the key event; empty for editing keys.
    const char* text;
    const char* shown;
    // setSelection leaves the caret at the end of the selection, which is why
    // RefusedKeyKeepsTheSelection expects 4.
    int caretAfter;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

class MaskedFieldKeys : public ::testing::TestWithParam<KeyCase> { };

TEST_P(MaskedFieldKeys, ChangeOnlyWhatTheKeyAllows)
{
    const KeyCase& c = GetParam();
    MaskedNumberEdit field(4);
    field.writeValue(QString::fromUtf8(c.start));
    if (c.selectionLength > 0)
        field.setSelection(c.caret, c.selectionLength);
    else
        field.setCursorPosition(c.caret);

    pressKey(&field, c.key, QString::fromUtf8(c.text));

    EXPECT_EQ(field.text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(field.cursorPosition(), c.caretAfter);
}

// A digit overwrites the position at the caret and moves one right, and past the last position it
// is refused. Over a selection, it fills the first selected position and empties the rest, so 1234
// with two selected from 1 and then 9 gives 19_4 with the caret at 2. Backspace empties the
// position before the caret and moves onto it. Delete empties the position at the caret and stays
// there.
INSTANTIATE_TEST_SUITE_P(Keys, MaskedFieldKeys,
    ::testing::Values(KeyCase { "DigitReplacesTheFirst", "0001", 0, 0, Qt::Key_5, "5", "5001", 1 },
        KeyCase { "DigitReplacesTheLast", "0001", 3, 0, Qt::Key_7, "7", "0007", 4 },
        KeyCase { "DigitFillsAnEmptyPosition", "_12_", 3, 0, Qt::Key_3, "3", "_123", 4 },
        KeyCase { "DigitReplacesAWrittenMinus", "__-5", 2, 0, Qt::Key_0, "0", "__05", 3 },
        KeyCase { "DigitPastTheLastPositionIsRefused", "0001", 4, 0, Qt::Key_7, "7", "0001", 4 },
        KeyCase { "DigitOverASelectionEmptiesIt", "0001", 0, 4, Qt::Key_5, "5", "5___", 1 },
        KeyCase { "DigitOverAPartialSelection", "1234", 1, 2, Qt::Key_9, "9", "19_4", 2 },
        KeyCase { "LetterIsRefused", "0001", 1, 0, Qt::Key_A, "a", "0001", 1 },
        KeyCase { "BlankIsRefused", "0001", 1, 0, Qt::Key_Space, " ", "0001", 1 },
        KeyCase { "MinusIsRefused", "0001", 0, 0, Qt::Key_Minus, "-", "0001", 0 },
        KeyCase { "FullWidthDigitIsRefused", "0001", 0, 0, Qt::Key_1, "１", "0001", 0 },
        KeyCase { "UnderscoreIsRefused", "0001", 0, 0, Qt::Key_Underscore, "_", "0001", 0 },
        KeyCase { "RefusedKeyKeepsTheSelection", "0001", 0, 4, Qt::Key_A, "a", "0001", 4 },
        KeyCase {
            "BackspaceEmptiesThePositionBefore", "0001", 2, 0, Qt::Key_Backspace, "", "0_01", 1 },
        KeyCase {
            "BackspaceAtTheStartDoesNothing", "0001", 0, 0, Qt::Key_Backspace, "", "0001", 0 },
        KeyCase {
            "DeleteEmptiesThePositionAtTheCaret", "0001", 1, 0, Qt::Key_Delete, "", "0_01", 1 },
        KeyCase { "DeleteAtTheEndDoesNothing", "0001", 4, 0, Qt::Key_Delete, "", "0001", 4 },
        KeyCase { "DeleteEmptiesTheSelection", "1234", 1, 2, Qt::Key_Delete, "", "1__4", 1 },
        KeyCase { "BackspaceEmptiesTheSelection", "1234", 0, 4, Qt::Key_Backspace, "", "____", 0 },
        KeyCase { "ArrowMovesTheCaret", "1234", 1, 0, Qt::Key_Right, "", "1234", 2 }),
    [](const ::testing::TestParamInfo<KeyCase>& p) { return std::string(p.param.name); });

TEST(MaskedFieldKeys, TypedDigitsAdvanceTheCaretFromPositionToPosition)
{
    MaskedNumberEdit field(3);
    field.writeValue(QStringLiteral("001"));
    field.setCursorPosition(0);
    // Each digit overwrites one position and moves the caret on to the next.
    test::typeText(&field, QStringLiteral("4567"));
    // The fourth digit finds no position left.
    EXPECT_EQ(field.text(), QStringLiteral("456"));
}

TEST(MaskedFieldKeys, EscapeBringsBackTheTextTheFieldHadWhenItTookTheFocus)
{
    MaskedNumberEdit field(4);
    field.writeValue(QStringLiteral("0001"));
    // A Tab focus-in is what stores the text Escape returns to; it is sent by hand because the
    // field is never shown.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &focusIn);
    field.setCursorPosition(0);
    test::typeText(&field, QStringLiteral("12"));
    // After the two digits the caret is at 2, so Delete empties the third position and gives 12_1.
    pressKey(&field, Qt::Key_Delete);
    ASSERT_EQ(field.text(), QStringLiteral("12_1"));

    pressKey(&field, Qt::Key_Escape);

    EXPECT_EQ(field.text(), QStringLiteral("0001"));
}

TEST(MaskedFieldKeys, EscapeRestoresTheTextOfTheLatestFocusNotAnEarlierOne)
{
    MaskedNumberEdit field(4);
    field.writeValue(QStringLiteral("0001"));
    QFocusEvent firstFocus(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&field, &firstFocus);
    field.setCursorPosition(0);
    test::typeText(&field, QStringLiteral("9"));
    // The window losing and regaining the activation is no new entry into the field.
    QFocusEvent deactivated(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&field, &deactivated);
    QFocusEvent reactivated(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&field, &reactivated);
    field.setCursorPosition(1);
    // An edit after the reactivation; Escape must still go back to 0001, the text at the first
    // focus-in.
    test::typeText(&field, QStringLiteral("8"));

    pressKey(&field, Qt::Key_Escape);

    EXPECT_EQ(field.text(), QStringLiteral("0001"));
}

TEST(MaskedFieldKeys, PasteTakesDigitsOnly)
{
    MaskedNumberEdit field(4);
    field.writeValue(QStringLiteral("0001"));
    field.setCursorPosition(1);
    // A clipboard holding any non-digit is refused as a whole, so nothing changes.
    QApplication::clipboard()->setText(QStringLiteral("1a"));
    pressKey(&field, Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("0001"));

    QApplication::clipboard()->setText(QStringLiteral("78"));
    pressKey(&field, Qt::Key_V, QString(), Qt::ControlModifier);
    // Pasted digits overwrite from the caret: 78 at position 1 of 0001 gives 0781.
    EXPECT_EQ(field.text(), QStringLiteral("0781"));
}

TEST(MaskedFieldKeys, CutEmptiesTheSelectedPositions)
{
    MaskedNumberEdit field(4);
    field.writeValue(QStringLiteral("1234"));
    field.setSelection(1, 2);
    pressKey(&field, Qt::Key_X, QString(), Qt::ControlModifier);
    // Cut empties the selected positions instead of removing them, and puts their digits on the
    // clipboard.
    EXPECT_EQ(field.text(), QStringLiteral("1__4"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("23"));
}

} // namespace
} // namespace ridgel
