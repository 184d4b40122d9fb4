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
    return ridgel::drawnRect(m_picture.size(), size(), m_switches);
}

void ImageControl::paintEvent(QPaintEvent* event)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setClipRect(event->rect());
    // No smooth transform: a scaled chart keeps hard pixel edges, rows and columns are
    // dropped or repeated.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(drawnRect(), m_picture);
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
