// The chart's geometry: sizes, scales and the outline, computed from a profile, no pixels.
#pragma once

#include "chart/Canvas.h"
#include "profile/ProfilePoint.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ridgel {

inline constexpr int CHART_MARGIN_LEFT = 36;
inline constexpr int MAX_PLOT_WIDTH = 2048;
inline constexpr int MAX_CHART_WIDTH = MAX_PLOT_WIDTH + 40;
inline constexpr int MAX_PLOT_HEIGHT = 2048;
inline constexpr std::uint32_t PROFILE_FILL_RGB = 0xC0DCC0; // RGB(192, 220, 192)

struct ChartInput {
    std::span<const ProfilePoint> points; // at least one
    float minAltitude = 0;
    float maxAltitude = 0;
    std::int16_t exaggeration = 1;
};

struct ChartLayout {
    int chartWidth = 0;
    float metresPerPixel = 1;
    int baseAltitude = 0;
    int plotHeight = 0; // the bitmap is plotHeight + 10 high
    float pixelsPerKm = 0;
    float pixelsPer100m = 0;
    std::int16_t exaggeration = 1;
    std::vector<PixelPoint> outline;
    int proposedExaggeration = 1; // already clamped to 1..999
    int chartHeight() const { return plotHeight + 10; }
};

// Empty when nothing sensible can be drawn (values that are not finite or absurdly large);
// the bitmap of a returned layout is never larger than 2088 x 2058.
std::optional<ChartLayout> layoutChart(const ChartInput& input);

// The grid, labels and profile, in drawing order.
void drawChart(const ChartLayout& layout, Canvas& canvas);

// "ログの値が異常なため作図できません。"
QString undrawableMessage();

} // namespace ridgel
