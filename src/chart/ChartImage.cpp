// Painting a chart layout into a white 32-bit RGB image through QPainter.
#include "chart/ChartImage.h"

#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPen>
#include <QPolygon>
#include <QRect>

#include <algorithm>
#include <cstdlib>

namespace ridgel {

namespace {

constexpr int LABEL_POINT_SIZE = 8;

// Dotted means every other pixel, so a dotted grid line reads as a fine grey at a glance.
const QList<qreal> DOT_PATTERN = { 1, 1 };

QPen chartPen(PenStyle style)
{
    // Square caps: a slanted line covers both the pixels it is drawn between.
    QPen pen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    pen.setCosmetic(true);
    if (style == PenStyle::Dotted)
        pen.setDashPattern(DOT_PATTERN);
    return pen;
}

QColor colorFromRgb(std::uint32_t rgb)
{
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
        static_cast<int>(rgb & 0xFF));
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

} // namespace

QImageCanvas::QImageCanvas(QImage& image)
{
    // QPainter refuses a null image with a warning; a canvas over nothing stays inactive.
    if (image.isNull() || !m_painter.begin(&image))
        return;
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, false);
    m_painter.setPen(chartPen(PenStyle::Solid));
    m_painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
    m_painter.setBackgroundMode(Qt::OpaqueMode);
    m_painter.setBackground(QBrush(Qt::white));
    QFont font = QGuiApplication::font();
    font.setPointSize(LABEL_POINT_SIZE);
    // Labels stay pure black on white, like the rest of the chart.
    font.setStyleStrategy(QFont::NoAntialias);
    m_painter.setFont(font);
}

void QImageCanvas::setPen(PenStyle style)
{
    m_penStyle = style;
    if (m_painter.isActive())
        m_painter.setPen(chartPen(style));
}

void QImageCanvas::setBrushColor(std::uint32_t rgb)
{
    if (m_painter.isActive())
        m_painter.setBrush(QBrush(colorFromRgb(rgb), Qt::SolidPattern));
}

void QImageCanvas::moveTo(PixelPoint p)
{
    m_position = QPoint(p.x, p.y);
}

void QImageCanvas::lineTo(PixelPoint p)
{
    const QPoint from = m_position;
    const QPoint to(p.x, p.y);
    m_position = to;
    if (!m_painter.isActive() || from == to)
        return;
    const int dx = to.x() - from.x();
    const int dy = to.y() - from.y();
    if (dx == 0 || dy == 0) {
        straightLine(from, to);
        return;
    }
    // A slanted line stops one pixel short of `to` along its major axis; the pen draws the
    // rest with both ends included.
    QPoint last = to;
    if (std::abs(dx) >= std::abs(dy)) {
        const int steps = std::abs(dx) - 1;
        last.rx() -= sign(dx);
        last.ry() = from.y()
            + static_cast<int>(std::lround(static_cast<double>(dy) * steps / std::abs(dx)));
    } else {
        const int steps = std::abs(dy) - 1;
        last.ry() -= sign(dy);
        last.rx() = from.x()
            + static_cast<int>(std::lround(static_cast<double>(dx) * steps / std::abs(dy)));
    }
    if (last == from)
        m_painter.drawPoint(from);
    else
        m_painter.drawLine(from, last);
}

// The grid's rows and columns are drawn exactly, whichever way they run. A dotted one is
// painted white first and its dots then drawn over it: the pen's own opaque dashes cost ten
// times as much, and a long track has thousands of dotted columns.
void QImageCanvas::straightLine(QPoint from, QPoint to)
{
    const bool across = from.y() == to.y();
    // From the start pixel up to, not including, the end pixel.
    const QPoint last = across ? QPoint(to.x() - sign(to.x() - from.x()), to.y())
                               : QPoint(to.x(), to.y() - sign(to.y() - from.y()));
    const QPoint low(std::min(from.x(), last.x()), std::min(from.y(), last.y()));
    const QPoint high(std::max(from.x(), last.x()), std::max(from.y(), last.y()));
    if (m_penStyle == PenStyle::Solid) {
        m_painter.fillRect(QRect(low, high), Qt::black);
        return;
    }
    m_painter.fillRect(QRect(low, high), Qt::white);
    // Every line begins with a dot at its start pixel, so the dots sit on the pixels an even
    // number of steps from it; they are drawn from the low end, which may be either.
    const int offset = across ? low.x() - from.x() : low.y() - from.y();
    const QPoint firstDot = offset % 2 == 0 ? low : low + (across ? QPoint(1, 0) : QPoint(0, 1));
    if (across ? firstDot.x() > high.x() : firstDot.y() > high.y())
        return;
    m_painter.setBackgroundMode(Qt::TransparentMode);
    if (firstDot == high)
        m_painter.drawPoint(firstDot);
    else
        m_painter.drawLine(firstDot, high);
    m_painter.setBackgroundMode(Qt::OpaqueMode);
}

void QImageCanvas::textOut(PixelPoint p, const QString& text)
{
    if (!m_painter.isActive())
        return;
    m_painter.drawText(QPoint(p.x, p.y + m_painter.fontMetrics().ascent()), text);
}

void QImageCanvas::polygon(std::span<const PixelPoint> points)
{
    if (!m_painter.isActive() || points.empty())
        return;
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const PixelPoint& point : points)
        polygon.append(QPoint(point.x, point.y));
    m_painter.drawPolygon(polygon, Qt::OddEvenFill);
}

QImage renderChart(const ChartLayout& layout)
{
    if (layout.chartWidth <= 0 || layout.chartWidth > MAX_CHART_WIDTH
        || layout.plotHeight <= -10 || layout.plotHeight > MAX_PLOT_HEIGHT)
        return {};
    QImage image(layout.chartWidth, layout.chartHeight(), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    {
        // The painter must let go of the image before it is handed out.
        QImageCanvas canvas(image);
        drawChart(layout, canvas);
    }
    return image;
}

} // namespace ridgel
