// imgRidgel: shows the chart centred, shrunk with its proportions kept when it is larger.
#pragma once

#include <QImage>
#include <QWidget>

namespace ridgel {

class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);

    const QImage& picture() const { return m_picture; }
    void setPicture(const QImage& picture);
    // Where the picture is drawn, in the box's coordinates; empty without a picture.
    QRect pictureRect() const;

signals:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
};

} // namespace ridgel
