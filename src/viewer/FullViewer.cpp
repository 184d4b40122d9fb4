// The full-screen viewer: a frameless, maximised, modal window showing a copy of the chart.
#include "viewer/FullViewer.h"

#include "viewer/ImageControl.h"
#include "viewer/WaitCursor.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace ridgel {

TfrmFull::TfrmFull(QWidget* owner, const QImage& picture)
    : QDialog(owner, Qt::FramelessWindowHint)
    , m_picture(picture)
{
    setObjectName(QStringLiteral("frmFull"));
    setWindowTitle(QStringLiteral("frmFull"));
    setModal(true);
    setWindowState(Qt::WindowMaximized);
    // Without a window manager nobody maximises the window: it would open at its default
    // size over the chart. It takes the geometry of its owner's screen itself.
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setGeometry(screen->geometry());
    // Closing releases the window: every double click makes a fresh viewer.
    setAttribute(Qt::WA_DeleteOnClose);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    m_fullDisp = new ImageControl;
    m_fullDisp->setObjectName(QStringLiteral("FullDisp"));
    m_fullDisp->setSwitches(
        DisplaySwitches { .centre = true, .proportional = true, .stretch = false });
    connect(m_fullDisp, &ImageControl::mouseDown, this, &TfrmFull::FullDispMouseDown);

    m_scrollArea = new QScrollArea;
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setWidgetResizable(false);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollArea->viewport()->setBackgroundRole(QPalette::Button);
    m_scrollArea->viewport()->setAutoFillBackground(true);
    m_scrollArea->setWidget(m_fullDisp);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scrollArea);
}

DisplayMode TfrmFull::mode() const
{
    const DisplaySwitches switches = m_fullDisp->switches();
    if (!switches.proportional)
        return DisplayMode::ActualSize;
    return switches.stretch ? DisplayMode::Enlarged : DisplayMode::Fit;
}

void TfrmFull::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the window's own show, not the platform's restore of a minimised window.
    if (!event->spontaneous())
        FormShow();
}

void TfrmFull::FormShow()
{
    const WaitCursor waitCursor;
    // The viewer opens in fit mode with FullDisp as large as the screen it is on, even where
    // the maximised window itself only covers the work area.
    const QScreen* screen = this->screen();
    const QSize screenSize = screen ? screen->size() : clientSize();
    m_fullDisp->resize(screenSize);
    m_fullDisp->setPicture(m_picture);
}

void TfrmFull::FullDispMouseDown(Qt::MouseButton button)
{
    if (button != Qt::RightButton) {
        accept();
        return;
    }

    DisplaySwitches switches = m_fullDisp->switches();
    if (switches.stretch || !switches.proportional) {
        if (scrollBarsOn()) {
            setScrollBars(Qt::ScrollBarAlwaysOff);
            m_fullDisp->resize(clientSize());
            switches.proportional = true;
        }
        switches.stretch = false;
        m_fullDisp->setSwitches(switches);
        return;
    }

    // Compared in device pixels: at a ratio of 2 a picture fits when it is no larger than
    // twice FullDisp's logical size.
    const QSize picture = m_fullDisp->picture().size();
    const QSize display = m_fullDisp->deviceSize();
    if (picture.width() <= display.width() && picture.height() <= display.height()) {
        switches.stretch = true;
        m_fullDisp->setSwitches(switches);
        return;
    }

    switches.proportional = false;
    m_fullDisp->setSwitches(switches);
    const QSize client = clientSize();
    const QSize pictureLogical = logicalSizeHolding(picture, m_fullDisp->devicePixelRatioF());
    m_fullDisp->resize(std::max(pictureLogical.width(), client.width()),
        std::max(pictureLogical.height(), client.height()));
    setScrollBars(Qt::ScrollBarAsNeeded);
}

bool TfrmFull::scrollBarsOn() const
{
    return m_scrollArea->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff
        || m_scrollArea->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void TfrmFull::setScrollBars(Qt::ScrollBarPolicy policy)
{
    if (policy == Qt::ScrollBarAlwaysOff) {
        // Without scroll bars the view must start at the origin again, FullDisp back at (0, 0).
        m_scrollArea->horizontalScrollBar()->setValue(0);
        m_scrollArea->verticalScrollBar()->setValue(0);
    }
    m_scrollArea->setHorizontalScrollBarPolicy(policy);
    m_scrollArea->setVerticalScrollBarPolicy(policy);
}

QSize TfrmFull::clientSize() const { return m_scrollArea->maximumViewportSize(); }

} // namespace ridgel
