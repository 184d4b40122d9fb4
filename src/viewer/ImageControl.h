// An image control: shows a picture inside the rectangle that its display switches give.
#pragma once

#include "viewer/DisplayRect.h"

#include <QImage>
#include <QWidget>

namespace ridgel {

// Paints its background in the button-face colour and the picture, scaled to the nearest
// pixel, into drawnRect(); reports every mouse button pressed on it, and a double click of
// the left button.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);

    DisplaySwitches switches() const { return m_switches; }
    void setSwitches(const DisplaySwitches& switches);

    // Where the picture is drawn now, in this control's coordinates.
    QRect drawnRect() const;
    // The same in device pixels, where it is computed: at a ratio of 2 a picture at its own
    // size covers one device pixel per pixel, half as many logical ones.
    QRect drawnDeviceRect() const;
    // The control's size in device pixels.
    QSize deviceSize() const;

signals:
    void mouseDown(Qt::MouseButton button);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    DisplaySwitches m_switches;
};

} // namespace ridgel
