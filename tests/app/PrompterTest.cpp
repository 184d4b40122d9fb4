// The prompter's shared rules: the error box's full stop and the save dialogs' extension.
#include "app/Prompter.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace ridgel {
namespace {

struct ErrorTextCase {
    const char* given;
    const char* shown;
};

void PrintTo(const ErrorTextCase& c, std::ostream* out) { *out << "\"" << c.given << "\""; }

class ErrorBoxText : public ::testing::TestWithParam<ErrorTextCase> { };

TEST_P(ErrorBoxText, AddsAFullStopOnlyAfterACharacterAboveIt)
{
    const ErrorTextCase& c = GetParam();
    EXPECT_EQ(Prompter::errorBoxText(QString::fromUtf8(c.given)), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Texts, ErrorBoxText,
    ::testing::Values(
        // A Japanese sentence end is far above "." and still gets one.
        ErrorTextCase { "''1 2'' は整数ではありません", "''1 2'' は整数ではありません." },
        ErrorTextCase { "ファイル \"/x/a.txt\" を作成できません。No such file or directory",
            "ファイル \"/x/a.txt\" を作成できません。No such file or directory." },
        ErrorTextCase { "ストリームへの書き込みエラー", "ストリームへの書き込みエラー." },
        // The open failure ends in a blank: nothing is added.
        ErrorTextCase { "ファイル /x/a.trl は開けません。 Is a directory ",
            "ファイル /x/a.trl は開けません。 Is a directory " },
        ErrorTextCase { "done.", "done." }, // "." itself is not above "."
        ErrorTextCase { "ends in -", "ends in -" }, // "-" (0x2D) lies below "."
        ErrorTextCase { "ends in /", "ends in /." }, // "/" (0x2F) lies just above
        ErrorTextCase { "ends in 0", "ends in 0." }, ErrorTextCase { "", "" }));

struct SuffixCase {
    const char* chosen;
    const char* suffix;
    const char* saved;
};

void PrintTo(const SuffixCase& c, std::ostream* out) { *out << c.chosen << " + " << c.suffix; }

class DefaultSuffix : public ::testing::TestWithParam<SuffixCase> { };

TEST_P(DefaultSuffix, IsAddedOnlyToANameWithoutExtension)
{
    const SuffixCase& c = GetParam();
    EXPECT_EQ(withDefaultSuffix(QString::fromUtf8(c.chosen), QString::fromUtf8(c.suffix)),
        QString::fromUtf8(c.saved));
}

INSTANTIATE_TEST_SUITE_P(Names, DefaultSuffix,
    ::testing::Values(SuffixCase { "/tmp/profile", "txt", "/tmp/profile.txt" },
        SuffixCase { "/tmp/chart", "png", "/tmp/chart.png" },
        SuffixCase { "/tmp/profile.csv", "txt", "/tmp/profile.csv" },
        SuffixCase { "/tmp/profile.txt", "txt", "/tmp/profile.txt" },
        SuffixCase { "/tmp/chart.jpg", "png", "/tmp/chart.jpg" },
        // A dot in a folder name is no extension of the file.
        SuffixCase { "/tmp/v1.2/profile", "txt", "/tmp/v1.2/profile.txt" },
        SuffixCase { "/tmp/断面図", "png", "/tmp/断面図.png" }, SuffixCase { "", "txt", "" }));

} // namespace
} // namespace ridgel
