// Drawing the chart into imgRidgel by the same rectangle rule as the full-screen viewer.
#include "app/PictureBox.h"

#include "viewer/DisplayRect.h"

#include <QMouseEvent>
#include <QPainter>

namespace ridgel {

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
}

void PictureBox::setPicture(const QImage& picture)
{
    m_picture = picture;
    update();
}

QRect PictureBox::pictureRect() const
{
    if (m_picture.isNull())
        return {};
    return drawnRect(m_picture.size(), size(), DisplaySwitches {});
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // No smoothing: a shrunk chart keeps whole pixels, as the viewer shows it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(pictureRect(), m_picture);
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
    QWidget::mouseDoubleClickEvent(event);
}

} // namespace ridgel
