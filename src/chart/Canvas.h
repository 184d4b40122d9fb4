// The few drawing operations the chart needs, so its geometry can be checked on a recording.
#pragma once

#include <QString>

#include <cstdint>
#include <span>

namespace ridgel {

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

enum class PenStyle { Solid, Dotted };

// Starts with a black solid pen one pixel wide and a white solid brush.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void setPen(PenStyle style) = 0;
    virtual void setBrushColor(std::uint32_t rgb) = 0; // 0xRRGGBB
    virtual void moveTo(PixelPoint p) = 0;
    // A line from the pen position to p, including its start and stopping short of p.
    virtual void lineTo(PixelPoint p) = 0;
    // Text with its top-left corner at p, on a white background.
    virtual void textOut(PixelPoint p, const QString& text) = 0;
    // Filled with the brush and outlined with the pen, even-odd rule, closed back to the start.
    virtual void polygon(std::span<const PixelPoint> points) = 0;
};

} // namespace ridgel
