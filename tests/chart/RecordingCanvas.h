// A canvas that keeps every drawing operation, so the chart's geometry can be compared exactly.
#pragma once

#include "chart/Canvas.h"

#include <QString>

#include <cstdint>
#include <ostream>
#include <span>
#include <vector>

namespace ridgel {

// gtest looks for a PrintTo overload beside the printed type, so these overloads sit in ridgel,
// next to the chart types, rather than in ridgel::test; a failed comparison then prints a point as
// "(3, 4)" instead of raw bytes.
inline void PrintTo(const PixelPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

// Only two spellings exist here: any style other than Solid prints as "dotted".
inline void PrintTo(PenStyle style, std::ostream* os)
{
    *os << (style == PenStyle::Solid ? "solid" : "dotted");
}

} // namespace ridgel

namespace ridgel::test {

// One recorded canvas call. Only the fields its kind uses are filled and the rest keep their
// defaults, so the defaulted == compares whole records; for example lineOp(3, 4) carries pen
// Solid, rgb 0 and empty text and points.
struct CanvasOp {
    enum class Kind { SetPen, SetBrushColor, MoveTo, LineTo, TextOut, Polygon };
    Kind kind = Kind::SetPen;
    PenStyle pen = PenStyle::Solid;
    std::uint32_t rgb = 0;
    PixelPoint at;
    QString text;
    std::vector<PixelPoint> points;
    friend bool operator==(const CanvasOp&, const CanvasOp&) = default;
};

// Every builder fills the unused fields with the same values the member initialisers give, so an
// op a test builds equals the one the canvas records for the same call.
inline CanvasOp penOp(PenStyle style)
{
    return { CanvasOp::Kind::SetPen, style, 0, {}, {}, {} };
}
inline CanvasOp brushOp(std::uint32_t rgb)
{
    return { CanvasOp::Kind::SetBrushColor, PenStyle::Solid, rgb, {}, {}, {} };
}
inline CanvasOp moveOp(int x, int y)
{
    return { CanvasOp::Kind::MoveTo, PenStyle::Solid, 0, { x, y }, {}, {} };
}
inline CanvasOp lineOp(int x, int y)
{
    return { CanvasOp::Kind::LineTo, PenStyle::Solid, 0, { x, y }, {}, {} };
}
inline CanvasOp textOp(int x, int y, const QString& text)
{
    return { CanvasOp::Kind::TextOut, PenStyle::Solid, 0, { x, y }, text, {} };
}
inline CanvasOp polygonOp(std::vector<PixelPoint> points)
{
    return { CanvasOp::Kind::Polygon, PenStyle::Solid, 0, {}, {}, std::move(points) };
}

// A line as it lands on the canvas: where it starts and ends, with the pen then in use.
struct Segment {
    PixelPoint from;
    PixelPoint to;
    PenStyle pen = PenStyle::Solid;
    friend bool operator==(const Segment&, const Segment&) = default;
};

struct Label {
    PixelPoint at;
    QString text;
    friend bool operator==(const Label&, const Label&) = default;
};

// One recorded call is kept in three views: ops logs every call in order; segments and labels hold
// only the lines and texts, already resolved. Brush colours and polygons appear in ops alone.
class RecordingCanvas final : public Canvas {
public:
    void setPen(PenStyle style) override
    {
        m_pen = style;
        ops.push_back(penOp(style));
    }
    void setBrushColor(std::uint32_t rgb) override { ops.push_back(brushOp(rgb)); }
    void moveTo(PixelPoint p) override
    {
        m_position = p;
        ops.push_back(moveOp(p.x, p.y));
    }
    void lineTo(PixelPoint p) override
    {
        // The segment is taken before the position moves, so its start is the previous point:
        // moveTo(1, 2) then lineTo(5, 2) gives (1, 2)->(5, 2), and a second lineTo(5, 9) gives (5,
        // 2)->(5, 9).
        segments.push_back({ m_position, p, m_pen });
        m_position = p;
        ops.push_back(lineOp(p.x, p.y));
    }
    void textOut(PixelPoint p, const QString& text) override
    {
        labels.push_back({ p, text });
        ops.push_back(textOp(p.x, p.y, text));
    }
    void polygon(std::span<const PixelPoint> points) override
    {
        // The span does not own its points, so they are copied into the op.
        ops.push_back(polygonOp({ points.begin(), points.end() }));
    }

    // Lines starting at x = 33 are the horizontal grid; those starting at y = 0 the vertical.
    std::vector<Segment> horizontalGrid() const
    {
        // Segments are kept in the order they were drawn; any horizontal segment whose start x is
        // 33 qualifies, including one of zero length.
        std::vector<Segment> result;
        for (const Segment& s : segments) {
            if (s.from.y == s.to.y && s.from.x == 33)
                result.push_back(s);
        }
        return result;
    }
    std::vector<Segment> verticalGrid() const
    {
        std::vector<Segment> result;
        for (const Segment& s : segments) {
            if (s.from.x == s.to.x && s.from.y == 0)
                result.push_back(s);
        }
        return result;
    }

    // These are public so tests can compare them whole against expected vectors.
    std::vector<CanvasOp> ops;
    std::vector<Segment> segments;
    std::vector<Label> labels;

private:
    // Until setPen is called, lines are recorded as solid.
    PenStyle m_pen = PenStyle::Solid;
    PixelPoint m_position;
};

inline void PrintTo(const CanvasOp& op, std::ostream* os)
{
    switch (op.kind) {
    case CanvasOp::Kind::SetPen:
        *os << "setPen ";
        PrintTo(op.pen, os);
        break;
    case CanvasOp::Kind::SetBrushColor:
        *os << "setBrushColor " << std::hex << op.rgb << std::dec;
        break;
    case CanvasOp::Kind::MoveTo:
        *os << "moveTo ";
        PrintTo(op.at, os);
        break;
    case CanvasOp::Kind::LineTo:
        *os << "lineTo ";
        PrintTo(op.at, os);
        break;
    case CanvasOp::Kind::TextOut:
        *os << "textOut ";
        PrintTo(op.at, os);
        *os << " \"" << op.text.toStdString() << "\"";
        break;
    case CanvasOp::Kind::Polygon:
        *os << "polygon";
        for (const PixelPoint& p : op.points) {
            *os << " ";
            PrintTo(p, os);
        }
        break;
    }
}

// Prints as "(1, 2)->(5, 2) solid".
inline void PrintTo(const Segment& s, std::ostream* os)
{
    PrintTo(s.from, os);
    *os << "->";
    PrintTo(s.to, os);
    *os << " ";
    PrintTo(s.pen, os);
}

inline void PrintTo(const Label& l, std::ostream* os)
{
    PrintTo(l.at, os);
    *os << " \"" << l.text.toStdString() << "\"";
}

} // namespace ridgel::test
