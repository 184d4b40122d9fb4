// The value under the pointer over a shown chart, and the viewer's totals box.
#include "viewer/PointerReadout.h"

#include "viewer/FullViewer.h"
#include "viewer/ImageControl.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <array>
#include <cmath>
#include <utility>

namespace ridgel {

namespace {

    constexpr int PADDING_X = 4;
    constexpr int PADDING_Y = 2;
    constexpr int GAP_FROM_LINE = 6; // between the line and the readout box
    constexpr int RISE_ABOVE_POINTER = 8; // the readout sits above the pointer, off the hand
    constexpr int BOX_MARGIN = 6; // between the totals box and the visible edge

    const QColor LINE_COLOUR(200, 0, 0);
    const QColor BOX_FILL(255, 255, 255, 235);
    const QColor BOX_BORDER(96, 96, 96);

    QStringList totalsLines(const ProfileTotals& totals)
    {
        return { totalsLine(totals), totalsTimesLine(totals), ascentComparisonLine(totals) };
    }

    QSize textBoxSize(const QFontMetrics& metrics, const QStringList& lines)
    {
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        return { width + 2 * PADDING_X,
            static_cast<int>(lines.size()) * metrics.height() + 2 * PADDING_Y };
    }

    void paintTextBox(QPainter& painter, const QRect& box, const QStringList& lines)
    {
        painter.setPen(BOX_BORDER);
        painter.setBrush(BOX_FILL);
        // A 1-pixel outline drawn on the rectangle's edge: width and height one less.
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.setPen(Qt::black);
        const QFontMetrics metrics(painter.font());
        int y = box.top() + PADDING_Y;
        for (const QString& line : lines) {
            painter.drawText(
                QRect(box.left() + PADDING_X, y, box.width() - 2 * PADDING_X, metrics.height()),
                Qt::AlignLeft | Qt::AlignVCenter, line);
            y += metrics.height();
        }
    }

    // A rectangle moved as little as possible to lie inside `bounds` (its top-left wins when
    // it is larger than them).
    QRect keptInside(QRect rect, const QRect& bounds)
    {
        if (rect.right() > bounds.right())
            rect.moveRight(bounds.right());
        if (rect.bottom() > bounds.bottom())
            rect.moveBottom(bounds.bottom());
        if (rect.left() < bounds.left())
            rect.moveLeft(bounds.left());
        if (rect.top() < bounds.top())
            rect.moveTop(bounds.top());
        return rect;
    }

} // namespace

PointerReadout::PointerReadout(ImageControl* control, TotalsBox totalsBox)
    : QWidget(control)
    , m_control(control)
    , m_totalsBox(totalsBox)
{
    setObjectName(QStringLiteral("pointerReadout"));
    // A layer only: the control keeps every press, double click and its cursor.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setGeometry(control->rect());
    control->setMouseTracking(true);
    control->installEventFilter(this);
    show();
}

void PointerReadout::setSource(std::shared_ptr<const ReadoutSource> source)
{
    m_source = std::move(source);
    update();
}

std::optional<PointerReadout::Hit> PointerReadout::hit() const
{
    if (!m_source || !m_pointer || m_source->points.empty())
        return std::nullopt;
    const QImage& picture = m_control->picture();
    const QRect drawn = m_control->drawnRect();
    // A picture that is not this source's chart cannot be read with its scale.
    if (drawn.isEmpty() || picture.width() != m_source->layout.chartWidth)
        return std::nullopt;
    const QPointF p = *m_pointer;
    if (p.x() < drawn.left() || p.x() >= drawn.left() + drawn.width() || p.y() < drawn.top()
        || p.y() >= drawn.top() + drawn.height())
        return std::nullopt;

    // The pointer stands for the screen pixel it is on, taken at its centre; the picture is
    // scaled by drawn width / picture width.
    const double scale = static_cast<double>(drawn.width()) / picture.width();
    const double chartX = (p.x() + 0.5 - drawn.left()) / scale;
    const std::size_t index
        = nearestPointIndex(m_source->points, distanceAtChartX(m_source->layout, chartX));
    const int column = chartColumnOfDistance(m_source->layout, m_source->points[index].Distance);
    // The line goes through the middle of the point's column as it is shown.
    const int lineX = drawn.left() + static_cast<int>(std::floor((column + 0.5) * scale));
    return Hit { index, lineX };
}

std::optional<std::size_t> PointerReadout::pointIndex() const
{
    const std::optional<Hit> found = hit();
    if (!found)
        return std::nullopt;
    return found->index;
}

QString PointerReadout::text() const
{
    const std::optional<Hit> found = hit();
    return found ? readoutText(m_source->points[found->index]) : QString();
}

QRect PointerReadout::visibleRect() const
{
    // In actual-size mode the control is larger than the window; only its visible part counts.
    const QRect visible = m_control->visibleRegion().boundingRect();
    return visible.isEmpty() ? m_control->rect() : visible;
}

QRect PointerReadout::lineRect() const
{
    const std::optional<Hit> found = hit();
    if (!found)
        return {};
    const QRect drawn = m_control->drawnRect();
    return { found->lineX, drawn.top(), 1, drawn.height() };
}

QRect PointerReadout::readoutRect() const
{
    const std::optional<Hit> found = hit();
    return found ? readoutRectFor(*found, readoutText(m_source->points[found->index])) : QRect();
}

QRect PointerReadout::readoutRectFor(const Hit& found, const QString& label) const
{
    const QSize size = textBoxSize(QFontMetrics(font()), { label });
    // The box may stand over the background beside a narrow picture, never outside the view.
    const QRect bounds = visibleRect();
    QRect box(QPoint(found.lineX + GAP_FROM_LINE,
                  static_cast<int>(m_pointer->y()) - RISE_ABOVE_POINTER - size.height()),
        size);
    // Beside the line, right of it when there is room, else left, so the box never hides it.
    const int roomRight = bounds.right() - found.lineX - GAP_FROM_LINE + 1;
    const int roomLeft = found.lineX - GAP_FROM_LINE - bounds.left();
    if (roomRight < size.width() && roomLeft > roomRight)
        box.moveRight(found.lineX - GAP_FROM_LINE);
    return keptInside(box, bounds);
}

QRect PointerReadout::totalsRect() const { return totalsRectNow(); }

// The first of the visible part's corners (top right, top left, bottom right, bottom left)
// where the box covers the fewest outline vertices, that is, the least of the profile; a
// corner over the background beside the picture covers none.
QRect PointerReadout::totalsRectNow() const
{
    if (m_totalsBox == TotalsBox::Hidden || !m_source || m_source->totals.pointCount == 0)
        return {};
    const QImage& picture = m_control->picture();
    const QRect drawn = m_control->drawnRect();
    if (drawn.isEmpty() || picture.width() != m_source->layout.chartWidth)
        return {};
    const QSize size = textBoxSize(QFontMetrics(font()), totalsLines(m_source->totals));
    const QRect visible = visibleRect().adjusted(BOX_MARGIN, BOX_MARGIN, -BOX_MARGIN, -BOX_MARGIN);

    const double scaleX = static_cast<double>(drawn.width()) / picture.width();
    const double scaleY = static_cast<double>(drawn.height()) / picture.height();
    const auto covered = [&](const QRect& box) {
        if (!box.intersects(drawn))
            return 0;
        const double left = (box.left() - drawn.left()) / scaleX - 1;
        const double right = (box.left() + box.width() - drawn.left()) / scaleX + 1;
        const double bottom = (box.top() + box.height() - drawn.top()) / scaleY;
        int count = 0;
        for (const PixelPoint& vertex : m_source->layout.outline) {
            if (vertex.x >= left && vertex.x <= right && vertex.y < bottom)
                ++count;
        }
        return count;
    };

    const std::array<QRect, 4> corners {
        keptInside(QRect(QPoint(visible.right() - size.width() + 1, visible.top()), size), visible),
        keptInside(QRect(visible.topLeft(), size), visible),
        keptInside(
            QRect(QPoint(visible.right() - size.width() + 1, visible.bottom() - size.height() + 1),
                size),
            visible),
        keptInside(
            QRect(QPoint(visible.left(), visible.bottom() - size.height() + 1), size), visible),
    };
    QRect best = corners.front();
    int bestCovered = covered(best);
    for (std::size_t i = 1; i < corners.size() && bestCovered > 0; ++i) {
        const int c = covered(corners[i]);
        if (c < bestCovered) {
            best = corners[i];
            bestCovered = c;
        }
    }
    return best;
}

void PointerReadout::pointerMoved(std::optional<QPointF> position)
{
    m_pointer = position;
    const QRect now = lineRect().united(readoutRect());
    // Only what the readout covered before and covers now is painted again, so following
    // the pointer costs two small rectangles, not the whole scaled picture.
    update(m_painted.united(now));
    m_painted = now;
}

bool PointerReadout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::MouseMove:
            pointerMoved(static_cast<QMouseEvent*>(event)->position());
            break;
        case QEvent::Leave:
        case QEvent::Hide:
            pointerMoved(std::nullopt);
            break;
        case QEvent::Resize:
            setGeometry(m_control->rect());
            break;
        case QEvent::Move:
            // Scrolling moves the control: the totals box keeps to the visible corner.
            update();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PointerReadout::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.setFont(font());

    const QRect totals = totalsRectNow();
    if (!totals.isEmpty())
        paintTextBox(painter, totals, totalsLines(m_source->totals));

    const std::optional<Hit> found = hit();
    if (!found) {
        m_painted = QRect();
        return;
    }
    const QRect line = lineRect();
    painter.fillRect(line, LINE_COLOUR);
    const QString label = readoutText(m_source->points[found->index]);
    const QRect box = readoutRectFor(*found, label);
    paintTextBox(painter, box, { label });
    m_painted = line.united(box);
}

PointerReadout* attachReadout(TfrmFull* viewer, std::shared_ptr<const ReadoutSource> source)
{
    auto* readout = new PointerReadout(viewer->fullDisp(), TotalsBox::Shown);
    readout->setSource(std::move(source));
    return readout;
}

} // namespace ridgel
