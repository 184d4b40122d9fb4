// Shortening the file label's path, one leading folder at a time, with a stand-in width.
#include "track/PathShortener.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace ridgel {
namespace {

// One unit a character, so limits read as lengths.
int characterCount(const QString& text) { return static_cast<int>(text.size()); }

struct ShortenCase {
    const char* path;
    int limit;
    const char* shown;
};

class ShortenPathTest : public ::testing::TestWithParam<ShortenCase> { };

TEST_P(ShortenPathTest, CutsFoldersUntilItFits)
{
    const ShortenCase& c = GetParam();
    EXPECT_EQ(
        shortenPath(QString::fromUtf8(c.path), c.limit, characterCount).toStdString(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Steps, ShortenPathTest,
    ::testing::Values(
        // "/home/me/GPS/trip.trl" is 21 characters; each step is the first that fits.
        ShortenCase { "/home/me/GPS/trip.trl", 21, "/home/me/GPS/trip.trl" },
        ShortenCase { "/home/me/GPS/trip.trl", 20, "/.../me/GPS/trip.trl" },
        ShortenCase { "/home/me/GPS/trip.trl", 19, "/.../GPS/trip.trl" },
        ShortenCase { "/home/me/GPS/trip.trl", 16, "/.../trip.trl" },
        ShortenCase { "/home/me/GPS/trip.trl", 12, ".../trip.trl" },
        ShortenCase { "/home/me/GPS/trip.trl", 11, "trip.trl" },
        // The name alone may stay wider than the limit.
        ShortenCase { "/home/me/GPS/trip.trl", 0, "trip.trl" },
        ShortenCase { "/abcdef/b.trl", 9, ".../b.trl" },
        // The first cut makes this text longer ("/.../b.trl"); cutting goes on past it.
        ShortenCase { "/a/b.trl", 7, "b.trl" },
        ShortenCase { "/trip.trl", 8, "trip.trl" }),
    [](const auto& p) { return "case_" + std::to_string(p.index); });

INSTANTIATE_TEST_SUITE_P(Others, ShortenPathTest,
    ::testing::Values(
        // Relative paths have no leading "/" to keep.
        ShortenCase { "me/GPS/trip.trl", 15, "me/GPS/trip.trl" },
        ShortenCase { "me/GPS/trip.trl", 14, ".../trip.trl" }, // ".../GPS/trip.trl" is 16
        ShortenCase { "home/me/GPS/trip.trl", 19, ".../me/GPS/trip.trl" },
        ShortenCase { "GPS/trip.trl", 11, "trip.trl" },
        ShortenCase { "trip.trl", 1, "trip.trl" },
        // ":" is part of a name here, and there is no drive to keep.
        ShortenCase { "C:trip.trl", 1, "C:trip.trl" },
        ShortenCase { "/data/a:b/trip.trl", 17, "/.../a:b/trip.trl" },
        ShortenCase { "/data/a:b/trip.trl", 13, "/.../trip.trl" },
        // Hidden folders deeper than the first are cut like any other.
        ShortenCase { "/home/me/.gps/trip.trl", 18, "/.../.gps/trip.trl" },
        ShortenCase { "/home/me/.gps/trip.trl", 17, "/.../trip.trl" },
        ShortenCase { "/home/me/山行/記録.trl", 14, "/.../山行/記録.trl" }),
    [](const auto& p) { return "case_" + std::to_string(p.index); });

// Every text tried is measured, and measuring stops at the first that fits.
TEST(ShortenPath, MeasuresEachCandidateInTurn)
{
    std::vector<QString> measured;
    const auto recording = [&measured](const QString& text) {
        measured.push_back(text);
        return static_cast<int>(text.size());
    };
    EXPECT_EQ(shortenPath(QStringLiteral("/home/me/GPS/trip.trl"), 17, recording),
        QStringLiteral("/.../GPS/trip.trl"));
    const std::vector<QString> expected = { QStringLiteral("/home/me/GPS/trip.trl"),
        QStringLiteral("/.../me/GPS/trip.trl"), QStringLiteral("/.../GPS/trip.trl") };
    EXPECT_EQ(measured, expected);
}

} // namespace
} // namespace ridgel
