// Vector drawings of the pictures, in design units scaled to the size asked for.
#include "app/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QStringList>

#include <functional>
#include <iterator>

namespace ridgel {

namespace {

QPixmap drawPicture(QSize size, QSize design, const std::function<void(QPainter&)>& draw)
{
    // The pixmap starts transparent. The scale maps design units onto the requested size: a 16 by
    // 16 design drawn at 32 by 32 gets a factor of 2 both ways, and a different aspect ratio
    // stretches the picture.
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(static_cast<qreal>(size.width()) / design.width(),
        static_cast<qreal>(size.height()) / design.height());
    draw(painter);
    return pixmap;
}

QPen outline(const QColor& colour, qreal width = 1.0)
{
    // The width is in design units, so strokes scale with the painter.
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

} // namespace

QPixmap exitPicture(QSize size)
{
    return drawPicture(size, EXIT_PICTURE_SIZE, [](QPainter& p) {
        // The frame with the lit room behind it.
        p.setPen(outline(QColor(70, 50, 30)));
        p.setBrush(QColor(255, 236, 150));
        // Coordinates ending in .5 centre the one-unit pen on a design pixel, so at scale 1 each
        // stroke covers whole pixels.
        p.drawRect(QRectF(6.5, 1.5, 8, 13));
        // The door, swung open towards the viewer on its left hinge.
        const QPolygonF door { { 6.5, 1.5 }, { 2.0, 0.5 }, { 2.0, 15.5 }, { 6.5, 14.5 } };
        p.setBrush(QColor(176, 112, 56));
        p.drawPolygon(door);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(250, 210, 80));
        p.drawEllipse(QPointF(3.5, 8.5), 0.9, 0.9);
        // The floor line.
        p.setPen(outline(QColor(70, 50, 30)));
        p.drawLine(QPointF(0.5, 15.5), QPointF(15.5, 15.5));
    });
}

QPixmap diskPicture(QSize size)
{
    return drawPicture(size, DISK_PICTURE_SIZE, [](QPainter& p) {
        const QColor body(40, 70, 140);
        QPainterPath shell;
        // The path cuts the top-right corner diagonally, from (19.5, 1.5) to (22.5, 4.5).
        shell.moveTo(1.5, 1.5);
        shell.lineTo(19.5, 1.5);
        shell.lineTo(22.5, 4.5);
        shell.lineTo(22.5, 21.5);
        shell.lineTo(1.5, 21.5);
        shell.closeSubpath();
        p.setPen(outline(QColor(15, 30, 70)));
        p.setBrush(body);
        p.drawPath(shell);
        // The metal shutter with its window.
        p.setPen(outline(QColor(90, 90, 100)));
        p.setBrush(QColor(200, 204, 212));
        p.drawRect(QRectF(6.5, 1.5, 11, 7));
        p.setPen(Qt::NoPen);
        p.setBrush(body);
        // The window is filled with the body colour, so the body seems to show through the
        // shutter.
        p.drawRect(QRectF(13.5, 2.5, 2.5, 5));
        // The label with a few written lines.
        p.setPen(outline(QColor(15, 30, 70), 0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 11.5, 15, 10));
        p.setPen(outline(QColor(120, 140, 200), 0.8));
        for (qreal y : { 14.5, 17.0, 19.5 })
            p.drawLine(QPointF(6.5, y), QPointF(17.5, y));
    });
}

QPixmap walkerPicture(QSize size)
{
    return drawPicture(size, WALKER_PICTURE_SIZE, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(150, 200, 245));
        // The sky covers 0 to 11 and the ground 11 to 16 of the 16-unit height.
        p.drawRect(QRectF(0, 0, 16, 11));
        p.setBrush(QColor(90, 160, 70));
        p.drawRect(QRectF(0, 11, 16, 5));
        p.setBrush(QColor(255, 215, 60));
        p.drawEllipse(QPointF(13, 3), 1.8, 1.8);
        // The walker, mid-stride.
        const QPen limbs = outline(QColor(30, 30, 30), 1.3);
        p.setPen(limbs);
        // The limbs meet at shared points: the hip at (6.6, 9.5) and the shoulder at (7.1, 6.2).
        p.drawLine(QPointF(7.2, 5.0), QPointF(6.6, 9.5)); // body
        p.drawLine(QPointF(6.6, 9.5), QPointF(4.3, 14.2)); // back leg
        p.drawLine(QPointF(6.6, 9.5), QPointF(9.3, 13.8)); // front leg
        p.drawLine(QPointF(7.1, 6.2), QPointF(4.6, 8.6)); // back arm
        p.drawLine(QPointF(7.1, 6.2), QPointF(9.6, 7.9)); // front arm
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 30, 30));
        // The head is drawn after the limbs, so it covers the top end of the body line.
        p.drawEllipse(QPointF(7.6, 3.2), 1.5, 1.5);
    });
}

QPixmap infoPicture(QSize size)
{
    return drawPicture(size, INFO_PICTURE_SIZE, [](QPainter& p) {
        p.setPen(outline(QColor(20, 60, 140)));
        p.setBrush(QColor(40, 100, 200));
        p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 4.3), 1.3, 1.3);
        // The dot above the rounded stem forms the letter i.
        p.drawRoundedRect(QRectF(6.9, 6.6, 2.2, 6.6), 0.5, 0.5);
    });
}

namespace {

    // The program icon in design units of a 32 x 32 square, shared by the drawn pixmaps and
    // the SVG of the installed icon theme.
    const QColor ICON_FRAME(150, 150, 150);
    const QColor ICON_GRID(205, 215, 205);
    const QColor ICON_RIDGE_LINE(30, 100, 40);
    const QColor ICON_RIDGE_FILL(80, 170, 90);
    constexpr qreal ICON_GRID_WIDTH = 0.8;
    constexpr qreal ICON_GRID_FIRST = 4.5;
    constexpr qreal ICON_GRID_STEP = 5;
    // The first and last points are the bottom corners, so the polygon closes along the bottom
    // edge and the fill covers everything below the ridge.
    constexpr QPointF ICON_RIDGE[] = { { 1, 31 }, { 1, 22 }, { 5, 19 }, { 9, 20 }, { 13, 12 },
        { 16, 9 }, { 19, 13 }, { 22, 11 }, { 25, 17 }, { 28, 19 }, { 31, 18 }, { 31, 31 } };

    // HexRgb gives "#rrggbb" with no alpha channel.
    QString svgColour(const QColor& colour) { return colour.name(QColor::HexRgb); }

} // namespace

QPixmap programPicture(QSize size)
{
    return drawPicture(size, PROGRAM_ICON_SIZE, [](QPainter& p) {
        p.setPen(outline(ICON_FRAME));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(0.5, 0.5, 31, 31));
        p.setPen(outline(ICON_GRID, ICON_GRID_WIDTH));
        // The lines fall at 4.5, 9.5, 14.5, 19.5, 24.5 and 29.5, six each way. The SVG uses the
        // same loop, so both agree.
        for (qreal v = ICON_GRID_FIRST; v < 31; v += ICON_GRID_STEP) {
            p.drawLine(QPointF(v, 1), QPointF(v, 31));
            p.drawLine(QPointF(1, v), QPointF(31, v));
        }
        const QPolygonF ridge(QList<QPointF>(std::begin(ICON_RIDGE), std::end(ICON_RIDGE)));
        p.setPen(outline(ICON_RIDGE_LINE));
        p.setBrush(ICON_RIDGE_FILL);
        p.drawPolygon(ridge);
    });
}

QByteArray programIconSvg()
{
    // Both the SVG text and the drawn pixmaps are built from the same constants, so they show the
    // same picture.
    QString svg
        = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                         "viewBox=\"0 0 32 32\">\n"
                         "  <rect x=\"0.5\" y=\"0.5\" width=\"31\" height=\"31\" fill=\"#ffffff\" "
                         "stroke=\"%1\" stroke-width=\"1\" stroke-linejoin=\"round\"/>\n")
              .arg(svgColour(ICON_FRAME));
    QString grid;
    for (qreal v = ICON_GRID_FIRST; v < 31; v += ICON_GRID_STEP)
        grid += QStringLiteral("M%1 1V31M1 %1H31").arg(v);
    // The first arg call fills %1 and %2 with the path and the colour. The second fills the
    // remaining %3 with the grid width.
    svg += QStringLiteral("  <path d=\"%1\" stroke=\"%2\" stroke-width=\"%3\" "
                          "stroke-linecap=\"round\"/>\n")
               .arg(grid, svgColour(ICON_GRID))
               .arg(ICON_GRID_WIDTH);
    QStringList points;
    for (const QPointF& point : ICON_RIDGE)
        points << QStringLiteral("%1,%2").arg(point.x()).arg(point.y());
    svg += QStringLiteral("  <polygon points=\"%1\" fill=\"%2\" stroke=\"%3\" "
                          "stroke-width=\"1\" stroke-linejoin=\"round\"/>\n"
                          "</svg>\n")
               .arg(points.join(QLatin1Char(' ')), svgColour(ICON_RIDGE_FILL),
                   svgColour(ICON_RIDGE_LINE));
    return svg.toUtf8();
}

QIcon programIcon()
{
    QIcon icon;
    icon.addPixmap(programPicture(PROGRAM_ICON_SIZE));
    // The icon holds pixmaps at one and two times the design size, so high-density screens get a
    // sharp picture.
    icon.addPixmap(programPicture(PROGRAM_ICON_SIZE * 2));
    return icon;
}

} // namespace ridgel
