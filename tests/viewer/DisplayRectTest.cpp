// Where an image control draws its picture: the scaling, truncation and centring rules.
#include "viewer/DisplayRect.h"

#include "GeometryPrinters.h"

#include <climits>
#include <gtest/gtest.h>
#include <ostream>

namespace ridgel {
namespace {

    constexpr DisplaySwitches fit { .centre = true, .proportional = true, .stretch = false };
    constexpr DisplaySwitches enlarged { .centre = true, .proportional = true, .stretch = true };
    constexpr DisplaySwitches actualSize {
        .centre = true, .proportional = false, .stretch = false
    };
    constexpr DisplaySwitches stretched { .centre = true, .proportional = false, .stretch = true };
    constexpr DisplaySwitches fitTopLeft {
        .centre = false, .proportional = true, .stretch = false
    };

    struct RectCase {
        const char* name;
        QSize picture;
        QSize control;
        DisplaySwitches switches;
        QRect expected;
    };

    std::ostream& operator<<(std::ostream& out, const RectCase& c) { return out << c.name; }

    const RectCase rectCases[] = {
        // A wide chart on a full-HD screen, and the same chart at actual size in a control
        // widened to the chart.
        { "WideChartFit", { 2088, 300 }, { 1920, 1080 }, fit, { 0, 402, 1920, 275 } },
        { "WideChartActualSize", { 2088, 300 }, { 2088, 1080 }, actualSize, { 0, 390, 2088, 300 } },
        // A small picture keeps its size in fit mode and fills the width when enlarged.
        { "SmallFit", { 500, 200 }, { 1920, 1080 }, fit, { 710, 440, 500, 200 } },
        { "SmallEnlarged", { 500, 200 }, { 1920, 1080 }, enlarged, { 0, 156, 1920, 768 } },
        { "ExactFit", { 1920, 1080 }, { 1920, 1080 }, fit, { 0, 0, 1920, 1080 } },
        { "ExactEnlarged", { 1920, 1080 }, { 1920, 1080 }, enlarged, { 0, 0, 1920, 1080 } },
        // Wide picture whose scaled height would overflow: the height limits instead.
        { "WideLimitedByHeight", { 3000, 2000 }, { 1920, 1080 }, fit, { 150, 0, 1620, 1080 } },
        // Only taller than the control: still shrunk, by the tall branch.
        { "TallFit", { 500, 2000 }, { 1920, 1080 }, fit, { 825, 0, 270, 1080 } },
        // Tall picture whose scaled width would overflow: the width limits instead.
        { "TallLimitedByWidth", { 1000, 1200 }, { 800, 1080 }, fit, { 0, 60, 800, 959 } },
        { "TallWiderThanControlOnly", { 1200, 1300 }, { 1000, 2000 }, fit, { 0, 458, 1000, 1083 } },
        // A square picture goes through the tall branch, in both control shapes.
        { "SquareInWideControl", { 500, 500 }, { 1920, 1080 }, enlarged, { 420, 0, 1080, 1080 } },
        { "SquareInTallControl", { 500, 500 }, { 1080, 1920 }, enlarged, { 0, 420, 1080, 1080 } },
        // The ratio is a double and the arithmetic long double; either other choice moves
        // these by a pixel (double arithmetic: 576, 360, 162, 500; long double ratio: 799).
        { "RoundedRatioWide", { 10, 3 }, { 1920, 1080 }, enlarged, { 0, 252, 1920, 575 } },
        { "RatioStoredAsDouble", { 12, 5 }, { 1920, 1080 }, enlarged, { 0, 140, 1920, 800 } },
        { "RoundedRatioTall", { 1, 3 }, { 1920, 1080 }, enlarged, { 780, 0, 359, 1080 } },
        { "RoundedRatioTallFit", { 300, 2000 }, { 1920, 1080 }, fit, { 879, 0, 161, 1080 } },
        { "RoundedRatioTallLimitedByWidth", { 2, 5 }, { 200, 1000 }, enlarged,
            { 0, 250, 200, 499 } },
        { "RoundedRatioWideLimitedByHeight", { 6, 5 }, { 1000, 200 }, enlarged,
            { 380, 0, 239, 200 } },
        // Proportional off: stretch fills the control, otherwise the own size even when larger.
        { "StretchedIgnoresRatio", { 500, 200 }, { 1920, 1080 }, stretched, { 0, 0, 1920, 1080 } },
        { "ActualSizeLargerThanControl", { 2089, 1081 }, { 1920, 1080 }, actualSize,
            { -84, 0, 2089, 1081 } },
        { "NotCentred", { 2088, 300 }, { 1920, 1080 }, fitTopLeft, { 0, 0, 1920, 275 } },
        // Degenerate sizes: nothing divides by zero, a negative size is an empty one.
        { "EmptyPictureFit", { 0, 0 }, { 1920, 1080 }, fit, { 960, 540, 0, 0 } },
        { "EmptyPictureEnlarged", { 0, 0 }, { 1920, 1080 }, enlarged, { 960, 540, 0, 0 } },
        { "ZeroWidthTallPicture", { 0, 300 }, { 100, 100 }, fit, { 50, -100, 0, 300 } },
        { "ZeroHeightPictureEnlarged", { 40, 0 }, { 100, 100 }, enlarged, { 30, 50, 40, 0 } },
        { "EmptyControl", { 500, 200 }, { 0, 0 }, fit, { 0, 0, 0, 0 } },
        { "EmptyControlStretched", { 500, 200 }, { 0, 0 }, stretched, { 0, 0, 0, 0 } },
        { "NegativeControl", { 500, 200 }, { -10, -10 }, fit, { 0, 0, 0, 0 } },
        { "NegativePicture", { -5, -5 }, { 100, 100 }, enlarged, { 50, 50, 0, 0 } },
        { "HugeAspectRatio", { INT_MAX, 1 }, { 1920, 1080 }, fit, { 0, 540, 1920, 0 } },
        { "HugeTallAspectRatio", { 1, INT_MAX }, { 1920, 1080 }, enlarged, { 960, 0, 0, 1080 } },
    };

    class DrawnRectTest : public ::testing::TestWithParam<RectCase> { };

    TEST_P(DrawnRectTest, PlacesThePicture)
    {
        const RectCase& c = GetParam();
        EXPECT_EQ(drawnRect(c.picture, c.control, c.switches), c.expected);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, DrawnRectTest, ::testing::ValuesIn(rectCases),
        [](const ::testing::TestParamInfo<RectCase>& param) {
            return std::string(param.param.name);
        });

} // namespace
} // namespace ridgel
