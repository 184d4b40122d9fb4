// Tests for the profile scanner on logs built in memory: window, slots, smoothing, duplicates,
// distance.
#include "ScanSupport.h"
#include "profile/ProfileBuilder.h"
#include "support/TrlFixture.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace ridgel {
namespace {

    using test::bytesOf;
    using test::Fix;
    using test::scanFixes;
    using test::settingsFor;
    using test::storedAltitude;
    using test::trlBytes;

    // Seconds since 1970 of a point's local time, as whole seconds.
    std::int64_t secondsOf(const ProfilePoint& point)
    {
        return std::llround((static_cast<long double>(point.Time) - 25569.0L) * 86400.0L);
    }

    std::vector<std::int64_t> middleTimes(const Profile& profile)
    {
        std::vector<std::int64_t> times;
        for (const ProfilePoint& point : profile.points)
            times.push_back(secondsOf(point));
        return times;
    }

    // Fixes one second apart with positions that never repeat or average onto each other.
    std::vector<Fix> fixesAt(const std::vector<std::uint32_t>& times)
    {
        std::vector<Fix> fixes;
        for (std::size_t k = 0; k < times.size(); ++k) {
            const float step = static_cast<float>(k + 1);
            fixes.push_back({ times[k], 35.0f + 0.001f * step * step, 139.0f + 0.0007f * step,
                100.0f + 3.0f * step });
        }
        return fixes;
    }

    struct WindowCase {
        const char* name;
        std::uint32_t start;
        std::uint32_t end;
        std::vector<std::int64_t> middles;
    };

    class ScannerWindowTest : public ::testing::TestWithParam<WindowCase> { };

    // The log runs 98..106 and then holds a stray 102, which is inside most windows but comes
    // after the first fix beyond them.
    TEST_P(ScannerWindowTest, TakesTheFixesInsideTheWindowUpToTheFirstBeyondIt)
    {
        const WindowCase& c = GetParam();
        const auto fixes = fixesAt({ 98, 99, 100, 101, 102, 103, 104, 105, 106, 102 });
        const Profile profile = scanFixes(fixes, settingsFor(c.start, c.end));
        EXPECT_EQ(middleTimes(profile), c.middles);
    }

    INSTANTIATE_TEST_SUITE_P(Windows, ScannerWindowTest,
        ::testing::Values(WindowCase { "BothEndsInclusive", 100, 104, { 101, 102, 103 } },
            WindowCase { "WholeLog", 0, 200, { 99, 100, 101, 102, 103, 104, 105, 106 } },
            WindowCase { "ExactlyThreeFixes", 101, 103, { 102 } },
            WindowCase { "TwoFixes", 102, 103, {} }, WindowCase { "EndBeforeStart", 104, 100, {} },
            WindowCase { "AfterTheLog", 200, 300, {} }, WindowCase { "BeforeTheLog", 0, 50, {} }),
        [](const auto& testCase) { return std::string(testCase.param.name); });

    TEST(ProfileScanner, StopsAtTheFirstFixBeyondTheWindowAndIgnoresLaterFeeds)
    {
        const auto fixes = fixesAt({ 100, 101, 102, 103, 500, 104, 105 });
        const QByteArray bytes = trlBytes(fixes, TRL20_RECORD_SIZE);
        ProfileScanner scanner(TRL20_RECORD_SIZE, settingsFor(100, 200));

        EXPECT_FALSE(scanner.feed(bytesOf(bytes)));
        EXPECT_TRUE(scanner.isStopped());
        EXPECT_EQ(scanner.recordsSeen(), 4); // the records after the one at 500 are never read
        EXPECT_EQ(middleTimes(scanner.profile()), (std::vector<std::int64_t> { 101, 102 }));

        const QByteArray more = trlBytes(fixesAt({ 106, 107, 108 }), TRL20_RECORD_SIZE);
        EXPECT_FALSE(scanner.feed(bytesOf(more)));
        EXPECT_EQ(scanner.profile().points.size(), 2u);
    }

    // Records below the window are skipped also after fixes inside it, and the slots stay tied
    // to the record index: the fix after the skipped one is paired with whatever its slots hold.
    TEST(ProfileScanner, SkippedRecordsAfterFixesInsideTheWindowKeepTheSlotsByRecordIndex)
    {
        const auto fixes = fixesAt({ 100, 101, 102, 50, 103, 104 });
        const QByteArray bytes = trlBytes(fixes, TRL16_RECORD_SIZE);
        ProfileScanner scanner(TRL16_RECORD_SIZE, settingsFor(100, 200));
        EXPECT_TRUE(scanner.feed(bytesOf(bytes)));
        EXPECT_EQ(scanner.skippedCount(), 1);
        // Record 4 (103) takes slot 1; its middle is slot 0, which still holds record 0 (100),
        // and its earlier neighbour slot 2 (102). Record 5 then has record 0, 4 and 5.
        EXPECT_EQ(middleTimes(scanner.profile()), (std::vector<std::int64_t> { 101, 100, 103 }));
    }

    TEST(ProfileScanner, SlotsStartZeroedInEveryRun)
    {
        // Record 3 reads slot 2 as its middle, which no record inside the window has written.
        const auto fixes = fixesAt({ 100, 101, 50, 102 });
        for (int run = 0; run < 2; ++run) {
            const Profile profile = scanFixes(fixes, settingsFor(100, 200, 1, 21600));
            ASSERT_EQ(profile.points.size(), 1u);
            // Time 0 shifted by six hours; the earlier neighbour (101) lies -101 s away and is
            // averaged with the zeroed altitude, the later one (102) 102 s away is not.
            EXPECT_EQ(profile.points[0].Time, 25569.25);
            EXPECT_EQ(profile.points[0].Altitude, storedAltitude(fixes[1]) / 2.0f);
        }
    }

    struct SmoothingCase {
        const char* name;
        std::uint32_t earlierTime;
        std::uint32_t gapBefore; // added with 32-bit wrap-around
        std::uint32_t gapAfter;
        std::int16_t averagingLimit;
        bool withEarlier;
        bool withLater;
    };

    class ScannerSmoothingTest : public ::testing::TestWithParam<SmoothingCase> { };

    TEST_P(ScannerSmoothingTest, AveragesTheNeighboursCloserThanTheLimit)
    {
        const SmoothingCase& c = GetParam();
        // Altitudes whose lowest byte already equals the longitude's highest (0x43), so they
        // come back from the record unchanged.
        Fix earlier { c.earlierTime, 35.9971848f, 139.71f, 538.785339f };
        Fix middle { c.earlierTime + c.gapBefore, 35.4170227f, 139.72f, 239.24321f };
        Fix later { middle.time + c.gapAfter, 35.7203255f, 139.73f, 732.613464f };
        for (const Fix& f : { earlier, middle, later })
            ASSERT_EQ(storedAltitude(f), f.altitude);

        const Profile profile
            = scanFixes({ earlier, middle, later }, settingsFor(0, 0xFFFFFFFFu, c.averagingLimit));
        ASSERT_EQ(profile.points.size(), 1u);

        // The same float steps written out: middle, then earlier, then later, then the division.
        float expected = middle.altitude;
        int count = 1;
        if (c.withEarlier) {
            expected = expected + earlier.altitude;
            ++count;
        }
        if (c.withLater) {
            expected = expected + later.altitude;
            ++count;
        }
        if (count > 1)
            expected = expected / static_cast<float>(count);
        EXPECT_EQ(profile.points[0].Altitude, expected);
        EXPECT_EQ(profile.minAltitude, expected);
        EXPECT_EQ(profile.maxAltitude, expected);
    }

    INSTANTIATE_TEST_SUITE_P(Gaps, ScannerSmoothingTest,
        ::testing::Values(
            // edMean 5: 5 s away is averaged, 6 s is not
            SmoothingCase { "Mean5BothClose", 1000, 5, 5, 6, true, true },
            SmoothingCase { "Mean5NeitherClose", 1000, 6, 6, 6, false, false },
            SmoothingCase { "Mean5EarlierOnly", 1000, 5, 6, 6, true, false },
            SmoothingCase { "Mean5LaterOnly", 1000, 6, 5, 6, false, true },
            // edMean 0 averages only equal times
            SmoothingCase { "Mean0EqualTimes", 1000, 0, 0, 1, true, true },
            SmoothingCase { "Mean0OneSecond", 1000, 1, 0, 1, false, true },
            // a clock stepping back gives a negative gap, which is close
            SmoothingCase { "NegativeGap", 1000, 0xFFFFFFFFu, 6, 6, true, false },
            // across the end of the 32-bit range the gap wraps to 21 s
            SmoothingCase { "WrappedGap", 0xFFFFFFF0u, 21, 5, 6, false, true },
            // a gap of 2^31 s or more reads as negative
            SmoothingCase { "HugeGapReadsNegative", 0, 0x80000000u, 6, 6, true, false }),
        [](const auto& testCase) { return std::string(testCase.param.name); });

    TEST(ProfileScanner, MeanOfThreeIsRoundedAfterEveryStep)
    {
        Fix earlier { 1000, 35.0f, 139.71f, 538.785339f };
        Fix middle { 1001, 35.1f, 139.72f, 239.24321f };
        Fix later { 1002, 35.2f, 139.73f, 732.613464f };
        const Profile profile = scanFixes({ earlier, middle, later }, settingsFor(0, 2000, 6));
        ASSERT_EQ(profile.points.size(), 1u);
        // Summed in double, or in another order, the mean would be 503.547333.
        EXPECT_EQ(profile.points[0].Altitude, 503.547363f);
        EXPECT_NE(static_cast<float>(
                      (double { middle.altitude } + earlier.altitude + later.altitude) / 3.0),
            503.547363f);
    }

    struct DuplicateCase {
        const char* name;
        bool sameLatitude;
        bool sameLongitude;
        float altitude; // of the candidate after the first point
        std::size_t points;
    };

    class ScannerDuplicateTest : public ::testing::TestWithParam<DuplicateCase> { };

    TEST_P(ScannerDuplicateTest, DropsOnlyAPositionEqualInBothCoordinates)
    {
        const DuplicateCase& c = GetParam();
        const Fix stored { 101, 35.5f, 139.5f, 200.0f };
        Fix candidate { 102, c.sameLatitude ? stored.latitude : 35.501f,
            c.sameLongitude ? stored.longitude : 139.501f, c.altitude };
        const std::vector<Fix> fixes { { 100, 35.4f, 139.4f, 50.0f }, stored, candidate,
            { 103, 35.6f, 139.6f, 900.0f } };

        const Profile profile
            = scanFixes(fixes, settingsFor(100, 103)); // limit 1: no averaging at 1 s
        ASSERT_EQ(profile.points.size(), c.points);
        const float first = storedAltitude(stored);
        const float second = storedAltitude(candidate);
        if (c.points == 1) {
            EXPECT_EQ(profile.minAltitude, first);
            EXPECT_EQ(profile.maxAltitude, first);
        } else {
            EXPECT_EQ(profile.points[1].Altitude, second);
            EXPECT_EQ(profile.minAltitude, std::min(first, second));
            EXPECT_EQ(profile.maxAltitude, std::max(first, second));
            EXPECT_GT(profile.points[1].Distance, 0.0f);
        }
    }

    INSTANTIATE_TEST_SUITE_P(Positions, ScannerDuplicateTest,
        ::testing::Values(DuplicateCase { "BothEqualHigher", true, true, 400.0f, 1 },
            DuplicateCase { "BothEqualLower", true, true, 10.0f, 1 },
            DuplicateCase { "LatitudeOnlyEqual", true, false, 400.0f, 2 },
            DuplicateCase { "LongitudeOnlyEqual", false, true, 10.0f, 2 },
            DuplicateCase { "NeitherEqual", false, false, 10.0f, 2 }),
        [](const auto& testCase) { return std::string(testCase.param.name); });

    TEST(ProfileScanner, DuplicateRuleComparesSmoothedPositions)
    {
        // The middles 101 and 102 differ, but both smooth to (35.5, 139): 106.5 / 3 either way.
        const std::vector<Fix> fixes { { 100, 35.25f, 139.0f, 10.0f },
            { 101, 35.5f, 139.0f, 100.0f }, { 102, 35.75f, 139.0f, 50.0f },
            { 103, 35.25f, 139.0f, 100.0f }, { 104, 36.0f, 139.0f, 10.0f } };
        const Profile profile = scanFixes(fixes, settingsFor(0, 200, 2)); // edMean 1
        EXPECT_EQ(middleTimes(profile), (std::vector<std::int64_t> { 101, 103 }));
        // The dropped candidate's altitude (about 250 / 3, against 160 / 3 for the two kept) must
        // not have reached the extremes.
        ASSERT_EQ(profile.points.size(), 2u);
        EXPECT_EQ(
            profile.maxAltitude, std::max(profile.points[0].Altitude, profile.points[1].Altitude));
    }

    TEST(ProfileScanner, ThreeFixesGiveOnePointAtDistanceZero)
    {
        const auto fixes = fixesAt({ 10, 20, 30, 40, 50 });
        const Profile profile = scanFixes(fixes, settingsFor(20, 40));
        ASSERT_EQ(profile.points.size(), 1u);
        EXPECT_EQ(profile.points[0].Distance, 0.0f);
        EXPECT_EQ(profile.points[0].Altitude, storedAltitude(fixes[2]));
        EXPECT_EQ(profile.minAltitude, profile.points[0].Altitude);
        EXPECT_EQ(profile.maxAltitude, profile.points[0].Altitude);
    }

    TEST(ProfileScanner, SixFixesGiveFourPointsAndTheEndsAreNeverMiddles)
    {
        const auto fixes = fixesAt({ 1, 2, 3, 4, 5, 6 });
        const Profile profile = scanFixes(fixes, settingsFor(1, 6));
        EXPECT_EQ(middleTimes(profile), (std::vector<std::int64_t> { 2, 3, 4, 5 }));
    }

    TEST(ProfileScanner, BytesOfAPartialRecordAreIgnored)
    {
        const auto fixes = fixesAt({ 1, 2, 3, 4 });
        QByteArray bytes = trlBytes(fixes, TRL20_RECORD_SIZE);
        // The start of a fifth record, inside the window if it were read.
        bytes += test::trlRecord({ 5, 36.0f, 140.0f, 1.0f }, TRL20_RECORD_SIZE).left(15);
        ProfileScanner scanner(TRL20_RECORD_SIZE, settingsFor(0, 100));
        EXPECT_TRUE(scanner.feed(bytesOf(bytes)));
        EXPECT_EQ(scanner.recordsSeen(), 4);
        EXPECT_EQ(middleTimes(scanner.profile()), (std::vector<std::int64_t> { 2, 3 }));
    }

    struct TimeCase {
        std::uint32_t middleTime;
        std::int32_t zoneOffsetSeconds;
        double serial;
    };

    class ScannerTimeTest : public ::testing::TestWithParam<TimeCase> { };

    TEST_P(ScannerTimeTest, StoresTheMiddleFixInLocalTime)
    {
        const TimeCase& c = GetParam();
        // Neighbours six hours away so that each of the three times is a distinct serial.
        const std::vector<Fix> fixes { { c.middleTime - 21600, 35.0f, 139.0f, 1.0f },
            { c.middleTime, 35.1f, 139.0f, 2.0f }, { c.middleTime + 21600, 35.2f, 139.0f, 3.0f } };
        const Profile profile
            = scanFixes(fixes, settingsFor(0, 0xFFFFFFFFu, 1, c.zoneOffsetSeconds));
        ASSERT_EQ(profile.points.size(), 1u);
        EXPECT_EQ(profile.points[0].Time, c.serial);
    }

    // Day 18000 after 1970 is serial 43569.
    INSTANTIATE_TEST_SUITE_P(Zones, ScannerTimeTest,
        ::testing::Values(TimeCase { 18000u * 86400u + 21600u, 0, 43569.25 },
            TimeCase { 18000u * 86400u + 21600u, 21600, 43569.5 },
            TimeCase { 18000u * 86400u + 21600u, -43200, 43568.75 },
            // The unsigned time and the offset are added without overflow.
            TimeCase { 4294967295u - 21600u, 46800,
                static_cast<double>(
                    (4294967295.0L - 21600.0L + 46800.0L) / 86400.0L + 25569.0L) }));

    long double haversineMetres(
        long double lat1, long double lon1, long double lat2, long double lon2)
    {
        const long double rad = 3.141592653589793238462643383279502884L / 180.0L;
        const long double dLat = (lat2 - lat1) * rad;
        const long double dLon = (lon2 - lon1) * rad;
        const long double h = sinl(dLat / 2) * sinl(dLat / 2)
            + cosl(lat1 * rad) * cosl(lat2 * rad) * sinl(dLon / 2) * sinl(dLon / 2);
        return 2.0L * 6367445.0L * asinl(sqrtl(h));
    }

    struct LegCase {
        const char* name;
        float lat1, lon1, lat2, lon2;
        double roughMetres; // the leg's length to a tenth of a metre, as a sanity check
    };

    class ScannerDistanceTest : public ::testing::TestWithParam<LegCase> { };

    TEST_P(ScannerDistanceTest, OneLegMatchesTheHaversineWithinAMillimetre)
    {
        const LegCase& c = GetParam();
        const std::vector<Fix> fixes { { 1, 10.0f, 10.0f, 1.0f }, { 2, c.lat1, c.lon1, 2.0f },
            { 3, c.lat2, c.lon2, 3.0f }, { 4, -10.0f, -10.0f, 4.0f } };
        const Profile profile = scanFixes(fixes, settingsFor(0, 10));
        ASSERT_EQ(profile.points.size(), 2u);
        EXPECT_EQ(profile.points[0].Distance, 0.0f);
        const long double expected = haversineMetres(c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_NEAR(profile.points[1].Distance, static_cast<double>(expected), 0.001);
        EXPECT_NEAR(profile.points[1].Distance, c.roughMetres, 0.1);
    }

    INSTANTIATE_TEST_SUITE_P(Legs, ScannerDistanceTest,
        ::testing::Values(LegCase { "ThousandthDegreeNorth", 0.0f, 0.0f, 0.001f, 0.0f, 111.1 },
            LegCase { "ThousandthDegreeEastOnTheEquator", 0.0f, 0.0f, 0.0f, 0.001f, 111.1 },
            LegCase { "ThousandthDegreeEastAt60North", 60.0f, 5.0f, 60.0f, 5.001f, 55.6 },
            LegCase { "DiagonalInTokyo", 35.681236f, 139.767125f, 35.658581f, 139.745433f, 3189.2 },
            LegCase { "AcrossTheDateLine", -16.5f, 179.99f, -16.49f, -179.99f, 2402.5 },
            LegCase { "FiveHundredthsSouthward", 47.3f, 8.5f, 47.25f, 8.5f, 5556.6 }),
        [](const auto& testCase) { return std::string(testCase.param.name); });

    TEST(ProfileScanner, NearlyIdenticalPositionsGiveDistanceZeroNotNaN)
    {
        // One float step apart in longitude: rounding carries the cosine of the angle past 1.
        const float latitude = 31.5534286f;
        const float longitude1 = 0.00314331055f;
        const float longitude2 = std::nextafter(longitude1, 1.0f);
        ASSERT_GT(test::referenceCosine(latitude, longitude1, latitude, longitude2), 1.0L);

        const std::vector<Fix> fixes { { 1, latitude, longitude1, 1.0f },
            { 2, latitude, longitude1, 2.0f }, { 3, latitude, longitude2, 3.0f },
            { 4, 31.6f, 0.1f, 4.0f }, { 5, 31.7f, 0.2f, 5.0f } };
        const Profile profile = scanFixes(fixes, settingsFor(0, 10));
        ASSERT_EQ(profile.points.size(), 3u);
        EXPECT_EQ(profile.points[1].Distance, 0.0f);
        EXPECT_TRUE(std::isfinite(profile.points[2].Distance));
        EXPECT_GT(profile.points[2].Distance, 1000.0f);
    }

    // A realistic walk: mostly 1-3 s apart, some longer pauses, standing still now and then
    // (repeated positions, so the duplicate rule drops points), the altitude drifting.
    std::vector<Fix> randomTrack(std::size_t count, unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> gap(1, 3);
        std::uniform_int_distribution<int> event(0, 99);
        std::normal_distribution<float> step(0.0f, 0.00004f);
        std::normal_distribution<float> climb(0.0f, 0.4f);
        std::vector<Fix> fixes;
        Fix fix { 1470000000u, 35.6581f, 139.7454f, 40.0f };
        for (std::size_t k = 0; k < count; ++k) {
            const int e = event(rng);
            fix.time += static_cast<std::uint32_t>(e < 3 ? 7 + e : gap(rng));
            if (e >= 10) { // else standing still
                fix.latitude += step(rng);
                fix.longitude += step(rng);
            }
            fix.altitude += climb(rng);
            fixes.push_back(fix);
        }
        return fixes;
    }

    void expectSameProfile(const Profile& actual, const test::ReferenceProfile& expected)
    {
        ASSERT_EQ(actual.points.size(), expected.points.size());
        for (std::size_t k = 0; k < actual.points.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(actual.points[k].Distance),
                std::bit_cast<std::uint32_t>(expected.points[k].Distance));
            ASSERT_EQ(std::bit_cast<std::uint32_t>(actual.points[k].Altitude),
                std::bit_cast<std::uint32_t>(expected.points[k].Altitude));
            ASSERT_EQ(std::bit_cast<std::uint64_t>(actual.points[k].Time),
                std::bit_cast<std::uint64_t>(expected.points[k].Time));
        }
        EXPECT_EQ(actual.minAltitude, expected.minAltitude);
        EXPECT_EQ(actual.maxAltitude, expected.maxAltitude);
    }

    class ScannerReferenceTest : public ::testing::TestWithParam<int> { };

    TEST_P(ScannerReferenceTest, RandomTrackMatchesThePlainFormulaBitForBit)
    {
        const int recordSize = GetParam();
        const auto fixes = randomTrack(20000, 20160828);
        const ProfileSettings settings = settingsFor(0, 0xFFFFFFFFu, 6, 32400);
        const test::ReferenceProfile expected = test::referenceProfile(fixes, settings);
        // The walk must exercise the duplicate rule, or this compares less than it claims.
        ASSERT_LT(expected.points.size() + 100, fixes.size() - 2);

        const QByteArray bytes = trlBytes(fixes, recordSize);
        ProfileScanner whole(recordSize, settings);
        EXPECT_TRUE(whole.feed(bytesOf(bytes)));
        expectSameProfile(whole.profile(), expected);

        // Fed a few records at a time, the slots and the last position carry over between calls.
        ProfileScanner pieces(recordSize, settings);
        const std::span<const unsigned char> all = bytesOf(bytes);
        const std::size_t piece = static_cast<std::size_t>(7 * recordSize);
        for (std::size_t offset = 0; offset < all.size(); offset += piece)
            EXPECT_TRUE(pieces.feed(all.subspan(offset, std::min(piece, all.size() - offset))));
        expectSameProfile(pieces.profile(), expected);
    }

    INSTANTIATE_TEST_SUITE_P(
        RecordSizes, ScannerReferenceTest, ::testing::Values(TRL16_RECORD_SIZE, TRL20_RECORD_SIZE));

} // namespace
} // namespace ridgel
