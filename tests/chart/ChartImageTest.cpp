// The chart painted into a real image: size, colours, line ends, dotted rows and labels.
#include "chart/ChartImage.h"

#include "ChartFixture.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ridgel {
namespace {

using test::chartProfile;

// Colours are compared for exact equality with QImage::pixel; FILL has the same components as the
// 0xC0DCC0 brush the draw test expects for the profile.
const QRgb BLACK = qRgb(0, 0, 0);
const QRgb WHITE = qRgb(255, 255, 255);
const QRgb FILL = qRgb(192, 220, 192);

// Base 100, 500 pixels of plot; a peak of 500 m at x = 536 between slopes from (36, 400) and
// down to (1036, 400).
QImage mountainImage()
{
    // When layoutChart refuses, the EXPECT records the failure and a null QImage comes back, so
    // each test still has an image to inspect.
    const std::optional<ChartLayout> layout = layoutChart(
        chartProfile({ { 0, 200 }, { 500, 500 }, { 1000, 200 } }, 200, 500).input());
    EXPECT_TRUE(layout.has_value());
    return layout ? renderChart(*layout) : QImage();
}

// QRect's right() and bottom() are inclusive, hence the <= loops: QRect(2, 92, 30, 8) covers x
// 2..31 and y 92..99. Only exact BLACK counts, so fill and white pixels are ignored.
int blackPixelsIn(const QImage& image, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == BLACK;
    }
    return count;
}

TEST(ChartImageTest, IsAWhite32BitImageOfTheChartSize)
{
    const QImage image = mountainImage();
    // 1040 is the chart width (1000 m plus 40 pixels of margins) and 510 is the 500-pixel plot
    // plus the 10-pixel bottom margin.
    EXPECT_EQ(image.size(), QSize(1040, 510));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    // Between grid rows and columns, above the profile.
    EXPECT_EQ(image.pixel(900, 50), WHITE);
    EXPECT_EQ(image.pixel(700, 150), WHITE);
    EXPECT_EQ(image.pixel(1039, 509), WHITE);
}

TEST(ChartImageTest, ProfileIsFilledAndCoversTheGridInside)
{
    const QImage image = mountainImage();
    // The polygon is filled after the grid is drawn, so the dotted 300 m row at y = 300 vanishes
    // under the fill inside the profile.
    EXPECT_EQ(image.pixel(536, 350), FILL);
    EXPECT_EQ(image.pixel(536, 300), FILL); // on the 300 m row
    EXPECT_EQ(image.pixel(1000, 450), FILL);
    // The outline: the base line and the left edge.
    EXPECT_EQ(image.pixel(536, 500), BLACK);
    EXPECT_EQ(image.pixel(36, 450), BLACK);
    // Below the base line the bottom margin is white again.
    EXPECT_EQ(image.pixel(536, 505), WHITE);
}

TEST(ChartImageTest, SolidRowRunsBlackFromX33ToTheRightEdge)
{
    const QImage image = mountainImage();
    // This is the labelled 500 m row from (33, 100) to (1040, 100). Its end point is excluded, but
    // it lies outside the 1040-pixel-wide image anyway, so every column up to 1039 is black.
    for (int x = 33; x < 1040; ++x)
        ASSERT_EQ(image.pixel(x, 100), BLACK) << "x = " << x;
    EXPECT_EQ(image.pixel(32, 100), WHITE);
}

TEST(ChartImageTest, SolidColumnRunsBlackFromTopToBottom)
{
    const QImage image = mountainImage();
    // The 0 km column runs from y = 0 to the excluded end at 510, so it covers every row of the
    // 510-pixel image. The left edge of the outline also lies on x = 36.
    for (int y = 0; y < 510; ++y)
        ASSERT_EQ(image.pixel(36, y), BLACK) << "y = " << y;
    EXPECT_EQ(image.pixel(35, 250), WHITE);
    EXPECT_EQ(image.pixel(37, 250), WHITE);
}

TEST(ChartImageTest, DottedRowAlternatesBlackAndWhiteFromItsStart)
{
    const QImage image = mountainImage();
    // The dotted row starts with a dot at x = 33, so odd x are black. The loop starts at 37 to
    // skip the solid 0 km column at x = 36, and it stops before the fill hides the row.
    EXPECT_EQ(image.pixel(32, 300), WHITE);
    EXPECT_EQ(image.pixel(33, 300), BLACK);
    EXPECT_EQ(image.pixel(34, 300), WHITE);
    // Up to where the left slope meets the 300 m row, near x = 202.
    for (int x = 37; x < 190; ++x)
        ASSERT_EQ(image.pixel(x, 300), x % 2 == 1 ? BLACK : WHITE) << "x = " << x;
}

TEST(ChartImageTest, DottedColumnAlternatesDownToTheProfile)
{
    const QImage image = mountainImage();
    // The 1 km column, above where the right slope meets it near y = 398.
    for (int y = 0; y < 395; ++y)
        ASSERT_EQ(image.pixel(1036, y), y % 2 == 0 ? BLACK : WHITE) << "y = " << y;
}

TEST(ChartImageTest, LabelsSitAboveTheirRowsAndTheBaseLine)
{
    const QImage image = mountainImage();
    // "500" above the 500 m row, "100" above the base line.
    EXPECT_GT(blackPixelsIn(image, QRect(2, 92, 30, 8)), 0);
    EXPECT_GT(blackPixelsIn(image, QRect(2, 490, 30, 10)), 0);
    // The 300 m row carries no label.
    EXPECT_EQ(blackPixelsIn(image, QRect(0, 285, 33, 15)), 0);
}

struct LineCase {
    std::string name;
    QPoint from;
    QPoint to;
    // The expected number of black pixels. The end point is never painted, so this is the length
    // in pixels along the longer axis.
    int pixels; // black pixels the line leaves
    PenStyle pen = PenStyle::Solid;
};

class CanvasLineTest : public testing::TestWithParam<LineCase> { };

TEST_P(CanvasLineTest, CoversItsStartAndStopsShortOfItsEnd)
{
    const LineCase& c = GetParam();
    // Each case gets a fresh 12 by 12 white image.
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The canvas lives in its own block, so it is gone before the pixels are read.
        QImageCanvas canvas(image);
        canvas.setPen(c.pen);
        canvas.moveTo({ c.from.x(), c.from.y() });
        canvas.lineTo({ c.to.x(), c.to.y() });
    }
    EXPECT_EQ(blackPixelsIn(image, image.rect()), c.pixels);
    // The start is only checked when something was drawn. "NoLength" draws nothing, and its start
    // and end are the same pixel.
    if (c.pixels > 0) {
        EXPECT_EQ(image.pixel(c.from), BLACK);
    }
    // The end pixel is always excluded, whichever direction the line runs.
    EXPECT_EQ(image.pixel(c.to), WHITE);
}

// Right: x 2..5 gives 4. Down: y 2..8 gives 7. Shallow: one pixel per x step from 0 to 7 gives 8.
// Steep: one per y step from 10 down to 2 gives 9. Diagonal gives 5.
INSTANTIATE_TEST_SUITE_P(Directions, CanvasLineTest,
    testing::Values(LineCase { "Right", { 2, 1 }, { 6, 1 }, 4 },
        LineCase { "Left", { 6, 1 }, { 2, 1 }, 4 }, LineCase { "Down", { 3, 2 }, { 3, 9 }, 7 },
        LineCase { "Up", { 3, 9 }, { 3, 2 }, 7 }, LineCase { "OnePixel", { 5, 5 }, { 6, 5 }, 1 },
        LineCase { "NoLength", { 5, 5 }, { 5, 5 }, 0 },
        LineCase { "Shallow", { 0, 0 }, { 8, 4 }, 8 }, LineCase { "Steep", { 9, 10 }, { 6, 1 }, 9 },
        LineCase { "Diagonal", { 1, 1 }, { 6, 6 }, 5 },
        // Dotted lines start with a dot, whichever way they run: 2, 4 / 6, 4 / 9, 7, 5, 3.
        LineCase { "RightDotted", { 2, 1 }, { 6, 1 }, 2, PenStyle::Dotted },
        LineCase { "LeftDotted", { 6, 1 }, { 2, 1 }, 2, PenStyle::Dotted },
        LineCase { "UpDotted", { 3, 9 }, { 3, 2 }, 4, PenStyle::Dotted }),
    test::CaseName());

TEST(ChartImageTest, NextLineStartsWhereThePreviousEnded)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QImageCanvas canvas(image);
        // lineTo moves the current point to its end, so the second line starts at (5, 1): 4 pixels
        // plus 5 pixels make 9.
        canvas.moveTo({ 1, 1 });
        canvas.lineTo({ 5, 1 });
        canvas.lineTo({ 5, 6 });
    }
    EXPECT_EQ(blackPixelsIn(image, image.rect()), 9);
    // (5, 1) is the excluded end of the first line, yet it is black because the second line starts
    // there.
    EXPECT_EQ(image.pixel(5, 1), BLACK);
    EXPECT_EQ(image.pixel(5, 6), WHITE);
}

TEST(ChartImageTest, GapsOfADottedLinePaintWhiteOverBlack)
{
    QImage image(12, 12, QImage::Format_RGB32);
    // A black background shows that the gaps are painted white, not skipped.
    image.fill(Qt::black);
    {
        QImageCanvas canvas(image);
        canvas.setPen(PenStyle::Dotted);
        canvas.moveTo({ 4, 0 });
        canvas.lineTo({ 4, 10 });
    }
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(image.pixel(4, y), y % 2 == 0 ? BLACK : WHITE) << "y = " << y;
    // y = 10 is the excluded end, so it keeps the background colour.
    EXPECT_EQ(image.pixel(4, 10), BLACK); // untouched
}

TEST(ChartImageTest, TextIsBlackOnAWhiteBackground)
{
    QImage image(60, 30, QImage::Format_RGB32);
    // A grey background tells untouched pixels apart from both the black glyphs and the white box
    // behind them.
    image.fill(QColor(128, 128, 128));
    {
        QImageCanvas canvas(image);
        canvas.textOut({ 5, 5 }, QStringLiteral("-500"));
    }
    int black = 0;
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            black += pixel == BLACK;
            white += pixel == WHITE;
            if (pixel != qRgb(128, 128, 128)) {
                // Only exact black or white is allowed, so the text carries no blended edge
                // colours.
                ASSERT_TRUE(pixel == BLACK || pixel == WHITE) << x << "," << y;
            }
            // Nothing above or left of the top-left corner.
            if (x < 5 || y < 5) {
                ASSERT_EQ(pixel, qRgb(128, 128, 128)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(black, 0);
    // The white background box covers more pixels than the glyphs do.
    EXPECT_GT(white, black);
}

TEST(ChartImageTest, PolygonIsFilledEvenOddAndOutlined)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QImageCanvas canvas(image);
        canvas.setBrushColor(PROFILE_FILL_RGB);
        const std::vector<PixelPoint> square = { { 2, 2 }, { 17, 2 }, { 17, 17 }, { 2, 17 } };
        canvas.polygon(square);
    }
    // The interior is filled, the edges x = 2 and y = 2 carry the black outline, and x = 1 lies
    // outside the square.
    EXPECT_EQ(image.pixel(9, 9), FILL);
    EXPECT_EQ(image.pixel(2, 9), BLACK);
    EXPECT_EQ(image.pixel(9, 2), BLACK);
    EXPECT_EQ(image.pixel(1, 9), WHITE);
}

TEST(ChartImageTest, SelfCrossingPolygonLeavesTheTwiceCoveredPartUnfilled)
{
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QImageCanvas canvas(image);
        canvas.setBrushColor(PROFILE_FILL_RGB);
        // Two overlapping squares traced as one outline: the overlap is inside twice.
        const std::vector<PixelPoint> outline = { { 2, 2 }, { 20, 2 }, { 20, 20 }, { 10, 20 },
            { 10, 10 }, { 27, 10 }, { 27, 27 }, { 10, 27 }, { 10, 20 }, { 2, 20 } };
        canvas.polygon(outline);
    }
    EXPECT_EQ(image.pixel(5, 5), FILL);
    EXPECT_EQ(image.pixel(24, 24), FILL);
    EXPECT_EQ(image.pixel(15, 15), WHITE);
}

struct EmptyLayoutCase {
    std::string name;
    int chartWidth;
    int plotHeight;
};

class EmptyChartTest : public testing::TestWithParam<EmptyLayoutCase> { };

TEST_P(EmptyChartTest, RendersNoImage)
{
    // Only the sizes vary; the scales and a three-vertex outline are set, so the sizes alone
    // decide that the image is null.
    ChartLayout layout;
    layout.chartWidth = GetParam().chartWidth;
    layout.plotHeight = GetParam().plotHeight;
    layout.pixelsPerKm = 1000;
    layout.pixelsPer100m = 100;
    layout.outline = { { 36, 0 }, { 36, 0 }, { 36, 0 } };
    EXPECT_TRUE(renderChart(layout).isNull());
}

// The sizes tested are non-positive ones and one pixel past either cap.
INSTANTIATE_TEST_SUITE_P(Sizes, EmptyChartTest,
    testing::Values(EmptyLayoutCase { "ZeroWidth", 0, 100 },
        EmptyLayoutCase { "NegativeWidth", -5, 100 }, EmptyLayoutCase { "ZeroHeight", 40, -10 },
        EmptyLayoutCase { "NegativeHeight", 40, -500 },
        EmptyLayoutCase { "TooWide", MAX_CHART_WIDTH + 1, 100 },
        EmptyLayoutCase { "TooHigh", 40, MAX_PLOT_HEIGHT + 1 }),
    test::CaseName());

TEST(ChartImageTest, CanvasOverANullImageDoesNothing)
{
    // Every call must be accepted over a null image and leave it null.
    QImage image;
    QImageCanvas canvas(image);
    canvas.setPen(PenStyle::Dotted);
    canvas.setBrushColor(PROFILE_FILL_RGB);
    canvas.moveTo({ 0, 0 });
    canvas.lineTo({ 10, 10 });
    canvas.textOut({ 0, 0 }, QStringLiteral("0"));
    const std::vector<PixelPoint> triangle = { { 0, 0 }, { 5, 0 }, { 0, 5 } };
    canvas.polygon(triangle);
    EXPECT_TRUE(image.isNull());
}

TEST(ChartImageTest, HugeMaximumRendersAClampedPeak)
{
    // The peak is clamped to the top edge and the plot is capped at 2048 pixels, giving a height
    // of 2048 + 10. The slope from (36, 2048) to (1036, 0) passes near y = 1917 at x = 100 and
    // near y = 74 at x = 1000, so the first probe is under it and the second is above it.
    const std::optional<ChartLayout> layout
        = layoutChart(chartProfile({ { 0, 0 }, { 1000, 1e38f } }, 0, 1e38f, 999).input());
    ASSERT_TRUE(layout.has_value());
    const QImage image = renderChart(*layout);
    EXPECT_EQ(image.size(), QSize(1040, 2058));
    EXPECT_EQ(image.pixel(1000, 2000), FILL);
    EXPECT_EQ(image.pixel(100, 50), WHITE);
}

TEST(ChartImageTest, VertexFarBelowTheBitmapStillFillsTheVisiblePart)
{
    const std::optional<ChartLayout> layout = layoutChart(
        chartProfile({ { 0, 0 }, { 500, -1e38f }, { 1000, 0 } }, 0, 100, 999).input());
    ASSERT_TRUE(layout.has_value());
    const QImage image = renderChart(*layout);
    ASSERT_FALSE(image.isNull());
    // The base line lies at y = 2048; the dip to x = 536 reaches far below the bitmap.
    EXPECT_EQ(image.pixel(530, 2050), FILL);
    EXPECT_EQ(image.pixel(530, 1000), WHITE);
}

} // namespace
} // namespace ridgel
