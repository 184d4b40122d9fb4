// The value under the pointer over a shown chart, and the viewer's totals box.
#pragma once

#include "chart/ChartLayout.h"
#include "profile/ProfilePoint.h"
#include "profile/ProfileTotals.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

namespace ridgel {

class ImageControl;
class TfrmFull;

// What a readout needs of the last chart: its points (kept alive by their owner for as long
// as the source is in use), its geometry and its totals.
struct ReadoutSource {
    std::span<const ProfilePoint> points;
    ChartLayout layout;
    ProfileTotals totals;
};

enum class TotalsBox { Hidden, Shown };

// A transparent layer over an image control: a thin vertical line at the point nearest to
// the distance under the pointer and a small text with its distance, altitude and time of
// day; with TotalsBox::Shown also the profile's totals in a corner of the visible part that
// keeps clear of the profile. Everything is worked out from the control's drawn rectangle at
// the moment it is needed, so a change of display mode or scroll position is followed
// without a pointer move. The control's picture is never touched, and mouse events pass
// through to the control.
class PointerReadout : public QWidget {
    Q_OBJECT
public:
    PointerReadout(ImageControl* control, TotalsBox totalsBox);

    void setSource(std::shared_ptr<const ReadoutSource> source);

    // The point under the pointer; empty while the pointer is not over the drawn picture or
    // there is no chart to read.
    std::optional<std::size_t> pointIndex() const;
    // The readout's text for pointIndex(); empty when there is none.
    QString text() const;
    // Where the line and the readout box are drawn now, in the control's coordinates;
    // empty rectangles when nothing is shown.
    QRect lineRect() const;
    QRect readoutRect() const;
    QRect totalsRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Hit {
        std::size_t index = 0;
        int lineX = 0; // control coordinates
    };
    std::optional<Hit> hit() const;
    QRect readoutRectFor(const Hit& hit, const QString& text) const;
    QRect totalsRectNow() const;
    QRect visibleRect() const;
    void pointerMoved(std::optional<QPointF> position);

    ImageControl* m_control;
    TotalsBox m_totalsBox;
    std::shared_ptr<const ReadoutSource> m_source;
    std::optional<QPointF> m_pointer; // in the control's coordinates
    QRect m_painted; // what the line and the readout covered when last shown
};

// Lays a readout with the totals box over a viewer's image control.
PointerReadout* attachReadout(TfrmFull* viewer, std::shared_ptr<const ReadoutSource> source);

} // namespace ridgel
