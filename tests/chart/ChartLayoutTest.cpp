// The chart geometry: sizes, scales, the base line, the outline and the proposed exaggeration.
#include "chart/ChartLayout.h"

#include "ChartFixture.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ridgel {
namespace {

using test::chartProfile;
using test::ChartProfile;

// Non-finite values used by the undrawable cases.
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// On failure the EXPECT records it and a default layout is returned, so the test's remaining
// checks still run and report.
ChartLayout layoutOf(const ChartProfile& profile)
{
    std::optional<ChartLayout> layout = layoutChart(profile.input());
    EXPECT_TRUE(layout.has_value());
    return layout.value_or(ChartLayout {});
}

// Turns a braced list into the outline's vector type, so that EXPECT_EQ can compare it and print
// both sides.
std::vector<PixelPoint> vertices(std::initializer_list<PixelPoint> points)
{
    return points;
}

TEST(ChartLayoutTest, MountainExampleHasItsSizesAndScales)
{
    // Width: 1000 m at one metre per pixel plus 40. Base: (200 - 50) truncated to hundreds gives
    // 100. Plot height: (500 - 100) + 100 = 500. The outline opens and closes on the base line at
    // y = 500, and each point sits at 500 - (altitude - 100).
    const ChartLayout layout
        = layoutOf(chartProfile({ { 0, 200 }, { 500, 500 }, { 1000, 200 } }, 200, 500));
    EXPECT_EQ(layout.chartWidth, 1040);
    EXPECT_EQ(layout.metresPerPixel, 1.0f);
    EXPECT_EQ(layout.baseAltitude, 100);
    EXPECT_EQ(layout.plotHeight, 500);
    EXPECT_EQ(layout.chartHeight(), 510);
    EXPECT_EQ(layout.pixelsPerKm, 1000.0f);
    EXPECT_EQ(layout.pixelsPer100m, 100.0f);
    EXPECT_EQ(layout.exaggeration, 1);
    EXPECT_EQ(layout.outline,
        vertices({ { 36, 500 }, { 36, 400 }, { 536, 100 }, { 1036, 400 }, { 1036, 500 } }));
    // (1000 / 2 - 100) / 400
    EXPECT_EQ(layout.proposedExaggeration, 1);
}

struct WidthCase {
    float trackLengthM;
    int chartWidth;
    float metresPerPixel;
};

class ChartWidthTest : public testing::TestWithParam<WidthCase> { };

TEST_P(ChartWidthTest, FollowsTheWholeMetresOfTheTrack)
{
    const WidthCase& c = GetParam();
    const ChartLayout layout = layoutOf(chartProfile({ { 0, 0 }, { c.trackLengthM, 0 } }, 0, 0));
    EXPECT_EQ(layout.chartWidth, c.chartWidth);
    EXPECT_EQ(layout.metresPerPixel, c.metresPerPixel);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ChartWidthTest,
    testing::Values(WidthCase { 0, 40, 1 }, WidthCase { 1000.7f, 1040, 1 },
        WidthCase { 2048, 2088, 1 },
        // Floor 2048: still one metre per pixel, the last 0.9 m share the last column.
        WidthCase { 2048.9f, 2088, 1 },
        // 2049.5 / 2048 = 4099 / 4096, exact as a float.
        WidthCase { 2049.5f, 2088, 1.000732421875f },
        WidthCase { 12000, 2088, 5.859375f }));

struct BaseCase {
    float minAltitude;
    int baseAltitude;
};

class BaseAltitudeTest : public testing::TestWithParam<BaseCase> { };

TEST_P(BaseAltitudeTest, LiesFiftyMetresBelowTruncatedToHundreds)
{
    const BaseCase& c = GetParam();
    const ChartLayout layout
        = layoutOf(chartProfile({ { 0, c.minAltitude } }, c.minAltitude, 2000));
    EXPECT_EQ(layout.baseAltitude, c.baseAltitude);
}

// Below sea level the division truncates toward zero, so the base rises above the floor.
INSTANTIATE_TEST_SUITE_P(Minimums, BaseAltitudeTest,
    testing::Values(BaseCase { 149.9f, 0 }, BaseCase { 150, 100 }, BaseCase { 1234.5f, 1100 },
        BaseCase { -10, 0 }, BaseCase { -120, -100 }, BaseCase { -150.5f, -200 },
        BaseCase { 0, 0 },
        // The extremes a signed 32-bit base still holds.
        BaseCase { 2147483520.0f, 2147483400 }, BaseCase { -2147483520.0f, -2147483500 }));

TEST(ChartLayoutTest, OnePointProfileIsThreeVerticesOnTheLeftEdge)
{
    // A zero-length track has width 40. The outline is the base vertex, the point at 150 - 50 =
    // 100, and the closing base vertex in the same column.
    const ChartLayout layout = layoutOf(chartProfile({ { 0, 250 } }, 250, 250));
    EXPECT_EQ(layout.chartWidth, 40);
    // Base 200, height 50 + 100.
    EXPECT_EQ(layout.plotHeight, 150);
    EXPECT_EQ(layout.outline, vertices({ { 36, 150 }, { 36, 100 }, { 36, 150 } }));
}

TEST(ChartLayoutTest, OnlyTheFirstPointOfAPixelColumnBecomesAVertex)
{
    // Base 0, height 260: y = 260 - altitude.
    const ChartLayout layout = layoutOf(chartProfile(
        { { 0, 110 }, { 0.3f, 120 }, { 0.9f, 130 }, { 1.0f, 140 }, { 1.5f, 150 }, { 2.2f, 160 } },
        110, 160));
    EXPECT_EQ(layout.chartWidth, 42);
    EXPECT_EQ(layout.outline,
        vertices({ { 36, 260 }, { 36, 150 }, { 37, 120 }, { 38, 100 }, { 38, 260 } }));
}

TEST(ChartLayoutTest, ReliefTallerThanTheCapIsCutAtTheTop)
{
    // (3000 - 0) + 100 pixels would be needed.
    const ChartLayout layout = layoutOf(chartProfile(
        { { 0, 0 }, { 500, 3000 }, { 750, 2000 }, { 1000, 2500 } }, 0, 3000));
    EXPECT_EQ(layout.plotHeight, 2048);
    EXPECT_EQ(layout.chartHeight(), 2058);
    EXPECT_EQ(layout.outline,
        vertices({ { 36, 2048 }, { 36, 2048 }, { 536, 0 }, { 786, 48 }, { 1036, 0 },
            { 1036, 2048 } }));
}

TEST(ChartLayoutTest, ProfileBelowItsRisenBaseGetsAZeroPlotHeight)
{
    // Base 0 lies above every altitude: (-10 - 0) x 20 + 100 = -100 pixels.
    const ChartLayout layout = layoutOf(chartProfile({ { 0, -10 }, { 5, -10 } }, -10, -10, 20));
    EXPECT_EQ(layout.baseAltitude, 0);
    EXPECT_EQ(layout.plotHeight, 0);
    EXPECT_EQ(layout.chartHeight(), 10);
    // The profile hangs below the bitmap's bottom line, 200 pixels down.
    EXPECT_EQ(layout.outline, vertices({ { 36, 0 }, { 36, 200 }, { 41, 200 }, { 41, 0 } }));
}

TEST(ChartLayoutTest, PixelColumnIsTakenFromTheFloatRoundedDistance)
{
    // The column is floor(distance / metres per pixel) computed in float: the quotient rounds up
    // to exactly 33, while the exact quotient, asserted below, stays under it.
    const float trackLengthM = 0x1.03ae2p+11f; // 2077.44 m: 1.01437... m per pixel
    const float distanceM = 0x1.0bcb9p+5f;     // 33.474 m, a hair short of 33 pixels
    const ChartLayout layout
        = layoutOf(chartProfile({ { 0, 0 }, { distanceM, 0 }, { trackLengthM, 0 } }, 0, 0));
    ASSERT_LT(distanceM / static_cast<long double>(layout.metresPerPixel), 33.0L);
    ASSERT_EQ(layout.outline.size(), 5u);
    EXPECT_EQ(layout.outline[2].x, 36 + 33);
    // The last point lies 2048 columns in, because the metres per pixel are the length divided by
    // 2048.
    EXPECT_EQ(layout.outline[3].x, 36 + 2048);
}

TEST(ChartLayoutTest, HeightIsFlooredInExtendedPrecisionAndTheVertexFromAFloat)
{
    // 3 x 1.66666663 = 4.99999988: a float would round it up to 5, extended precision keeps it.
    const float altitudeM = 0x1.aaaaaap+0f;
    const ChartLayout layout = layoutOf(chartProfile({ { 0, altitudeM } }, 0, altitudeM, 3));
    // The plot height and the vertex offsets are computed at different precisions, so a change to
    // either one moves the vertex or the height by one pixel.
    EXPECT_EQ(layout.plotHeight, 104);                     // floor(104.99999988)
    EXPECT_EQ(layout.outline[1], (PixelPoint { 36, 99 })); // 104 - floor(float 5.0)
}

TEST(ChartLayoutTest, ScalesAreRoundedToFloatFromTheMetresPerPixel)
{
    const ChartLayout three = layoutOf(chartProfile({ { 0, 0 }, { 2049.5f, 0 } }, 0, 100, 3));
    EXPECT_EQ(three.pixelsPerKm, 0x1.f3a252p+9f);   // 1000 x 4096 / 4099
    EXPECT_EQ(three.pixelsPer100m, 0x1.2bc7cap+8f); // 300 x 4096 / 4099
    const ChartLayout most = layoutOf(chartProfile({ { 0, 0 }, { 2049.5f, 0 } }, 0, 100, 999));
    EXPECT_EQ(most.pixelsPer100m, 0x1.85f2e2p+16f); // 99900 x 4096 / 4099
    const ChartLayout flat = layoutOf(chartProfile({ { 0, 0 }, { 2049.5f, 0 } }, 0, 100, 0));
    EXPECT_EQ(flat.pixelsPer100m, 0.0f);
}

TEST(ChartLayoutTest, ExaggerationZeroFlattensTheProfileOntoTheBaseLine)
{
    // With exaggeration 0 the plot height is only the 100-pixel headroom, and every vertex lands
    // on the base line at y = 100.
    const ChartLayout layout
        = layoutOf(chartProfile({ { 0, 300 }, { 400, 900 }, { 800, 300 } }, 300, 900, 0));
    EXPECT_EQ(layout.plotHeight, 100);
    EXPECT_EQ(layout.pixelsPer100m, 0.0f);
    EXPECT_EQ(layout.outline,
        vertices({ { 36, 100 }, { 36, 100 }, { 436, 100 }, { 836, 100 }, { 836, 100 } }));
}

struct ProposalCase {
    std::string name;
    float trackLengthM;
    float minAltitude;
    float maxAltitude;
    int proposed;
};

class ProposedExaggerationTest : public testing::TestWithParam<ProposalCase> { };

TEST_P(ProposedExaggerationTest, AimsAtHalfTheWidthWithinOneTo999)
{
    const ProposalCase& c = GetParam();
    // The input exaggeration is fixed at 5, and expected values such as 2, 1 and 999 show that the
    // proposal does not follow it. The result is floored and kept within 1 to 999.
    const ChartLayout layout
        = layoutOf(chartProfile({ { 0, c.minAltitude }, { c.trackLengthM, c.maxAltitude } },
            c.minAltitude, c.maxAltitude, 5));
    EXPECT_EQ(layout.proposedExaggeration, c.proposed);
}

INSTANTIATE_TEST_SUITE_P(Profiles, ProposedExaggerationTest,
    testing::Values(
        // (2000 / 2 - 100) / (500 - 100) = 2.25
        ProposalCase { "Floored", 2000, 200, 500, 2 },
        // (12000 / 2 - 100) / (1000 - 0) = 5.9, the metres per pixel taken in
        ProposalCase { "WideTrack", 12000, 0, 1000, 5 },
        // 900 / 0.9 = 1000
        ProposalCase { "ThousandClampedTo999", 2000, 0, 0.9f, 999 },
        // 900 / 0.5 = 1800, whose last three digits would read as 800
        ProposalCase { "LargeClampedTo999", 2000, 0, 0.5f, 999 },
        // 900 / 0.9009 = 999.0...
        ProposalCase { "Exactly999", 2000, 0, 0.9009f, 999 },
        // (0 / 2 - 100) / 400 is negative
        ProposalCase { "NegativeBecomesOne", 0, 200, 500, 1 },
        ProposalCase { "ZeroBecomesOne", 200, 200, 500, 1 },
        // Every altitude 0: the span to the base is zero
        ProposalCase { "ZeroSpan", 2000, 0, 0, 1 },
        // Base 0 above a maximum of -10: the formula's two negatives would propose 10
        ProposalCase { "NegativeSpan", 0, -10, -10, 1 }),
    test::CaseName());

struct GridLimitCase {
    std::string name;
    float trackLengthM;
    float maxAltitude;
    bool drawable;
};

class GridLimitTest : public testing::TestWithParam<GridLimitCase> { };

TEST_P(GridLimitTest, RefusesMoreThanTheGridLineLimit)
{
    const GridLimitCase& c = GetParam();
    const ChartProfile profile
        = chartProfile({ { 0, 0 }, { c.trackLengthM, 0 } }, 0, c.maxAltitude);
    EXPECT_EQ(layoutChart(profile.input()).has_value(), c.drawable);
}

INSTANTIATE_TEST_SUITE_P(Extremes, GridLimitTest,
    testing::Values(
        // 97,875 vertical lines
        GridLimitCase { "Track96000Km", 9.6e7f, 0, true },
        // 101,953 vertical lines
        GridLimitCase { "Track100000Km", 1.0e8f, 0, false },
        // 20,000 km of track at 9765.6 m per pixel: 89,941 horizontal lines
        GridLimitCase { "Relief9000Km", 2.0e7f, 9.0e6f, true },
        // capped at 2048 pixels: 200,000 horizontal lines
        GridLimitCase { "Relief100000Km", 2.0e7f, 1.0e8f, false }),
    test::CaseName());

TEST(ChartLayoutTest, UndrawableMessageIsTheFixedText)
{
    // The message is compared as exact text.
    EXPECT_EQ(undrawableMessage(), QStringLiteral("ログの値が異常なため作図できません。"));
}

struct GarbageCase {
    std::string name;
    ChartProfile profile;
};

class UndrawableProfileTest : public testing::TestWithParam<GarbageCase> { };

TEST_P(UndrawableProfileTest, GivesNoLayout)
{
    // Each of these cases gives no layout at all: no points, a non-finite value anywhere, a base
    // outside the int range, a huge distance or a negative track length.
    EXPECT_FALSE(layoutChart(GetParam().profile.input()).has_value());
}

INSTANTIATE_TEST_SUITE_P(Garbage, UndrawableProfileTest,
    testing::Values(GarbageCase { "NoPoints", chartProfile({}, 0, 0) },
        GarbageCase { "NaNAltitudeInTheMiddle",
            chartProfile({ { 0, 100 }, { 10, NaN }, { 20, 100 } }, 100, 100) },
        GarbageCase { "InfiniteAltitude", chartProfile({ { 0, 100 }, { 10, -Inf } }, 100, 100) },
        GarbageCase {
            "InfiniteLastDistance", chartProfile({ { 0, 100 }, { Inf, 100 } }, 100, 100) },
        GarbageCase { "NaNDistanceInTheMiddle",
            chartProfile({ { 0, 100 }, { NaN, 100 }, { 20, 100 } }, 100, 100) },
        GarbageCase { "NaNMinimum", chartProfile({ { 0, 100 } }, NaN, 100) },
        GarbageCase { "InfiniteMaximum", chartProfile({ { 0, 100 } }, 100, Inf) },
        GarbageCase { "MinimumBeyondTheIntRange", chartProfile({ { 0, 1e38f } }, 1e38f, 1e38f) },
        GarbageCase { "MinimumBelowTheIntRange", chartProfile({ { 0, 0 } }, -1e38f, 0) },
        GarbageCase { "MinimumJustBeyondTheIntRange",
            chartProfile({ { 0, 0 } }, 2147483648.0f + 256, 2147483648.0f + 256) },
        GarbageCase {
            "MinimumJustBelowTheIntRange", chartProfile({ { 0, 0 } }, -2147483648.0f, 0) },
        GarbageCase { "HugeDistance", chartProfile({ { 0, 0 }, { 3e38f, 0 } }, 0, 0) },
        GarbageCase { "NegativeTrackLength", chartProfile({ { 0, 0 }, { -5, 0 } }, 0, 0) }),
    test::CaseName());

struct BoundedCase {
    std::string name;
    ChartProfile profile;
};

class BoundedGarbageTest : public testing::TestWithParam<BoundedCase> { };

TEST_P(BoundedGarbageTest, StaysWithinTheBitmapAndCoordinateLimits)
{
    const std::optional<ChartLayout> layout = layoutChart(GetParam().profile.input());
    ASSERT_TRUE(layout.has_value());
    EXPECT_GE(layout->chartWidth, 40);
    EXPECT_LE(layout->chartWidth, MAX_CHART_WIDTH);
    EXPECT_GE(layout->chartHeight(), 10);
    EXPECT_LE(layout->chartHeight(), MAX_PLOT_HEIGHT + 10);
    EXPECT_GE(layout->proposedExaggeration, 1);
    EXPECT_LE(layout->proposedExaggeration, 999);
    for (const PixelPoint& p : layout->outline) {
        EXPECT_LE(std::abs(p.x), OUTLINE_COORD_LIMIT);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, OUTLINE_COORD_LIMIT);
    }
    // The grid loops end too.
    test::RecordingCanvas canvas;
    drawChart(*layout, canvas);
    // The bound matches the hand-made layout test in the draw tests: MAX_GRID_LINES rows and
    // MAX_GRID_LINES + 1 columns.
    EXPECT_LE(canvas.segments.size(), 2 * static_cast<std::size_t>(MAX_GRID_LINES) + 1);
}

INSTANTIATE_TEST_SUITE_P(Garbage, BoundedGarbageTest,
    testing::Values(
        // x 999 overflows the float: the peak is clamped to the top edge
        BoundedCase { "HugeMaximum", chartProfile({ { 0, 0 }, { 1000, 1e38f } }, 0, 1e38f, 999) },
        // A point far below its own minimum would hang 1e38 pixels down
        BoundedCase { "PointFarBelowTheMinimum",
            chartProfile({ { 0, 0 }, { 500, -1e38f }, { 1000, 0 } }, 0, 100, 999) },
        // Distances out of order: one point lies 3e38 m out
        BoundedCase { "PointFarBeyondTheEnd",
            chartProfile({ { 0, 0 }, { 3e38f, 50 }, { -3e38f, 50 }, { 1000, 0 } }, 0, 100) },
        BoundedCase { "Track10000Km", chartProfile({ { 0, 0 }, { 1e7f, 2000 } }, 0, 2000) },
        BoundedCase { "MaximumBelowMinimum", chartProfile({ { 0, 500 } }, 500, -1e30f, 999) },
        BoundedCase { "NegativeExaggeration",
            chartProfile({ { 0, 100 }, { 100, 900 } }, 100, 900, -999) }),
    test::CaseName());

TEST(ChartLayoutTest, HugeMaximumClampsThePeakToTheTopEdge)
{
    const ChartLayout layout
        = layoutOf(chartProfile({ { 0, 0 }, { 1000, 1e38f } }, 0, 1e38f, 999));
    EXPECT_EQ(layout.plotHeight, 2048);
    EXPECT_EQ(layout.outline,
        vertices({ { 36, 2048 }, { 36, 2048 }, { 1036, 0 }, { 1036, 2048 } }));
}

TEST(ChartLayoutTest, PointFarBelowTheMinimumIsClampedDownwards)
{
    const ChartLayout layout
        = layoutOf(chartProfile({ { 0, 0 }, { 500, -1e38f }, { 1000, 0 } }, 0, 100, 999));
    ASSERT_EQ(layout.outline.size(), 5u);
    // The dip is clamped to OUTLINE_COORD_LIMIT instead of lying 1e38 pixels down.
    EXPECT_EQ(layout.outline[2], (PixelPoint { 536, OUTLINE_COORD_LIMIT }));
}

// Reading the chart back: a chart x gives a distance, a distance gives the outline's column.
TEST(ChartLayoutTest, ChartXAndDistanceMapOntoTheOutlinesColumns)
{
    // 5,000.1 m over 2048 pixels: about 2.44 m per pixel, a point every 0.7 m.
    ChartProfile profile;
    // 7144 points, the last at 0.7 × 7143 ≈ 5000.1 m, so the width is 2048 + 40 and the metres per
    // pixel are 5000.1 / 2048.
    for (int i = 0; i <= 7143; ++i)
        profile.points.push_back({ 0.7f * static_cast<float>(i), 300, 0 });
    profile.minAltitude = 300;
    profile.maxAltitude = 300;
    const ChartLayout layout = layoutOf(profile);
    ASSERT_EQ(layout.chartWidth, 2088);
    ASSERT_NEAR(layout.metresPerPixel, 2.4415, 1e-3);

    // distanceAtChartX gives (x - 36) × metres per pixel, so x = 36 is the start and smaller x
    // give negative distances.
    EXPECT_EQ(distanceAtChartX(layout, 36), 0);
    EXPECT_DOUBLE_EQ(distanceAtChartX(layout, 36 + 1024), 1024.0 * layout.metresPerPixel);
    EXPECT_LT(distanceAtChartX(layout, 0), 0); // the labels' margin lies before the start

    // Every outline vertex sits in the column of the first point that the outline put there,
    // and each point lies within the distances of its column.
    std::size_t vertex = 1;
    // Walks the points in order. The outline keeps only the first point of each column, so the
    // next vertex is met exactly at its column. Index 0 and the last index are the base-line
    // vertices and are skipped.
    for (const ProfilePoint& point : profile.points) {
        const int column = chartColumnOfDistance(layout, point.Distance);
        EXPECT_GE(point.Distance, distanceAtChartX(layout, column) - 1e-3) << point.Distance;
        EXPECT_LT(point.Distance, distanceAtChartX(layout, column + 1) + 1e-3) << point.Distance;
        if (vertex < layout.outline.size() - 1 && layout.outline[vertex].x == column)
            ++vertex;
    }
    // All vertices between the two on the base line were met, in order.
    EXPECT_EQ(vertex, layout.outline.size() - 1);
    // The last point shares its column with the last profile vertex, the one just before the
    // closing base vertex.
    EXPECT_EQ(chartColumnOfDistance(layout, profile.points.back().Distance),
        layout.outline[layout.outline.size() - 2].x);
}

} // namespace
} // namespace ridgel
