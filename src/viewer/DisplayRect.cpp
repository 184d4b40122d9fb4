// Where an image control draws its picture: the scaling and centring rules of the controls.
#include "viewer/DisplayRect.h"

#include <algorithm>
#include <cmath>

namespace ridgel {

namespace {

    // Conversion to int cuts toward zero, which is the truncation the scaled sizes use. The
    // callers only pass values between 0 and the larger control side, so it cannot overflow.
    int truncToInt(long double value) { return static_cast<int>(value); }

    // The ratio is rounded to a double once and every quotient and product is then formed
    // from that rounded value in long double: a 1 x 3 picture in a control 1080 high is drawn
    // 359 wide, not 360, and the drawn sizes must match that pixel for pixel.
    QSize proportionalSize(int w, int h, int cw, int ch)
    {
        const double aspect = static_cast<double>(w) / static_cast<double>(h);
        const long double a = aspect;
        int dw = 0;
        int dh = 0;
        if (w > h) {
            dw = cw;
            dh = truncToInt(static_cast<long double>(cw) / a);
            if (dh > ch) {
                dh = ch;
                dw = truncToInt(static_cast<long double>(ch) * a);
            }
        } else {
            dh = ch;
            dw = truncToInt(static_cast<long double>(ch) * a);
            if (dw > cw) {
                dw = cw;
                dh = truncToInt(static_cast<long double>(cw) / a);
            }
        }
        return QSize(dw, dh);
    }

} // namespace

QRect drawnRect(QSize picture, QSize control, const DisplaySwitches& switches)
{
    const int w = std::max(picture.width(), 0);
    const int h = std::max(picture.height(), 0);
    const int cw = std::max(control.width(), 0);
    const int ch = std::max(control.height(), 0);

    QSize drawn(w, h);
    const bool larger = w > cw || h > ch;
    if (switches.stretch || (switches.proportional && larger)) {
        if (!switches.proportional)
            drawn = QSize(cw, ch);
        else if (w > 0 && h > 0)
            drawn = proportionalSize(w, h, cw, ch);
        // A picture without pixels has no aspect ratio to keep; it stays as it is.
    }

    QPoint origin(0, 0);
    if (switches.centre) {
        // Integer division cuts toward zero, so a picture one pixel wider than its control
        // starts at 0, not at -1.
        origin = QPoint((cw - drawn.width()) / 2, (ch - drawn.height()) / 2);
    }
    return QRect(origin, drawn);
}

QSize deviceSize(QSize logical, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    // A small tolerance keeps 1281 x 1.5 at 1921 despite the ratio's rounding.
    const auto scale = [ratio](int side) {
        return static_cast<int>(std::floor(std::max(side, 0) * ratio + 1e-6));
    };
    return QSize(scale(logical.width()), scale(logical.height()));
}

QSize logicalSizeHolding(QSize device, qreal ratio)
{
    if (ratio <= 0)
        ratio = 1;
    const auto scale = [ratio](int side) {
        return static_cast<int>(std::ceil(std::max(side, 0) / ratio - 1e-6));
    };
    return QSize(scale(device.width()), scale(device.height()));
}

} // namespace ridgel
