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
inline constexpr int MIN_PROPOSED_EXAGGERATION = 1;
inline constexpr int MAX_PROPOSED_EXAGGERATION = 999; // the exaggeration field holds three digits
// A profile needing more grid lines than this in either direction is garbage (a track of
// ~98,000 km or a relief of ~10,000 km); refusing it keeps the grid loops short.
inline constexpr long long MAX_GRID_LINES = 100000;
// Outline vertices are clamped to +-this many pixels: far outside any bitmap, yet a huge or
// garbage altitude can never overflow an int or hand the rasteriser absurd coordinates.
inline constexpr int OUTLINE_COORD_LIMIT = 1000000;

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

// Empty when nothing sensible can be drawn: no points, a value that is not finite, a negative
// track length, a BaseAltitude outside the int range, or more than MAX_GRID_LINES grid lines
// in either direction. The bitmap of a returned layout is never larger than 2088 x 2058.
std::optional<ChartLayout> layoutChart(const ChartInput& input);

// The distance in metres at a horizontal chart coordinate x (pixels from the bitmap's left
// edge, fractions allowed): the inverse of the scale the outline uses, so pixel column X
// covers the distances whose points the outline puts into column X. Not clamped to the track.
double distanceAtChartX(const ChartLayout& layout, double x);

// The pixel column in which the outline puts a point at `distanceM`, with the outline's own
// rounding: floor(distance / MetresPerPixel, rounded to a float) + 36.
int chartColumnOfDistance(const ChartLayout& layout, float distanceM);

// The grid, labels and profile, in drawing order. A hand-made layout is drawn too: its grid
// is cut at MAX_GRID_LINES lines per direction.
void drawChart(const ChartLayout& layout, Canvas& canvas);

// "ログの値が異常なため作図できません。"
QString undrawableMessage();

} // namespace ridgel
