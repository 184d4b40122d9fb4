// Tests for building a profile from a trl file: open failures, the record count, empty windows,
// real logs.
#include "ScanSupport.h"
#include "profile/ProfileBuilder.h"
#include "support/TrlFixture.h"
#include "track/Endian.h"
#include "track/TrackFile.h"
#include "track/TrackOpen.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <bit>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace ridgel {
namespace {

    using test::bytesOf;
    using test::Fix;
    using test::settingsFor;
    using test::trlBytes;

    // Each fix is one second after the previous one, and latitude, longitude and altitude all rise
    // linearly with k. For example, k = 2 from 1000 gives time 1002 and latitude 46.00006.
    std::vector<Fix> walk(std::size_t count, std::uint32_t firstTime)
    {
        std::vector<Fix> fixes;
        for (std::size_t k = 0; k < count; ++k) {
            const float f = static_cast<float>(k);
            fixes.push_back({ firstTime + static_cast<std::uint32_t>(k), 46.0f + 0.00003f * f,
                7.0f + 0.00002f * f, 500.0f + 0.01f * f });
        }
        return fixes;
    }

    // Open descriptors of this process, to show that no way out of the build leaves one behind.
    int openDescriptors()
    {
        // Only the difference between two calls is ever compared, so any descriptor the listing
        // itself adds counts the same both times and cancels.
        return static_cast<int>(
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    }

    // Each test gets its own temporary directory. write() stores the bytes under the given name
    // there and returns the path, recording a failure if the file could not be written.
    class ProfileBuildTest : public ::testing::Test {
    protected:
        QString write(const QString& name, const QByteArray& bytes)
        {
            const QString path = m_dir.filePath(name);
            EXPECT_TRUE(test::writeFile(path, bytes));
            return path;
        }
        QTemporaryDir m_dir;
    };

    TEST_F(ProfileBuildTest, MissingFileIsReportedWithTheSystemsReason)
    {
        const QString path = m_dir.filePath(QStringLiteral("gone.trl"));
        // Opening the same missing path with a TrackFile supplies the system's own error text,
        // which the expected message is then built from.
        TrackFile probe;
        ASSERT_FALSE(probe.open(path));

        // The count is taken before the build, so a descriptor left open by any failure path shows
        // up as a difference afterwards.
        const int before = openDescriptors();
        const BuildResult result
            = buildProfile(path, TRL16_RECORD_SIZE, settingsFor(0, 0xFFFFFFFFu));
        EXPECT_EQ(result.status, BuildStatus::OpenFailed);
        EXPECT_TRUE(result.message.startsWith(
            QStringLiteral("ファイル ") + path + QStringLiteral(" は開けません。 ")))
            << result.message.toStdString();
        EXPECT_EQ(result.message, openErrorMessage(path, probe.errorString()));
        EXPECT_TRUE(result.profile.points.empty());
        EXPECT_EQ(openDescriptors(), before);
    }

    // One record-count case. recordSize 0 stands for a size left unrecognised. partialBytes is
    // always less than one record, so it never completes a record.
    struct CountCase {
        const char* name;
        int recordSize;
        int records;
        int partialBytes; // a trailing incomplete record
        BuildStatus status;
        std::size_t points;
    };

    class RecordCountTest : public ProfileBuildTest,
                            public ::testing::WithParamInterface<CountCase> { };

    TEST_P(RecordCountTest, RefusesFiveWholeRecordsOrFewer)
    {
        const CountCase& c = GetParam();
        // One fix more than the whole records is made; the extra one only supplies the bytes of
        // the partial trailing record.
        const auto fixes = walk(static_cast<std::size_t>(c.records) + 1, 1000);
        // A size left unrecognised reads a file written with 16-byte records.
        const int layout = c.recordSize > 0 ? c.recordSize : TRL16_RECORD_SIZE;
        QByteArray bytes
            = trlBytes(std::vector<Fix>(fixes.begin(), fixes.begin() + c.records), layout);
        // left(partialBytes) keeps the first bytes of a real record. For example, 15 of 16 or 19
        // of 20 bytes are still not counted as a record.
        bytes += test::trlRecord(fixes.back(), layout).left(c.partialBytes);
        const QString path = write(QStringLiteral("count.trl"), bytes);

        const int before = openDescriptors();
        // The case's own size is passed, including 0, while the file was written in the 16-byte
        // layout.
        const BuildResult result = buildProfile(path, c.recordSize, settingsFor(0, 0xFFFFFFFFu));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.profile.points.size(), c.points);
        if (c.status == BuildStatus::TooFewRecords)
            EXPECT_EQ(result.message, QStringLiteral("ログデータが５件以下です。"));
        else
            EXPECT_TRUE(result.message.isEmpty());
        EXPECT_EQ(openDescriptors(), before);
    }

    // Five whole records are refused even when 15 or 19 bytes follow them, since a partial record
    // never counts. Six records give four points with either record size, and a trailing 19 bytes
    // does not change that. With size 0, fifty records are still reported as too few.
    INSTANTIATE_TEST_SUITE_P(Counts, RecordCountTest,
        ::testing::Values(CountCase { "Empty16", 16, 0, 0, BuildStatus::TooFewRecords, 0 },
            CountCase { "Five16", 16, 5, 0, BuildStatus::TooFewRecords, 0 },
            CountCase { "FiveAndAPart16", 16, 5, 15, BuildStatus::TooFewRecords, 0 },
            CountCase { "FiveAndAPart20", 20, 5, 19, BuildStatus::TooFewRecords, 0 },
            CountCase { "Six16", 16, 6, 0, BuildStatus::Built, 4 },
            CountCase { "Six20", 20, 6, 0, BuildStatus::Built, 4 },
            CountCase { "SixAndAPart20", 20, 6, 19, BuildStatus::Built, 4 },
            // without a recognised size nothing can be counted, and nothing divides by zero
            CountCase { "UnknownSize", 0, 50, 0, BuildStatus::TooFewRecords, 0 }),
        [](const auto& testCase) { return std::string(testCase.param.name); });

    // One window over the ten fixes at times 1000 to 1009. The TwoFixes and OneFix rows show that
    // both ends are included.
    struct EmptyWindowCase {
        const char* name;
        std::uint32_t start;
        std::uint32_t end;
    };

    class NoPointsTest : public ProfileBuildTest,
                         public ::testing::WithParamInterface<EmptyWindowCase> { };

    TEST_P(NoPointsTest, AWindowWithoutAPointIsReported)
    {
        const EmptyWindowCase& c = GetParam();
        const QString path
            = write(QStringLiteral("ten.trl"), trlBytes(walk(10, 1000), TRL16_RECORD_SIZE));
        const BuildResult result
            = buildProfile(path, TRL16_RECORD_SIZE, settingsFor(c.start, c.end));
        EXPECT_EQ(result.status, BuildStatus::NoPoints);
        EXPECT_EQ(result.message, QStringLiteral("作図範囲内のログデータが３件未満です。"));
        EXPECT_TRUE(result.profile.points.empty());
    }

    // Every window holds fewer than three fixes: none before or after the log, none when the end
    // precedes the start, and two or one at the edges.
    INSTANTIATE_TEST_SUITE_P(Windows, NoPointsTest,
        ::testing::Values(EmptyWindowCase { "BeforeTheLog", 0, 999 },
            EmptyWindowCase { "AfterTheLog", 1010, 2000 },
            EmptyWindowCase { "EndBeforeStart", 1005, 1002 },
            EmptyWindowCase { "TwoFixes", 1008, 1009 }, EmptyWindowCase { "OneFix", 1003, 1003 }),
        [](const auto& testCase) { return std::string(testCase.param.name); });

    // The window from 1004 to 1006 holds exactly three fixes and yields one point.
    TEST_F(ProfileBuildTest, ThreeFixesInsideTheWindowAreEnough)
    {
        const auto fixes = walk(10, 1000);
        const QString path = write(QStringLiteral("ten.trl"), trlBytes(fixes, TRL20_RECORD_SIZE));
        const BuildResult result = buildProfile(path, TRL20_RECORD_SIZE, settingsFor(1004, 1006));
        ASSERT_EQ(result.status, BuildStatus::Built);
        ASSERT_EQ(result.profile.points.size(), 1u);
        // That single point's altitude equals the stored altitude of the middle fix, fixes[5] at
        // time 1005.
        EXPECT_EQ(result.profile.points[0].Altitude, test::storedAltitude(fixes[5]));
    }

    class LargeLogTest : public ProfileBuildTest, public ::testing::WithParamInterface<int> { };

    // Several chunks of the record stream, a window that starts late and ends early: the file's
    // scan must equal one pass over the same bytes in memory, bit for bit.
    TEST_P(LargeLogTest, FileScanEqualsTheScanInMemory)
    {
        const int recordSize = GetParam();
        // The fixed seed makes the same log on every run. Gaps are 1 to 6 seconds, position steps
        // have a standard deviation of 0.00005 degrees, and altitude steps of 0.2 m.
        std::mt19937 rng(7684);
        std::uniform_int_distribution<int> gap(1, 6);
        std::normal_distribution<float> step(0.0f, 0.00005f);
        std::vector<Fix> fixes;
        Fix fix { 1472371200u, 48.85f, 2.35f, 35.0f };
        for (int k = 0; k < 250000; ++k) {
            fix.time += static_cast<std::uint32_t>(gap(rng));
            fix.latitude += step(rng);
            fix.longitude += step(rng);
            fix.altitude += step(rng) * 4000.0f;
            fixes.push_back(fix);
        }
        // recordSize − 1 bytes of 0x7f follow the records as a trailing partial record. The
        // assertion makes sure the file spans more than three chunks, so the file scan crosses
        // chunk boundaries.
        const QByteArray bytes = trlBytes(fixes, recordSize) + QByteArray(recordSize - 1, '\x7f');
        ASSERT_GT(bytes.size(), 3 * RecordStream::CHUNK_BYTES);
        const QString path = write(QStringLiteral("large.trl"), bytes);
        // The window runs from fix 1234 to fix 230000 inclusive, which is 228767 fixes.
        const ProfileSettings settings
            = settingsFor(fixes[1234].time, fixes[230000].time, 4, -18000);

        // The whole byte array is fed in one call, giving the single-pass reference that the
        // chunked file scan must match.
        ProfileScanner memory(recordSize, settings);
        EXPECT_FALSE(memory.feed(bytesOf(bytes)));
        const Profile& expected = memory.profile();
        // Fewer than the 228765 candidates: two fixes fenced off by long gaps on both sides smooth
        // to the same mean twice, and the second is dropped.
        ASSERT_GT(expected.points.size(), 150000u);

        const BuildResult result = buildProfile(path, recordSize, settings);
        ASSERT_EQ(result.status, BuildStatus::Built);
        ASSERT_EQ(result.profile.points.size(), expected.points.size());
        for (std::size_t k = 0; k < expected.points.size(); ++k) {
            const ProfilePoint& a = result.profile.points[k];
            const ProfilePoint& b = expected.points[k];
            // Bit patterns are compared rather than values, so even differences that compare equal
            // as floats, such as −0 against 0, fail. Time is compared as 64 bits, Distance and
            // Altitude as 32.
            ASSERT_TRUE(
                std::bit_cast<std::uint32_t>(a.Distance) == std::bit_cast<std::uint32_t>(b.Distance)
                && std::bit_cast<std::uint32_t>(a.Altitude)
                    == std::bit_cast<std::uint32_t>(b.Altitude)
                && std::bit_cast<std::uint64_t>(a.Time) == std::bit_cast<std::uint64_t>(b.Time))
                << "point " << k;
        }
        EXPECT_EQ(result.profile.minAltitude, expected.minAltitude);
        EXPECT_EQ(result.profile.maxAltitude, expected.maxAltitude);
    }

    INSTANTIATE_TEST_SUITE_P(
        RecordSizes, LargeLogTest, ::testing::Values(TRL16_RECORD_SIZE, TRL20_RECORD_SIZE));

    // One recorded log by name, with its raw distance and the range of altitudes it records.
    struct RealLogCase {
        const char* name;
        float haversineMetres; // over the raw fixes, from the logs' README
        float lowest; // recorded altitude range, metres
        float highest;
    };

    class RealLogTest : public ::testing::TestWithParam<RealLogCase> { };

    // The full window and the proposed averaging time (third fix minus the first), as the open
    // command leaves them.
    TEST_P(RealLogTest, SmoothedDistanceIsALittleBelowTheRawHaversine)
    {
        const RealLogCase& c = GetParam();
        // The recorded logs sit beside the repository, not in it.
        const QString folder = QStringLiteral(RIDGEL_SOURCE_DIR "/../shared/tracks");
        // Without the folder of recorded logs, the test is skipped rather than failed.
        if (!QDir(folder).exists())
            GTEST_SKIP() << "no recorded logs in " << folder.toStdString();
        Profile profiles[2];
        for (int size : { TRL16_RECORD_SIZE, TRL20_RECORD_SIZE }) {
            const QString path
                = QStringLiteral("%1/%2.%3.trl").arg(folder, QLatin1String(c.name)).arg(size);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray bytes = file.readAll();
            const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
            // The first four bytes of a record are read as a little-endian time. The first, third
            // and last records give the window and the proposed averaging time, which is third −
            // first capped at MAX_PROPOSED_MEAN and then passed on plus one.
            const std::uint32_t first = readU32LE(data);
            const std::uint32_t third = readU32LE(data + 2 * size);
            const std::uint32_t last = readU32LE(data + bytes.size() - size);
            const auto mean = std::min<std::int32_t>(
                static_cast<std::int32_t>(third - first), MAX_PROPOSED_MEAN);

            const BuildResult result = buildProfile(
                path, size, settingsFor(first, last, static_cast<std::int16_t>(mean + 1)));
            ASSERT_EQ(result.status, BuildStatus::Built);
            const Profile& profile = result.profile;
            // There are never more points than whole records minus two.
            ASSERT_LE(profile.points.size(), static_cast<std::size_t>(bytes.size() / size - 2));
            // Distance never decreases from one point to the next.
            for (std::size_t k = 1; k < profile.points.size(); ++k)
                ASSERT_GE(profile.points[k].Distance, profile.points[k - 1].Distance) << k;
            // Smoothing shortens the path, so the total must lie between 97 % and 100 % of the raw
            // haversine distance.
            const float total = profile.points.back().Distance;
            EXPECT_LT(total, c.haversineMetres) << c.name << " " << size;
            EXPECT_GT(total, 0.97f * c.haversineMetres) << c.name << " " << size;
            // Means of recorded altitudes (with the longitude's byte in their lowest bits).
            EXPECT_GE(profile.minAltitude, c.lowest - 0.5f);
            EXPECT_LE(profile.maxAltitude, c.highest + 0.5f);
            EXPECT_LE(profile.minAltitude, profile.maxAltitude);
            // Slot 0 keeps the 16-byte profile and slot 1 the 20-byte one, for the comparison
            // below.
            profiles[size == TRL16_RECORD_SIZE ? 0 : 1] = result.profile;
        }
        // Bytes 15-19 are never read: both variants give the same profile.
        ASSERT_EQ(profiles[0].points.size(), profiles[1].points.size());
        // The two variants must match exactly, point for point, in both distance and altitude.
        for (std::size_t k = 0; k < profiles[0].points.size(); ++k) {
            ASSERT_EQ(profiles[0].points[k].Distance, profiles[1].points[k].Distance);
            ASSERT_EQ(profiles[0].points[k].Altitude, profiles[1].points[k].Altitude);
        }
    }

    INSTANTIATE_TEST_SUITE_P(Tracks, RealLogTest,
        ::testing::Values(RealLogCase { "marathon", 42277.0f, 16.0f, 52.0f },
            RealLogCase { "garmin_run", 12817.0f, 92.0f, 220.0f },
            RealLogCase { "cerknica", 13659.0f, 507.0f, 579.0f }),
        [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace ridgel
