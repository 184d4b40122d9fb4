// An image control: shows a picture inside the rectangle that its display switches give.
#include "viewer/ImageControl.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace ridgel {

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent)
{
    // What the picture leaves uncovered shows the button face, like the window behind it.
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void ImageControl::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

void ImageControl::setSwitches(const DisplaySwitches& switches)
{
    m_switches = switches;
    update();
}

QRect ImageControl::drawnRect() const
{
    const QRect device = drawnDeviceRect();
    const qreal ratio = devicePixelRatioF();
    if (ratio == 1)
        return device;
    return QRectF(
        device.x() / ratio, device.y() / ratio, device.width() / ratio, device.height() / ratio)
        .toAlignedRect();
}

QRect ImageControl::drawnDeviceRect() const
{
    return ridgel::drawnRect(m_picture.size(), deviceSize(), m_switches);
}

QSize ImageControl::deviceSize() const { return ridgel::deviceSize(size(), devicePixelRatioF()); }

void ImageControl::paintEvent(QPaintEvent* event)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    // No smooth transform: a scaled chart keeps hard pixel edges, rows and columns are
    // dropped or repeated.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Painted in device pixels, so a picture at its own size is copied pixel for pixel.
    const qreal ratio = devicePixelRatioF();
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawImage(drawnDeviceRect(), m_picture);
}

void ImageControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseDown(event->button());
}

// The second press of a double click is a press too, so the viewer sees every press.
void ImageControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    emit mouseDown(event->button());
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

} // namespace ridgel
