// The same fixes as trl, GPX, TCX, NMEA and IGC give the same profile: bit for bit where the
// format holds the float exactly, within the format's resolution otherwise.
#include "profile/ProfileBuilder.h"
#include "support/Gzip.h"
#include "support/LogFixture.h"
#include "track/TrackOpen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <zlib.h>

namespace ridgel {
namespace {

    using test::gzipped;

    constexpr std::uint32_t START = 1378281909; // 2013/09/04 08:05:09 UTC

    // A walk over a hill with irregular decimals, one fix a second, a pause of equal
    // positions and, unless told otherwise, a clock that steps back once (which an IGC log
    // would take for the next day).
    std::vector<test::Fix> walkFixes(bool stepsBack = true)
    {
        std::vector<test::Fix> fixes;
        for (int i = 0; i < 200; ++i) {
            test::Fix fix;
            fix.time = START + static_cast<std::uint32_t>(i) - (stepsBack && i >= 150 ? 3u : 0u);
            const int step = i >= 40 && i < 45 ? 40 : i;
            fix.latitude = 35.3606422f + 0.000137f * static_cast<float>(step) + 0.00001f * static_cast<float>(std::sin(i));
            fix.longitude = 138.7274f - 0.000093f * static_cast<float>(step);
            fix.altitude = 2305.7f + 80.3f * static_cast<float>(std::sin(i / 17.0));
            fixes.push_back(fix);
        }
        return fixes;
    }

    // The fixes as a trl log hands them out (the altitude read from byte 11).
    std::vector<test::Fix> asTrlReadsThem(const std::vector<test::Fix>& fixes)
    {
        std::vector<test::Fix> read;
        for (const test::Fix& fix : fixes)
            read.push_back(test::Fix { fix.time, fix.latitude, fix.longitude, test::storedAltitude(fix) });
        return read;
    }

    class LogEquivalence : public ::testing::Test {
    protected:
        QString write(const QString& name, const QByteArray& bytes)
        {
            const QString path = dir.filePath(name);
            EXPECT_TRUE(test::writeFile(path, bytes));
            return path;
        }

        // The open command's summary and then the create command over the whole log.
        BuildResult openAndBuild(const QString& path, std::uint32_t lastTime = START + 196)
        {
            const std::int16_t averagingLimit = 3;
            const OpenedTrack opened = openTrack(path, [](RecordSizeGuess) { return 16; });
            EXPECT_EQ(opened.status, OpenStatus::Opened) << opened.message.toStdString();
            EXPECT_EQ(opened.summary.recordCount, 200);
            EXPECT_EQ(opened.summary.firstTime, START);
            EXPECT_EQ(opened.summary.thirdTime, START + 2);
            EXPECT_EQ(opened.summary.lastTime, lastTime);
            ProfileSettings settings;
            settings.windowStart = opened.summary.firstTime + 5;
            settings.windowEnd = opened.summary.lastTime;
            settings.averagingLimit = averagingLimit;
            settings.zoneOffsetSeconds = 9 * 3600;
            BuildResult built = buildProfile(path, opened.recordSize, settings);
            EXPECT_EQ(built.status, BuildStatus::Built) << built.message.toStdString();
            return built;
        }

        QTemporaryDir dir;
    };

    bool sameProfile(const Profile& a, const Profile& b)
    {
        return a.points.size() == b.points.size()
            && std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(ProfilePoint)) == 0
            && std::memcmp(&a.minAltitude, &b.minAltitude, sizeof(float)) == 0
            && std::memcmp(&a.maxAltitude, &b.maxAltitude, sizeof(float)) == 0;
    }

    TEST_F(LogEquivalence, GpxAndTcxHoldTheFloatsAndGiveTheTrlProfileBitForBit)
    {
        const std::vector<test::Fix> fixes = walkFixes();
        const std::vector<test::Fix> read = asTrlReadsThem(fixes);
        const BuildResult trl = openAndBuild(write(QStringLiteral("walk.trl"), test::trlBytes(fixes, 16)));
        ASSERT_GT(trl.profile.points.size(), 150u);

        const std::string gpx = test::gpxText(read);
        const std::string tcx = test::tcxText(read);
        const struct {
            QString name;
            QByteArray bytes;
            LogFormat format;
        } logs[] = {
            { QStringLiteral("walk.gpx"), QByteArray::fromStdString(gpx), LogFormat::Gpx },
            { QStringLiteral("walk.tcx"), QByteArray::fromStdString(tcx), LogFormat::Tcx },
            { QStringLiteral("walk.gpx.gz"), gzipped(gpx), LogFormat::Gpx },
            // The name says trl; the content decides.
            { QStringLiteral("misnamed.trl"), QByteArray::fromStdString(tcx), LogFormat::Tcx },
        };
        for (const auto& log : logs) {
            const BuildResult built = openAndBuild(write(log.name, log.bytes));
            EXPECT_EQ(built.format, log.format) << log.name.toStdString();
            EXPECT_TRUE(sameProfile(built.profile, trl.profile)) << log.name.toStdString();
        }
    }

    // Each point within what the format's resolution allows: NMEA keeps a millionth of a
    // minute (2 mm) and a decimetre, IGC a thousandth of a minute (1.9 m) and a metre, FIT a
    // semicircle (9 mm) and a fifth of a metre.
    TEST_F(LogEquivalence, NmeaAndIgcGiveTheTrlProfileWithinTheirResolution)
    {
        const std::vector<test::Fix> fixes = walkFixes();
        const std::vector<test::Fix> forward = walkFixes(false);
        const BuildResult trl = openAndBuild(write(QStringLiteral("walk.trl"), test::trlBytes(fixes, 16)));
        const BuildResult trlForward = openAndBuild(
            write(QStringLiteral("forward.trl"), test::trlBytes(forward, 16)), START + 199);

        const struct {
            QString name;
            std::string text;
            const BuildResult& reference;
            double metres; // position
            double altitude;
        } logs[] = {
            { QStringLiteral("walk.nmea"), test::nmeaText(asTrlReadsThem(fixes)), trl, 0.02, 0.06 },
            { QStringLiteral("walk.igc"), test::igcText(asTrlReadsThem(forward)), trlForward, 4.0, 0.51 },
            { QStringLiteral("walk.fit"), test::fitBytes(asTrlReadsThem(fixes)), trl, 0.02, 0.11 },
        };
        for (const auto& log : logs) {
            const BuildResult built = openAndBuild(write(log.name, QByteArray::fromStdString(log.text)),
                &log.reference == &trl ? START + 196 : START + 199);
            const BuildResult& reference = log.reference;
            ASSERT_EQ(built.profile.points.size(), reference.profile.points.size()) << log.name.toStdString();
            for (std::size_t i = 0; i < built.profile.points.size(); ++i) {
                const ProfilePoint& got = built.profile.points[i];
                const ProfilePoint& want = reference.profile.points[i];
                EXPECT_EQ(got.Time, want.Time) << log.name.toStdString() << " point " << i;
                EXPECT_NEAR(got.Altitude, want.Altitude, log.altitude) << log.name.toStdString() << " point " << i;
                EXPECT_NEAR(got.Distance, want.Distance, 2 * log.metres) << log.name.toStdString() << " point " << i;
            }
        }
    }

    TEST_F(LogEquivalence, FewFixesAndNoUsableFixGiveTheirMessages)
    {
        std::vector<test::Fix> fixes = walkFixes();
        fixes.resize(5);
        const QString five = write(QStringLiteral("five.gpx"), QByteArray::fromStdString(test::gpxText(fixes)));
        const OpenedTrack opened = openTrack(five, {});
        ASSERT_EQ(opened.status, OpenStatus::Opened);
        EXPECT_TRUE(opened.summary.hasFewRecords());
        const BuildResult built = buildProfile(five, 0, ProfileSettings { 0, 0xFFFFFFFFu, 3, 0 });
        EXPECT_EQ(built.status, BuildStatus::TooFewRecords);
        EXPECT_EQ(built.message, fewRecordsMessage());

        const QString none = write(QStringLiteral("none.gpx"),
            "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>3</ele></trkpt></trkseg></trk></gpx>");
        const OpenedTrack empty = openTrack(none, {});
        EXPECT_EQ(empty.status, OpenStatus::Unreadable);
        EXPECT_EQ(empty.message, QStringLiteral("時刻と位置と高度のそろった点がありません。"));
        EXPECT_EQ(empty.skippedPoints, 1);
    }

    TEST_F(LogEquivalence, TheCreateCommandStopsReadingAfterTheWindow)
    {
        // Past the window the file is broken; the create command never reads that far, but
        // the open command, which reads the whole log, refuses it.
        std::vector<test::Fix> fixes = walkFixes();
        std::string gpx = test::gpxText(asTrlReadsThem(fixes));
        gpx.resize(gpx.size() - 40);
        gpx += "<trkpt lat=\"1\" lon=\"2\"><<<";
        const QString path = write(QStringLiteral("broken.gpx"), QByteArray::fromStdString(gpx));
        const BuildResult built = buildProfile(path, 0, ProfileSettings { START, START + 60, 3, 0 });
        EXPECT_EQ(built.status, BuildStatus::Built) << built.message.toStdString();
        const OpenedTrack opened = openTrack(path, {});
        EXPECT_EQ(opened.status, OpenStatus::Unreadable);
        EXPECT_TRUE(opened.message.startsWith(QStringLiteral("GPXファイルの読み込みに失敗しました（")))
            << opened.message.toStdString();
    }

} // namespace
} // namespace ridgel
