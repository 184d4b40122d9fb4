// The totals of a profile: the ascent rule, the extremes and times, the texts, the nearest point.
#include "profile/ProfileTotals.h"

#include "profile/ProfileBuilder.h"
#include "track/SerialDateTime.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace ridgel {

namespace {

    constexpr std::int32_t PLUS_9_HOURS = 9 * 3600;

    // Points 10 m apart, one second apart from 2023/09/16 09:00:00 local, at these altitudes.
    std::vector<ProfilePoint> profileOf(const std::vector<float>& altitudes)
    {
        const std::int64_t start = 1694854800; // 2023/09/16 09:00:00 read as UTC
        std::vector<ProfilePoint> points;
        for (std::size_t i = 0; i < altitudes.size(); ++i)
            points.push_back({ 10.0f * static_cast<float>(i), altitudes[i],
                serialFromSeconds(start + static_cast<std::int64_t>(i)) });
        return points;
    }

    struct AscentCase {
        const char* name;
        std::vector<float> altitudes;
        double thresholdM;
        double ascentM;
        double descentM;
    };

    std::ostream& operator<<(std::ostream& out, const AscentCase& c) { return out << c.name; }

    const AscentCase ascentCases[] = {
        // Steps of 3 m never turn back, so every step counts once the climb has reached 5 m.
        { "StaircaseBelowThresholdSteps", { 100, 103, 103, 106, 106, 109, 109, 112 }, 5, 12, 0 },
        { "NoiseJustUnderThreshold", { 100, 104.5f, 100, 104.5f, 100, 104.5f }, 5, 0, 0 },
        { "NoiseJustOverThreshold", { 100, 105.5f, 100, 105.5f, 100 }, 5, 11, 11 },
        { "ExactlyTheThresholdCounts", { 100, 105, 100 }, 5, 5, 5 },
        { "SingleSpike", { 100, 100, 130, 100, 100 }, 5, 30, 30 },
        { "SpikeBelowThreshold", { 100, 100, 104, 100, 100 }, 5, 0, 0 },
        { "SpikeAtTenMetres", { 100, 100, 130, 100, 100 }, 10, 30, 30 },
        { "MonotoneClimb", { 100, 120, 140, 160, 180, 200 }, 5, 100, 0 },
        { "MonotoneDescent", { 200, 150, 100 }, 10, 0, 100 },
        { "Flat", { 100, 100, 100, 100 }, 5, 0, 0 },
        { "FlatAtZero", { 100, 100, 100, 100 }, 0, 0, 0 },
        // T = 0 sums every step up and every step down.
        { "ZeroThresholdSumsEveryStep", { 100, 101, 100, 102, 101.5f }, 0, 3, 1.5 },
        // The rise from 108 counts from the lowest point since the turn at 130, not from 110.
        { "RiseCountsFromLowestSinceTurn", { 100, 120, 116, 130, 110, 113, 108, 114 }, 5, 36, 22 },
        // A last climb that never reaches T is no ascent.
        { "UnfinishedClimbAtTheEnd", { 200, 150, 153 }, 5, 0, 50 },
        { "OnePoint", { 100 }, 0, 0, 0 },
    };

    class AscentRuleTest : public ::testing::TestWithParam<AscentCase> { };

    TEST_P(AscentRuleTest, CountsRisesAndFallsWithHysteresis)
    {
        const AscentCase& c = GetParam();
        AscentCounter counter(c.thresholdM);
        for (float altitude : c.altitudes)
            counter.add(altitude);
        EXPECT_DOUBLE_EQ(counter.figures().ascentM, c.ascentM);
        EXPECT_DOUBLE_EQ(counter.figures().descentM, c.descentM);

        // The totals use the same rule for the chosen threshold.
        const std::vector<ProfilePoint> points = profileOf(c.altitudes);
        const ProfileTotals totals = computeTotals(points, c.thresholdM);
        EXPECT_DOUBLE_EQ(totals.ascent.ascentM, c.ascentM);
        EXPECT_DOUBLE_EQ(totals.ascent.descentM, c.descentM);
        EXPECT_EQ(totals.ascentThresholdM, c.thresholdM);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, AscentRuleTest, ::testing::ValuesIn(ascentCases),
        [](const auto& testInfo) { return std::string(testInfo.param.name); });

    TEST(ProfileTotalsTest, ComparedThresholdsMatchTheRuleAtEachThreshold)
    {
        // Wobbles of 3 and 7 m on a climb of 50 m: each threshold keeps a different share.
        const std::vector<float> altitudes { 100, 103, 100, 107, 100, 150, 147, 150, 143, 150 };
        const ProfileTotals totals = computeTotals(profileOf(altitudes), 5);
        for (std::size_t i = 0; i < COMPARED_ASCENT_THRESHOLDS_M.size(); ++i) {
            AscentCounter counter(COMPARED_ASCENT_THRESHOLDS_M[i]);
            for (float altitude : altitudes)
                counter.add(altitude);
            EXPECT_DOUBLE_EQ(totals.ascentByThreshold[i].ascentM, counter.figures().ascentM);
            EXPECT_DOUBLE_EQ(totals.ascentByThreshold[i].descentM, counter.figures().descentM);
        }
        // By hand: T 0 sees every step; T 2 the same; T 5 drops the 3 m wobbles; T 10 keeps
        // only the big climb, counted from 100.
        EXPECT_DOUBLE_EQ(totals.ascentByThreshold[0].ascentM, 3 + 7 + 50 + 3 + 7);
        EXPECT_DOUBLE_EQ(totals.ascentByThreshold[0].descentM, 3 + 7 + 3 + 7);
        EXPECT_DOUBLE_EQ(totals.ascentByThreshold[2].ascentM, 7 + 50 + 7);
        EXPECT_DOUBLE_EQ(totals.ascentByThreshold[2].descentM, 7 + 7);
        EXPECT_DOUBLE_EQ(totals.ascentByThreshold[3].ascentM, 50);
        EXPECT_DOUBLE_EQ(totals.ascentByThreshold[3].descentM, 0);
    }

    TEST(ProfileTotalsTest, ExtremesAreTheirFirstOccurrenceWithDistanceAndTime)
    {
        const std::vector<ProfilePoint> points = profileOf({ 120, 90, 150, 90, 150, 100 });
        const ProfileTotals totals = computeTotals(points);
        EXPECT_EQ(totals.pointCount, 6u);
        EXPECT_FLOAT_EQ(totals.distanceM, 50);
        EXPECT_FLOAT_EQ(totals.lowestM, 90);
        EXPECT_DOUBLE_EQ(totals.lowestAtM, 10);
        EXPECT_EQ(totals.lowestAtTime, points[1].Time);
        EXPECT_FLOAT_EQ(totals.highestM, 150);
        EXPECT_DOUBLE_EQ(totals.highestAtM, 20);
        EXPECT_EQ(totals.highestAtTime, points[2].Time);
        EXPECT_EQ(totals.durationS, 5);
        // 50 m in 5 s.
        EXPECT_DOUBLE_EQ(totals.averageSpeedKmh, 36);
    }

    TEST(ProfileTotalsTest, NoPointsAndNoDurationGiveZeros)
    {
        EXPECT_EQ(computeTotals({}).pointCount, 0u);
        const std::vector<ProfilePoint> one = profileOf({ 100 });
        const ProfileTotals totals = computeTotals(one);
        EXPECT_EQ(totals.durationS, 0);
        EXPECT_EQ(totals.averageSpeedKmh, 0);
        EXPECT_EQ(computeTotals(one, -3).ascentThresholdM, 0);
    }

    // The figures below were worked out apart from this code: the batch command's --points
    // output (ridgel-cli --zone +9:00 --points FILE LOG) read by a small Python script that
    // takes each value back to a 32-bit float, finds the first lowest and highest point, the
    // times of the first and last point, and the ascent from a zig-zag list of turning points
    // (a turn is confirmed once the altitude has moved T metres back from the running extreme;
    // the ascent is the sum of the rises between turns, the last running extreme included).
    struct RealLogTotals {
        const char* name;
        const char* path;
        std::uint32_t firstUtc; // the open command's window
        std::uint32_t lastUtc;
        std::int16_t averagingLimit; // its proposed mean + 1
        std::size_t points;
        double distanceM;
        std::int64_t durationS;
        float lowestM;
        double lowestAtM;
        float highestM;
        double highestAtM;
        double ascent[4]; // T = 0, 2, 5, 10
        double descent[4];
        double averageSpeedKmh;
        const char* line;
    };

    std::ostream& operator<<(std::ostream& out, const RealLogTotals& c) { return out << c.name; }

    const RealLogTotals realLogs[] = {
        { "Sample", RIDGEL_SOURCE_DIR "/examples/sample.trl", 1694824996, 1694828595, 3, 3240,
            5117.81494140625, 3597, 319.645263671875f, 4.136455059051514, 865.44677734375f,
            2706.888916015625,
            { 1064.8944702148438, 645.7936096191406, 551.4082946777344, 545.801513671875 },
            { 1054.9153137207031, 634.5904846191406, 540.2051696777344, 540.2051696777344 },
            5.1220833441930775,
            "距離 5.12 km　上り 551 m　下り 540 m（5 m 基準）　最高 865 m　最低 320 m　時間 "
            "0:59:57" },
        { "Marathon", RIDGEL_SOURCE_DIR "/../shared/tracks/marathon.16.trl", 1472389415, 1472399831,
            4, 9888, 42263.91796875, 10413, 16.000370025634766f, 31472.390625, 52.0007438659668f,
            2294.581298828125,
            { 247.735258102417, 170.0007610321045, 105.00074768066406, 66.00074577331543 },
            { 249.735258102417, 171.0007610321045, 104.00074768066406, 70.00074577331543 },
            14.611553316767502,
            "距離 42.26 km　上り 105 m　下り 104 m（5 m 基準）　最高 52 m　最低 16 m　時間 "
            "2:53:33" },
    };

    class RealLogTotalsTest : public ::testing::TestWithParam<RealLogTotals> { };

    TEST_P(RealLogTotalsTest, MatchTheFiguresWorkedOutApart)
    {
        const RealLogTotals& c = GetParam();
        const QString path = QString::fromUtf8(c.path);
        if (!QFileInfo::exists(path))
            GTEST_SKIP() << "no log at " << c.path;
        ProfileSettings settings;
        settings.windowStart = c.firstUtc;
        settings.windowEnd = c.lastUtc;
        settings.averagingLimit = c.averagingLimit;
        settings.zoneOffsetSeconds = PLUS_9_HOURS;
        const BuildResult built = buildProfile(path, 16, settings);
        ASSERT_EQ(built.status, BuildStatus::Built);
        const std::vector<ProfilePoint>& points = built.profile.points;
        ASSERT_EQ(points.size(), c.points);

        const ProfileTotals totals = computeTotals(points);
        constexpr double tolerance = 1e-6;
        EXPECT_EQ(totals.distanceM, c.distanceM);
        EXPECT_EQ(totals.durationS, c.durationS);
        EXPECT_EQ(totals.lowestM, c.lowestM);
        EXPECT_EQ(totals.lowestAtM, c.lowestAtM);
        EXPECT_EQ(totals.highestM, c.highestM);
        EXPECT_EQ(totals.highestAtM, c.highestAtM);
        for (std::size_t i = 0; i < COMPARED_ASCENT_THRESHOLDS_M.size(); ++i) {
            EXPECT_NEAR(totals.ascentByThreshold[i].ascentM, c.ascent[i], tolerance) << i;
            EXPECT_NEAR(totals.ascentByThreshold[i].descentM, c.descent[i], tolerance) << i;
        }
        EXPECT_NEAR(totals.ascent.ascentM, c.ascent[2], tolerance);
        EXPECT_NEAR(totals.averageSpeedKmh, c.averageSpeedKmh, 1e-9);
        EXPECT_EQ(totalsLine(totals), QString::fromUtf8(c.line));
    }

    INSTANTIATE_TEST_SUITE_P(Logs, RealLogTotalsTest, ::testing::ValuesIn(realLogs),
        [](const auto& testInfo) { return std::string(testInfo.param.name); });

    TEST(ProfileTotalsTextTest, TotalsLineNamesEachFigureWithItsUnit)
    {
        ProfileTotals totals;
        totals.pointCount = 2;
        totals.distanceM = 42263.9;
        totals.ascentThresholdM = 5;
        totals.ascent = { 123.4, 119.6 };
        totals.highestM = 52.3f;
        totals.lowestM = 15.6f;
        totals.durationS = 2 * 3600 + 53 * 60 + 36;
        EXPECT_EQ(totalsLine(totals),
            QStringLiteral("距離 42.26 km　上り 123 m　下り 120 m（5 m 基準）　最高 52 m　最低 16 m"
                           "　時間 2:53:36"));
        totals.ascentThresholdM = 2.5;
        EXPECT_TRUE(totalsLine(totals).contains(QStringLiteral("（2.5 m 基準）")));
    }

    TEST(ProfileTotalsTextTest, TimesAndComparisonLines)
    {
        const std::vector<ProfilePoint> points = profileOf({ 100, 103, 100, 107, 100 });
        ProfileTotals totals = computeTotals(points);
        EXPECT_EQ(totalsTimesLine(totals),
            QStringLiteral("開始 09:00:00　終了 09:00:04　平均 36.00 km/h"));
        EXPECT_EQ(ascentComparisonLine(totals),
            QStringLiteral(
                "基準別 上り／下り　0 m: 10/10 m　2 m: 10/10 m　5 m: 7/7 m　10 m: 0/0 m"));
    }

    TEST(ProfileTotalsTextTest, ReadoutAndDurations)
    {
        const ProfilePoint point { 12340, 523.4f, serialFromSeconds(1694859342) }; // 10:15:42
        EXPECT_EQ(readoutText(point), QStringLiteral("12.34 km　523 m　10:15:42"));
        const ProfilePoint below { 0, -4.6f, serialFromSeconds(-1) }; // 1969/12/31 23:59:59
        EXPECT_EQ(readoutText(below), QStringLiteral("0.00 km　-5 m　23:59:59"));
        EXPECT_EQ(durationText(0), QStringLiteral("0:00:00"));
        EXPECT_EQ(durationText(30 * 3600 + 5), QStringLiteral("30:00:05"));
    }

    TEST(NearestPointTest, FindsTheNearestDistanceEarlierOnATie)
    {
        std::vector<ProfilePoint> points;
        for (float d : { 0.0f, 10.0f, 10.0f, 30.0f })
            points.push_back({ d, 0, 0 });
        const struct {
            double distance;
            std::size_t index;
        } cases[] = {
            { -5, 0 },
            { 0, 0 },
            { 4, 0 },
            { 5, 0 },
            { 6, 1 },
            { 10, 1 },
            { 19, 2 },
            { 20, 2 },
            { 21, 3 },
            { 30, 3 },
            { 1e9, 3 },
            { std::numeric_limits<double>::quiet_NaN(), 0 },
        };
        for (const auto& c : cases)
            EXPECT_EQ(nearestPointIndex(points, c.distance), c.index) << c.distance;
        EXPECT_EQ(nearestPointIndex({}, 5), 0u);
    }

    TEST(NearestPointTest, AgreesWithAScanOnADayOfPoints)
    {
        // 86,400 points with uneven steps; every query must land where a plain scan does.
        std::vector<ProfilePoint> points;
        float distance = 0;
        for (int i = 0; i < 86400; ++i) {
            points.push_back({ distance, 0, 0 });
            distance += static_cast<float>(i % 7) * 0.75f;
        }
        for (double query = -1; query < distance + 2; query += 997.31) {
            std::size_t best = 0;
            for (std::size_t k = 1; k < points.size(); ++k) {
                if (std::abs(points[k].Distance - query) < std::abs(points[best].Distance - query))
                    best = k;
            }
            EXPECT_EQ(points[nearestPointIndex(points, query)].Distance, points[best].Distance)
                << query;
        }
    }

} // namespace

} // namespace ridgel
