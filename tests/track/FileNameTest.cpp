// File names as bytes: what the system gives comes back exactly, and shows readably.
#include "track/FileName.h"

#include <gtest/gtest.h>

namespace ridgel {
namespace {

    // One case: the gtest name suffix, the raw bytes of a file name, and the text displayFileName
    // must give for them.
    struct NameCase {
        const char* name;
        QByteArray bytes;
        QString shown;
    };

    class FileNameBytes : public ::testing::TestWithParam<NameCase> { };

    // Decoding and then encoding must give back the very same bytes, valid UTF-8 or not. The shown
    // form spells each byte that is not valid UTF-8 as \x and two uppercase hex digits, as the
    // cases show.
    TEST_P(FileNameBytes, SurviveTheRoundTripAndShowReadably)
    {
        const NameCase& c = GetParam();
        const QString decoded = decodeFileName(c.bytes);
        EXPECT_EQ(encodeFileName(decoded), c.bytes);
        EXPECT_EQ(displayFileName(decoded), c.shown);
    }

    // The lambda makes each case's name the test's suffix. Empty checks that zero bytes come back
    // as zero bytes and show as empty text.
    INSTANTIATE_TEST_SUITE_P(Names, FileNameBytes,
        ::testing::Values(NameCase { "Ascii", "track.trl", QStringLiteral("track.trl") },
            NameCase { "Japanese", "山歩き.trl", QStringLiteral("山歩き.trl") },
            NameCase { "Latin1Bytes", "bad\xff\xfe.trl", QStringLiteral("bad\\xFF\\xFE.trl") },
            NameCase { "CutUtf8", "\xe5\xb1.trl", QStringLiteral("\\xE5\\xB1.trl") },
            NameCase { "OverlongSlash", "\xc0\xaf", QStringLiteral("\\xC0\\xAF") },
            NameCase { "EncodedSurrogate", "\xed\xb3\xbf", QStringLiteral("\\xED\\xB3\\xBF") },
            NameCase { "Emoji", "\xf0\x9f\x97\xbb.gpx", QString::fromUtf8("\xf0\x9f\x97\xbb.gpx") },
            NameCase { "Empty", "", QString() }),
        [](const ::testing::TestParamInfo<NameCase>& param) { return param.param.name; });

    TEST(FileName, ValidUtf8DecodesAsQtDoes)
    {
        const QByteArray bytes = "ルート/山歩き.trl";
        EXPECT_EQ(decodeFileName(bytes), QString::fromUtf8(bytes));
    }

    TEST(FileName, RelativeNameIsMadeAbsoluteKeepingItsBytes)
    {
        // A relative name holding a byte that is not UTF-8: once made absolute, it must start with
        // a slash and still encode to the raw 0xFF byte at its end, while an absolute name comes
        // back unchanged.
        const QString odd = decodeFileName("o\xff.txt");
        const QString absolute = absoluteFileName(odd);
        EXPECT_TRUE(absolute.startsWith(QLatin1Char('/')));
        EXPECT_TRUE(encodeFileName(absolute).endsWith("/o\xff.txt"));
        EXPECT_EQ(absoluteFileName(QStringLiteral("/a/b")), QStringLiteral("/a/b"));
    }

} // namespace
} // namespace ridgel
