// The chart's geometry from a profile, and the drawing of that geometry onto a canvas.
#include "chart/ChartLayout.h"

#include <QString>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ridgel {

namespace {

// Distance 0 sits at x = 36; the horizontal grid starts three pixels left of it, under the
// labels' right edge.
constexpr int HORIZONTAL_GRID_START_X = 33;
constexpr int LABEL_X = 2;
constexpr int LABEL_RISE = 8;       // a grid label's top sits 8 pixels above its line
constexpr int BASE_LABEL_RISE = 10; // the base label's top sits 10 pixels above the bottom line
constexpr int BOTTOM_MARGIN = 10;   // the bitmap extends 10 pixels below the plot's bottom line
constexpr int SIDE_MARGINS = 40;    // 36 left of distance 0, 4 right of the track's end
constexpr int SOLID_EVERY_KM = 5;

// Scales are kept as 32-bit floats and their rounding is part of the chart's look: the same
// profile must land on the same pixels on every machine. A value beyond the float range
// becomes an infinity of its sign, as the hardware rounding would make it, without leaning
// on an out-of-range conversion.
float roundToFloat(long double value)
{
    if (value > static_cast<long double>(FLT_MAX))
        return std::numeric_limits<float>::infinity();
    if (value < -static_cast<long double>(FLT_MAX))
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// An already floored value pinned into [low, high]; NaN has no place there and falls to low.
int clampToInt(long double floored, int low, int high)
{
    if (!(floored >= low))
        return low;
    if (floored > high)
        return high;
    return static_cast<int>(floored);
}

bool isFinite(float value)
{
    return std::isfinite(value);
}

// Grid line counts as long doubles: a garbage layout may ask for more than any integer holds.
// No horizontal lines without a positive height per 100 m (exaggeration 0 gives 0).
long double horizontalLineCount(const ChartLayout& layout)
{
    const long double perStep = layout.pixelsPer100m;
    if (!(perStep > 0))
        return 0;
    const long double n = floorl(layout.plotHeight / perStep);
    return n > 0 ? n : 0;
}

// The vertical lines run e = 0..m; below zero (or NaN) means none at all.
long double verticalLineCount(const ChartLayout& layout)
{
    const long double m = floorl(layout.chartWidth / static_cast<long double>(layout.pixelsPerKm));
    return m >= 0 ? m : -1;
}

void buildOutline(const ChartInput& input, ChartLayout& layout)
{
    const long double metresPerPixel = layout.metresPerPixel;
    const long double base = layout.baseAltitude;
    const long double exaggeration = input.exaggeration;

    std::vector<PixelPoint>& outline = layout.outline;
    outline.reserve(input.points.size() + 2);
    outline.push_back({ CHART_MARGIN_LEFT, layout.plotHeight });
    for (const ProfilePoint& point : input.points) {
        const int x = chartColumnOfDistance(layout, point.Distance);
        // The first profile point always becomes a vertex, although it shares x = 36 with
        // the starting vertex; after it, only the first point of each pixel column does.
        if (outline.size() > 1 && x == outline.back().x)
            continue;
        const float py = roundToFloat((point.Altitude - base) * exaggeration / metresPerPixel);
        // Peaks above the bitmap are cut at its top edge.
        const int y = clampToInt(layout.plotHeight - floorl(py), 0, OUTLINE_COORD_LIMIT);
        outline.push_back({ x, y });
    }
    outline.push_back({ outline.back().x, layout.plotHeight });
}

int proposeExaggeration(const ChartInput& input, const ChartLayout& layout)
{
    // Chosen so that the next chart of the same profile is about half as high as it is wide.
    const long double span = static_cast<long double>(input.maxAltitude) - layout.baseAltitude;
    // A flat profile (or one lying wholly below its base) has nothing to stretch.
    if (!(span > 0))
        return MIN_PROPOSED_EXAGGERATION;
    const long double plotWidthM
        = static_cast<long double>(layout.chartWidth - SIDE_MARGINS) * layout.metresPerPixel;
    const long double proposed = floorl((plotWidthM / 2 - 100) / span);
    return clampToInt(proposed, MIN_PROPOSED_EXAGGERATION, MAX_PROPOSED_EXAGGERATION);
}

} // namespace

std::optional<ChartLayout> layoutChart(const ChartInput& input)
{
    if (input.points.empty() || !isFinite(input.minAltitude) || !isFinite(input.maxAltitude))
        return std::nullopt;
    for (const ProfilePoint& point : input.points) {
        if (!isFinite(point.Distance) || !isFinite(point.Altitude))
            return std::nullopt;
    }

    ChartLayout layout;
    layout.exaggeration = input.exaggeration;

    // Distances only grow from 0, so a negative track length is no log's.
    const long double trackLengthM = input.points.back().Distance;
    if (trackLengthM < 0)
        return std::nullopt;
    const long double wholeMetres = floorl(trackLengthM);
    if (wholeMetres > MAX_PLOT_WIDTH) {
        layout.chartWidth = MAX_CHART_WIDTH;
        layout.metresPerPixel = roundToFloat(trackLengthM / MAX_PLOT_WIDTH);
    } else {
        layout.chartWidth = static_cast<int>(wholeMetres) + SIDE_MARGINS;
        layout.metresPerPixel = 1;
    }

    // The base line lies at least 50 m below the lowest point, on a multiple of 100 m; the
    // division truncates toward zero, so below sea level the base rises instead.
    const long double lowered = floorl(static_cast<long double>(input.minAltitude)) - 50;
    if (lowered < std::numeric_limits<std::int32_t>::min()
        || lowered > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    layout.baseAltitude = static_cast<std::int32_t>(lowered) / 100 * 100;

    const long double reliefPixels
        = floorl(((static_cast<long double>(input.maxAltitude) - layout.baseAltitude)
                         * input.exaggeration
                     + 100)
            / layout.metresPerPixel);
    // A profile wholly below its base would give a negative height: the bitmap keeps its
    // 10-pixel margin and nothing more.
    layout.plotHeight = clampToInt(reliefPixels, 0, MAX_PLOT_HEIGHT);

    buildOutline(input, layout);

    layout.pixelsPerKm = roundToFloat(1000 / static_cast<long double>(layout.metresPerPixel));
    const int exaggeratedStepM = input.exaggeration * 100;
    layout.pixelsPer100m
        = roundToFloat(exaggeratedStepM / static_cast<long double>(layout.metresPerPixel));

    if (horizontalLineCount(layout) > MAX_GRID_LINES || verticalLineCount(layout) > MAX_GRID_LINES)
        return std::nullopt;

    layout.proposedExaggeration = proposeExaggeration(input, layout);
    return layout;
}

double distanceAtChartX(const ChartLayout& layout, double x)
{
    return (x - CHART_MARGIN_LEFT) * static_cast<double>(layout.metresPerPixel);
}

int chartColumnOfDistance(const ChartLayout& layout, float distanceM)
{
    const float px = roundToFloat(distanceM / static_cast<long double>(layout.metresPerPixel));
    return clampToInt(floorl(px) + CHART_MARGIN_LEFT, -OUTLINE_COORD_LIMIT, OUTLINE_COORD_LIMIT);
}

void drawChart(const ChartLayout& layout, Canvas& canvas)
{
    const long double perStep = layout.pixelsPer100m;
    const auto n = static_cast<long long>(
        std::min<long double>(horizontalLineCount(layout), MAX_GRID_LINES));
    for (long long j = 1; j <= n; ++j) {
        // 64-bit: a base near the int limit plus 100,000 steps of 100 m leaves the int range.
        const long long altitude = static_cast<long long>(layout.baseAltitude) + 100 * j;
        const int y = clampToInt(layout.plotHeight - floorl(j * perStep), -OUTLINE_COORD_LIMIT,
            OUTLINE_COORD_LIMIT);
        if (altitude % 500 == 0) {
            canvas.setPen(PenStyle::Solid);
            canvas.textOut({ LABEL_X, y - LABEL_RISE }, QString::number(altitude));
        } else {
            canvas.setPen(PenStyle::Dotted);
        }
        canvas.moveTo({ HORIZONTAL_GRID_START_X, y });
        canvas.lineTo({ layout.chartWidth, y });
    }

    const long double perKm = layout.pixelsPerKm;
    const auto m
        = static_cast<long long>(std::min<long double>(verticalLineCount(layout), MAX_GRID_LINES));
    for (long long e = 0; e <= m; ++e) {
        const int x = clampToInt(CHART_MARGIN_LEFT + floorl(e * perKm), -OUTLINE_COORD_LIMIT,
            OUTLINE_COORD_LIMIT);
        canvas.setPen(e % SOLID_EVERY_KM == 0 ? PenStyle::Solid : PenStyle::Dotted);
        canvas.moveTo({ x, 0 });
        canvas.lineTo({ x, layout.plotHeight + BOTTOM_MARGIN });
    }

    canvas.textOut(
        { LABEL_X, layout.plotHeight - BASE_LABEL_RISE }, QString::number(layout.baseAltitude));

    canvas.setPen(PenStyle::Solid);
    canvas.setBrushColor(PROFILE_FILL_RGB);
    canvas.polygon(layout.outline);
}

QString undrawableMessage()
{
    return QStringLiteral("ログの値が異常なため作図できません。");
}

} // namespace ridgel
