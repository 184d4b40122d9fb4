// Painting a chart layout into a white 32-bit RGB image.
#pragma once

#include "chart/Canvas.h"
#include "chart/ChartLayout.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPoint>

namespace ridgel {

// Canvas over QPainter on a QImage: no antialiasing, 8-point default UI font, opaque
// background so text and the gaps of dotted lines are painted white. Over a null image every
// operation does nothing.
class QImageCanvas final : public Canvas {
public:
    explicit QImageCanvas(QImage& image);
    void setPen(PenStyle style) override;
    void setBrushColor(std::uint32_t rgb) override;
    void moveTo(PixelPoint p) override;
    void lineTo(PixelPoint p) override;
    void textOut(PixelPoint p, const QString& text) override;
    void polygon(std::span<const PixelPoint> points) override;

private:
    void straightLine(QPoint from, QPoint to);

    QPainter m_painter;
    QPoint m_position;
    PenStyle m_penStyle = PenStyle::Solid;
};

// The one entry point that the window, the PNG export and the batch command share.
// A null image when the layout has no pixels (a width or height of 0 or less) or is larger
// than 2088 x 2058, which no layout from layoutChart is.
QImage renderChart(const ChartLayout& layout);

} // namespace ridgel
