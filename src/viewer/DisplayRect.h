// Where an image control draws its picture, from its centre, proportional and stretch switches.
#pragma once

#include <QRect>
#include <QSize>

namespace ridgel {

struct DisplaySwitches {
    bool centre = true;
    bool proportional = true;
    bool stretch = false;
};

// The rectangle, in control coordinates, that a picture of size `picture` occupies in a
// control of size `control`. Scaling keeps the aspect ratio (stored as a double, products
// in long double, truncated toward zero) when proportional is on.
//
// The picture is scaled when stretch is on, or when proportional is on and the picture is
// wider or taller than the control; otherwise it keeps its own size. A negative size counts
// as zero, and a picture without pixels is never scaled, so no size leads to a division by
// zero or an overflow.
QRect drawnRect(QSize picture, QSize control, const DisplaySwitches& switches);

// Pictures are placed in device pixels, so that at a device-pixel ratio above 1 a chart pixel
// is one pixel of the screen. The device pixels a control of `logical` size covers (whole
// pixels only), and the logical size whose device pixels hold `device` (rounded up).
QSize deviceSize(QSize logical, qreal ratio);
QSize logicalSizeHolding(QSize device, qreal ratio);

} // namespace ridgel
