// The chart's drawing operations, checked on a recording canvas: grid, labels and profile.
#include "chart/ChartLayout.h"

#include "ChartFixture.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ridgel {
namespace {

using test::chartProfile;
using test::ChartProfile;
using test::Label;
using test::RecordingCanvas;
using test::Segment;

constexpr PenStyle S = PenStyle::Solid;
constexpr PenStyle D = PenStyle::Dotted;

ChartLayout layoutOf(const ChartProfile& profile)
{
    std::optional<ChartLayout> layout = layoutChart(profile.input());
    EXPECT_TRUE(layout.has_value());
    return layout.value_or(ChartLayout {});
}

TEST(ChartDrawTest, MountainExampleIsDrawnInOrder)
{
    const ChartLayout layout
        = layoutOf(chartProfile({ { 0, 200 }, { 500, 500 }, { 1000, 200 } }, 200, 500));
    RecordingCanvas canvas;
    drawChart(layout, canvas);

    using namespace test;
    const std::vector<CanvasOp> expected = {
        // 200, 300 and 400 m dotted, 500 m solid and labelled, 600 m dotted at the top edge
        penOp(D), moveOp(33, 400), lineOp(1040, 400),
        penOp(D), moveOp(33, 300), lineOp(1040, 300),
        penOp(D), moveOp(33, 200), lineOp(1040, 200),
        penOp(S), textOp(2, 92, "500"), moveOp(33, 100), lineOp(1040, 100),
        penOp(D), moveOp(33, 0), lineOp(1040, 0),
        // 0 and 1 km, down through the bottom margin
        penOp(S), moveOp(36, 0), lineOp(36, 510),
        penOp(D), moveOp(1036, 0), lineOp(1036, 510),
        textOp(2, 490, "100"),
        penOp(S), brushOp(0xC0DCC0),
        polygonOp({ { 36, 500 }, { 36, 400 }, { 536, 100 }, { 1036, 400 }, { 1036, 500 } }),
    };
    EXPECT_EQ(canvas.ops, expected);
}

struct GridRow {
    int y;
    PenStyle pen;
};

struct HorizontalGridCase {
    std::string name;
    ChartProfile profile;
    std::vector<GridRow> rows; // bottom to top
    std::vector<Label> labels; // grid labels bottom to top, then the base label
};

class HorizontalGridTest : public testing::TestWithParam<HorizontalGridCase> { };

TEST_P(HorizontalGridTest, StepsOf100mWithLabelsOnMultiplesOf500)
{
    const HorizontalGridCase& c = GetParam();
    const ChartLayout layout = layoutOf(c.profile);
    RecordingCanvas canvas;
    drawChart(layout, canvas);

    std::vector<Segment> expected;
    for (const GridRow& row : c.rows)
        expected.push_back({ { 33, row.y }, { layout.chartWidth, row.y }, row.pen });
    EXPECT_EQ(canvas.horizontalGrid(), expected);
    EXPECT_EQ(canvas.labels, c.labels);
}

INSTANTIATE_TEST_SUITE_P(Profiles, HorizontalGridTest,
    testing::Values(
        // Base -1200, 1400 pixels: 0 m and the negative multiples of 500 carry labels.
        HorizontalGridCase { "BelowSeaLevel",
            chartProfile({ { 0, -1234 }, { 100, 100 } }, -1234, 100),
            { { 1300, D }, { 1200, S }, { 1100, D }, { 1000, D }, { 900, D }, { 800, D },
                { 700, S }, { 600, D }, { 500, D }, { 400, D }, { 300, D }, { 200, S },
                { 100, D }, { 0, D } },
            { { { 2, 1192 }, "-1000" }, { { 2, 692 }, "-500" }, { { 2, 192 }, "0" },
                { { 2, 1390 }, "-1200" } } },
        // Base 1100, 200 pixels per 100 m.
        HorizontalGridCase { "ExaggeratedTwice",
            chartProfile({ { 0, 1234.5f }, { 300, 1600 } }, 1234.5f, 1600, 2),
            { { 900, D }, { 700, D }, { 500, D }, { 300, S }, { 100, D } },
            { { { 2, 292 }, "1500" }, { { 2, 1090 }, "1100" } } },
        // 170.666672 pixels per 100 m: each row floored from j x step, not stepped row to row.
        HorizontalGridCase { "FractionalStep",
            chartProfile({ { 0, 0 }, { 12000, 1000 } }, 0, 1000, 10),
            { { 1553, D }, { 1382, D }, { 1211, D }, { 1041, D }, { 870, S }, { 699, D },
                { 529, D }, { 358, D }, { 187, D }, { 17, S } },
            { { { 2, 862 }, "500" }, { { 2, 9 }, "1000" }, { { 2, 1713 }, "0" } } },
        // Rows above the largest int still get their altitude right.
        HorizontalGridCase { "NearTheIntLimit",
            chartProfile({ { 0, 2147483520.0f }, { 10, 2147483648.0f } }, 2147483520.0f,
                2147483648.0f),
            { { 248, S }, { 148, D }, { 48, D } },
            { { { 2, 240 }, "2147483500" }, { { 2, 338 }, "2147483400" } } },
        // No height per 100 m: no rows at all, the base still labelled.
        HorizontalGridCase { "ExaggerationZero",
            chartProfile({ { 0, 300 }, { 800, 900 } }, 300, 900, 0), {},
            { { { 2, 90 }, "200" } } },
        // Height 0: no rows.
        HorizontalGridCase { "ZeroPlotHeight",
            chartProfile({ { 0, -10 } }, -10, -10, 20), {}, { { { 2, -10 }, "0" } } }),
    test::CaseName());

struct VerticalGridCase {
    std::string name;
    float trackLengthM;
    int bottom; // the bitmap's height
    std::vector<GridRow> columns; // x and pen, left to right
};

class VerticalGridTest : public testing::TestWithParam<VerticalGridCase> { };

TEST_P(VerticalGridTest, OneLinePerKmSolidEveryFifth)
{
    const VerticalGridCase& c = GetParam();
    const ChartLayout layout = layoutOf(chartProfile({ { 0, 0 }, { c.trackLengthM, 0 } }, 0, 0));
    RecordingCanvas canvas;
    drawChart(layout, canvas);

    std::vector<Segment> expected;
    for (const GridRow& column : c.columns)
        expected.push_back({ { column.y, 0 }, { column.y, c.bottom }, column.pen });
    EXPECT_EQ(canvas.verticalGrid(), expected);
}

INSTANTIATE_TEST_SUITE_P(Tracks, VerticalGridTest,
    testing::Values(
        // 1020 pixels wide: the 1 km line at x = 1036 lies beyond the bitmap but is asked for.
        VerticalGridCase { "Short", 980, 110, { { 36, S }, { 1036, D } } },
        // Under a kilometre the 0 km line is the only one, and it must still be drawn.
        VerticalGridCase { "UnderOneKm", 500, 110, { { 36, S } } },
        VerticalGridCase { "NoLength", 0, 110, { { 36, S } } },
        // The right margin makes room for the 2 km line.
        VerticalGridCase { "MarginsCount", 1999, 110, { { 36, S }, { 1036, D }, { 2036, D } } },
        // 170.666672 pixels per km; the height is floor(100 / 5.859375) + 10.
        VerticalGridCase { "Scaled", 12000, 27,
            { { 36, S }, { 206, D }, { 377, D }, { 548, D }, { 718, D }, { 889, S }, { 1060, D },
                { 1230, D }, { 1401, D }, { 1572, D }, { 1742, S }, { 1913, D }, { 2084, D } } }),
    test::CaseName());

// Counts lines without keeping them: a hand-made layout may ask for billions.
class CountingCanvas final : public Canvas {
public:
    void setPen(PenStyle) override { }
    void setBrushColor(std::uint32_t) override { }
    void moveTo(PixelPoint p) override { m_from = p; }
    void lineTo(PixelPoint p) override
    {
        if (m_from.y == p.y)
            ++horizontal;
        else
            ++vertical;
    }
    void textOut(PixelPoint, const QString&) override { }
    void polygon(std::span<const PixelPoint>) override { }

    long long horizontal = 0;
    long long vertical = 0;

private:
    PixelPoint m_from;
};

TEST(ChartDrawTest, HandMadeLayoutAskingForEndlessGridIsCut)
{
    ChartLayout layout;
    layout.chartWidth = 100;
    layout.plotHeight = 100;
    layout.pixelsPer100m = 1e-9f;
    layout.pixelsPerKm = 1e-9f;
    CountingCanvas canvas;
    drawChart(layout, canvas);
    EXPECT_EQ(canvas.horizontal, MAX_GRID_LINES);
    EXPECT_EQ(canvas.vertical, MAX_GRID_LINES + 1);
}

} // namespace
} // namespace ridgel
