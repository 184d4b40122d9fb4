// The full-screen viewer: a frameless, maximised, modal window showing a copy of the chart.
#pragma once

#include <QDialog>
#include <QImage>

class QScrollArea;
class QShowEvent;

namespace ridgel {

class ImageControl;

// The three ways the viewer shows its picture; the right mouse button moves between them.
enum class DisplayMode {
    Fit, // own size, centred, shrunk with its aspect ratio when larger than FullDisp
    Enlarged, // scaled up or down to fill FullDisp, aspect ratio kept, centred
    ActualSize, // own size in a FullDisp at least as large as the window, with scroll bars
};

// Opened by a double click on the main window's chart; destroys itself when it closes.
// A null picture shows only the background.
class TfrmFull : public QDialog {
    Q_OBJECT
public:
    TfrmFull(QWidget* owner, const QImage& picture);

    DisplayMode mode() const;

    // The image control that fills the window, and the scroll area that holds it.
    ImageControl* fullDisp() const { return m_fullDisp; }
    QScrollArea* scrollArea() const { return m_scrollArea; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FullDispMouseDown(Qt::MouseButton button);

    bool scrollBarsOn() const;
    void setScrollBars(Qt::ScrollBarPolicy policy);
    // The window's client area without scroll bars.
    QSize clientSize() const;

    QImage m_picture;
    QScrollArea* m_scrollArea = nullptr;
    ImageControl* m_fullDisp = nullptr;
};

} // namespace ridgel
