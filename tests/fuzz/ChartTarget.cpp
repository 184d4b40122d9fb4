// Fuzz target: the chart's layout and rendering on arbitrary profiles.
#include "FuzzTargets.h"

#include "chart/ChartImage.h"
#include "chart/ChartLayout.h"
#include "track/Endian.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace ridgel::fuzz {
namespace {

// The first bytes of an input:
//   0-1    exaggeration, taken modulo 1000 (the field holds three digits)
//   2      flags: bit 0 = extremes from the points, else from bytes 3-10;
//                 bit 1 = distances accumulate the values' magnitudes, as a profile's do
//   3-6    lowest altitude (float)      7-10   highest altitude (float)
// then 8 bytes a point: distance and altitude as floats, NaN and infinities allowed.
constexpr std::size_t HEADER_BYTES = 11;
// Two little-endian floats a point: distance, then altitude.
constexpr std::size_t POINT_BYTES = 8;
// At most 4096 points are read; any further body bytes are ignored.
constexpr std::size_t MAX_POINTS = 4096;

// Chosen by bit 0 of the flags byte.
enum class Extremes { FromHeader, FromPoints };
// Chosen by bit 1 of the flags byte.
enum class Distances { AsGiven, Accumulated };

struct ChartCase {
    std::vector<ProfilePoint> points;
    ChartInput input;
    Extremes extremes = Extremes::FromHeader;
    Distances distances = Distances::AsGiven;
};

ChartCase decode(Input bytes)
{
    // The header is zero-filled first, so a short input reads its missing header bytes as zero:
    // exaggeration 0, both flags clear, and altitudes of 0.0f.
    std::array<unsigned char, HEADER_BYTES> head {};
    std::copy_n(bytes.begin(), std::min(bytes.size(), head.size()), head.begin());
    ChartCase chart;
    chart.extremes = (head[2] & 1) ? Extremes::FromPoints : Extremes::FromHeader;
    chart.distances = (head[2] & 2) ? Distances::Accumulated : Distances::AsGiven;
    const Input body = bytes.size() > HEADER_BYTES ? bytes.subspan(HEADER_BYTES) : Input {};
    // A trailing part shorter than eight bytes is dropped; 11 + 20 bytes give two points.
    const std::size_t count = std::min(body.size() / POINT_BYTES, MAX_POINTS);
    float travelled = 0;
    for (std::size_t i = 0; i < count; ++i) {
        ProfilePoint point;
        point.Distance = readF32LE(body.data() + i * POINT_BYTES);
        point.Altitude = readF32LE(body.data() + i * POINT_BYTES + 4);
        if (chart.distances == Distances::Accumulated) {
            // The first point sits at 0, each later one adds the magnitude of its raw distance:
            // raw 5, -3, 2 give 0, 3, 5. A NaN or infinity makes that distance and every later one
            // non-finite.
            travelled = i == 0 ? 0 : travelled + std::fabs(point.Distance);
            point.Distance = travelled;
        }
        chart.points.push_back(point);
    }
    chart.input.points = chart.points;
    // The remainder keeps 0 to 999: raw 65535 gives 535.
    chart.input.exaggeration = static_cast<std::int16_t>(readU16LE(&head[0]) % 1000);
    // With no points the header extremes are read even when bit 0 asks for the points' own.
    if (chart.extremes == Extremes::FromPoints && !chart.points.empty()) {
        chart.input.minAltitude = chart.input.maxAltitude = chart.points[0].Altitude;
        for (const ProfilePoint& point : chart.points) {
            chart.input.minAltitude = std::min(chart.input.minAltitude, point.Altitude);
            chart.input.maxAltitude = std::max(chart.input.maxAltitude, point.Altitude);
        }
    } else {
        // Header extremes may be NaN, infinite or in the wrong order; the layout must cope with
        // them.
        chart.input.minAltitude = readF32LE(&head[3]);
        chart.input.maxAltitude = readF32LE(&head[7]);
    }
    return chart;
}

// A profile any real log could give: finite, consistent, a track shorter than 2,000 km and
// a relief within 100 km of sea level. Such a profile must always be drawn.
bool isOrdinary(const ChartCase& chart)
{
    const ChartInput& in = chart.input;
    // Only cases whose extremes and distances are made the way a profile's are can count as
    // ordinary.
    if (chart.points.empty() || chart.extremes != Extremes::FromPoints || chart.distances != Distances::Accumulated)
        return false;
    for (const ProfilePoint& point : chart.points) {
        if (!std::isfinite(point.Distance) || !std::isfinite(point.Altitude) || std::fabs(point.Altitude) > 1e5f)
            return false;
    }
    // Accumulated distances never decrease, so the last one is the track's length.
    return in.points.back().Distance <= 2e6f;
}

// Gives an empty string when the layout passes and a description of the first broken rule
// otherwise.
std::string checkLayout(const ChartCase& chart, const ChartLayout& layout)
{
    const auto point = [](PixelPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; };
    if (layout.chartWidth < 40 || layout.chartWidth > MAX_CHART_WIDTH || layout.chartHeight() < 10
        || layout.chartHeight() > MAX_PLOT_HEIGHT + 10)
        return "chart of " + std::to_string(layout.chartWidth) + " x " + std::to_string(layout.chartHeight());
    if (layout.proposedExaggeration < 1 || layout.proposedExaggeration > 999)
        return "proposed exaggeration " + std::to_string(layout.proposedExaggeration);
    const auto& outline = layout.outline;
    // One vertex a point at most, plus the two corners on the base line.
    if (outline.size() < 3 || outline.size() > chart.points.size() + 2)
        return std::to_string(outline.size()) + " outline vertices for " + std::to_string(chart.points.size()) + " points";
    // The outline starts at the left margin on the base line and ends with a vertical drop from
    // the last column down to the base line.
    if (outline.front() != PixelPoint {CHART_MARGIN_LEFT, layout.plotHeight} || outline.back().y != layout.plotHeight
        || outline.back().x != outline[outline.size() - 2].x)
        return "the outline does not start and end on the base line: " + point(outline.front()) + " ... "
            + point(outline.back());
    for (const PixelPoint& p : outline) {
        if (p.y < 0)
            return "an outline vertex above the bitmap: " + point(p);
    }
    // Columns are checked only for accumulated distances; as-given distances may go backwards.
    if (chart.distances == Distances::Accumulated) {
        // Growing distances: one vertex per pixel column, left to right, inside the plot.
        for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
            const PixelPoint p = outline[i];
            // Interior vertices stay between the left margin and four pixels short of the right
            // edge.
            if (p.x < CHART_MARGIN_LEFT || p.x > layout.chartWidth - 4)
                return "an outline vertex outside the plot: " + point(p);
            // From the second interior vertex on, each must lie in a column strictly right of the
            // one before.
            if (i > 1 && p.x <= outline[i - 1].x)
                return "two outline vertices in one column or out of order at " + point(p);
        }
    }
    return {};
}

} // namespace

std::string checkChart(Input input)
{
    const ChartCase chart = decode(input);
    const std::optional<ChartLayout> layout = layoutChart(chart.input);
    // Refusing a profile is allowed unless it is one any real log could give.
    if (!layout) {
        if (isOrdinary(chart))
            return "an ordinary profile of " + std::to_string(chart.points.size()) + " points was refused";
        return {};
    }
    // A layout is expected to be refused when there are no points.
    if (chart.points.empty())
        return "a chart was laid out for no points";
    if (std::string failure = checkLayout(chart, *layout); !failure.empty())
        return failure;
    const QImage image = renderChart(*layout);
    // The rendered image must exist and match the layout's size exactly.
    if (image.isNull() || image.width() != layout->chartWidth || image.height() != layout->chartHeight())
        return "the rendered image is " + std::to_string(image.width()) + " x " + std::to_string(image.height())
            + ", the layout " + std::to_string(layout->chartWidth) + " x " + std::to_string(layout->chartHeight());
    return {};
}

} // namespace ridgel::fuzz
