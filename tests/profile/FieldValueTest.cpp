// Tests for reading the numeric fields as whole numbers and for what a written number reads back
// as.
#include "profile/FieldValue.h"

#include <gtest/gtest.h>
#include <optional>

namespace ridgel {
namespace {

    // One parsing case: the text to parse and the whole number it must give, with std::nullopt
    // meaning the text is refused.
    struct IntegerCase {
        const char16_t* text;
        std::optional<std::int32_t> value;
    };

    // Each parameter runs the check below once, so every row of the table is reported as its own
    // test.
    class ParseFieldIntegerTest : public ::testing::TestWithParam<IntegerCase> { };

    // The text is streamed after the expectation, so a failing row names its own input rather than
    // only its index.
    TEST_P(ParseFieldIntegerTest, AcceptsExactlyDigitsWithAnOptionalMinus)
    {
        const IntegerCase& c = GetParam();
        EXPECT_EQ(parseFieldInteger(QString::fromUtf16(c.text)), c.value)
            << QString::fromUtf16(c.text).toStdString();
    }

    // Leading zeros are allowed at any length, so the 20-character "000…0123" reads as 123; only
    // the value is limited. The limits are those of std::int32_t: 2147483647 and -2147483648 are
    // accepted, and one past either is refused. The lowest value is written as -2147483647 - 1 so
    // that the expression stays an int. The refusals show that a leading plus, spaces, a second or
    // trailing minus, full-width digits, a decimal point and a hex prefix are all rejected.
    INSTANTIATE_TEST_SUITE_P(Values, ParseFieldIntegerTest,
        ::testing::Values(IntegerCase { u"0001", 1 }, IntegerCase { u"0000", 0 },
            IntegerCase { u"12", 12 }, IntegerCase { u"-5", -5 }, IntegerCase { u"-0", 0 },
            IntegerCase { u"9999", 9999 }, IntegerCase { u"00000000000000000123", 123 },
            IntegerCase { u"2147483647", 2147483647 },
            IntegerCase { u"-2147483648", -2147483647 - 1 },
            // failures
            IntegerCase { u"", std::nullopt }, IntegerCase { u"-", std::nullopt },
            IntegerCase { u"1 2", std::nullopt }, IntegerCase { u"+5", std::nullopt },
            IntegerCase { u"12a", std::nullopt }, IntegerCase { u"x", std::nullopt },
            IntegerCase { u"--5", std::nullopt }, IntegerCase { u"5-", std::nullopt },
            IntegerCase { u" 12", std::nullopt },
            IntegerCase { u"\uFF11\uFF12", std::nullopt }, // full-width "１２"
            IntegerCase { u"2147483648", std::nullopt },
            IntegerCase { u"-2147483649", std::nullopt },
            IntegerCase { u"99999999999999999999", std::nullopt },
            IntegerCase { u"1.5", std::nullopt }, IntegerCase { u"0x10", std::nullopt }));

    // The message wraps the text in two apostrophes on each side. An empty text therefore gives
    // four apostrophes in a row. "%1" comes back as typed, not replaced by anything.
    TEST(NotIntegerMessage, QuotesTheTextWithTwoApostrophesEachSide)
    {
        EXPECT_EQ(notIntegerMessage(QStringLiteral("1 2")),
            QStringLiteral("''1 2'' は整数ではありません"));
        EXPECT_EQ(notIntegerMessage(QString()), QStringLiteral("'''' は整数ではありません"));
        // A text that looks like a placeholder stays as typed.
        EXPECT_EQ(
            notIntegerMessage(QStringLiteral("%1")), QStringLiteral("''%1'' は整数ではありません"));
    }

    // One write case: the number as written, how many positions the field holds, and the text
    // expected back.
    struct WriteCase {
        const char* written;
        int positions;
        const char* value;
    };

    class FieldValueAfterWriteTest : public ::testing::TestWithParam<WriteCase> { };

    // Only the rightmost positions survive, and a minus sign is cut like any other character.
    // "-12345" into 4 positions keeps "2345", and "-123" into 3 keeps "123", while "-12" fits
    // whole into 3. Empty text stays empty.
    TEST_P(FieldValueAfterWriteTest, KeepsTheRightmostPositionsTrimmed)
    {
        const WriteCase& c = GetParam();
        EXPECT_EQ(fieldValueAfterWrite(QString::fromLatin1(c.written), c.positions),
            QString::fromLatin1(c.value));
    }

    INSTANTIATE_TEST_SUITE_P(Values, FieldValueAfterWriteTest,
        ::testing::Values(WriteCase { "120", 4, "120" }, WriteCase { "1", 3, "1" },
            WriteCase { "1234", 3, "234" }, WriteCase { "9999", 4, "9999" },
            WriteCase { "-5", 4, "-5" }, WriteCase { "-12345", 4, "2345" },
            WriteCase { "-123", 3, "123" }, WriteCase { "-12", 3, "-12" },
            WriteCase { "", 4, "" }));

    // What is cut off changes the number itself: "1234" in three positions reads back as 234, not
    // 1234.
    TEST(FieldValueAfterWrite, ReadsBackAsTheNumberTheNextCommandUses)
    {
        // The chart may propose more digits than the exaggeration field holds.
        EXPECT_EQ(parseFieldInteger(fieldValueAfterWrite(QStringLiteral("1234"), 3)), 234);
        // A value shorter than the field is unchanged, so -5 survives four positions.
        EXPECT_EQ(parseFieldInteger(fieldValueAfterWrite(QStringLiteral("-5"), 4)), -5);
    }

} // namespace
} // namespace ridgel
