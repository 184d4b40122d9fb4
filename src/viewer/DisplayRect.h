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
QRect drawnRect(QSize picture, QSize control, const DisplaySwitches& switches);

} // namespace ridgel
