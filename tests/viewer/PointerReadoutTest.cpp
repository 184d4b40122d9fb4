// The readout under the pointer in the viewer, in each display mode, driven by real moves.
#include "viewer/PointerReadout.h"

#include "chart/ChartImage.h"
#include "viewer/FullViewer.h"
#include "viewer/ImageControl.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

// The window-system entry that delivers a mouse event as the platform would: a move without a
// button reaches a widget only when it tracks the mouse.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
    Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type, Qt::KeyboardModifiers mods,
    int timestamp);
QT_END_NAMESPACE

namespace ridgel {
namespace {

    int nextTimestamp()
    {
        static int timestamp = 0;
        return timestamp += 1000;
    }

    // A move of the pointer to `local` of `target`, through the window system.
    void systemMove(QWidget* target, QPoint local)
    {
        QWidget* window = target->window();
        const QPointF inWindow = target->mapTo(window, QPointF(local));
        // The platform drops a move to where the pointer already is; a step aside first makes
        // every call a real move.
        for (const QPointF at : { inWindow + QPointF(1, 1), inWindow }) {
            qt_handleMouseEvent(window->windowHandle(), at, window->mapToGlobal(at), Qt::NoButton,
                Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, nextTimestamp());
            QCoreApplication::processEvents();
        }
    }

    void systemPress(QWidget* target, QPoint local, Qt::MouseButton button)
    {
        QWidget* window = target->window();
        const QPointF inWindow = target->mapTo(window, QPointF(local));
        const QPointF global = window->mapToGlobal(inWindow);
        qt_handleMouseEvent(window->windowHandle(), inWindow, global, button, button,
            QEvent::MouseButtonPress, Qt::NoModifier, nextTimestamp());
        qt_handleMouseEvent(window->windowHandle(), inWindow, global, Qt::NoButton, button,
            QEvent::MouseButtonRelease, Qt::NoModifier, nextTimestamp());
        QCoreApplication::processEvents();
    }

    // One point per metre, so the chart has one metre per pixel and column 36 + k holds
    // point k alone; the altitude stays at 100 m up to `flatM` and then climbs to 300 m.
    std::vector<ProfilePoint> metrePoints(int lengthM, int flatM)
    {
        std::vector<ProfilePoint> points;
        for (int k = 0; k <= lengthM; ++k)
            points.push_back({ static_cast<float>(k),
                100.0f
                    + 200.0f * static_cast<float>(std::max(0, k - flatM))
                        / static_cast<float>(lengthM - flatM),
                45000.0 + k / 86400.0 });
        return points;
    }

    // The picture of the chart's size with each column painted in a colour that names it, so
    // the column shown under any screen pixel can be read back from the screen.
    QImage columnCodedPicture(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int x = 0; x < size.width(); ++x) {
            const QRgb colour = qRgb(x & 0xFF, x >> 8, 77);
            for (int y = 0; y < size.height(); ++y)
                image.setPixel(x, y, colour);
        }
        return image;
    }

    class ViewerReadoutTest : public ::testing::Test {
    protected:
        void TearDown() override { delete m_viewer.data(); }

        // A viewer of the profile's chart (column-coded or the real one) with a readout over it.
        void open(int lengthM, std::int16_t exaggeration, bool realChart = false, int flatM = 0)
        {
            m_points = metrePoints(lengthM, flatM);
            const std::optional<ChartLayout> layout
                = layoutChart(ChartInput { m_points, 100, 300, exaggeration });
            ASSERT_TRUE(layout);
            ASSERT_EQ(layout->metresPerPixel, 1.0f);
            const QImage picture = realChart
                ? renderChart(*layout)
                : columnCodedPicture({ layout->chartWidth, layout->chartHeight() });
            auto source = std::make_shared<const ReadoutSource>(
                ReadoutSource { m_points, *layout, computeTotals(m_points) });
            m_viewer = new TfrmFull(nullptr, picture);
            m_readout = attachReadout(m_viewer, source);
            m_viewer->show();
            QCoreApplication::processEvents();
        }

        ImageControl* control() const { return m_viewer->fullDisp(); }

        // The picture column that the control shows at `local`, read from its own painting
        // (without the readout, which is a child).
        int shownColumn(QPoint local) const
        {
            QImage pixel(1, 1, QImage::Format_RGB32);
            control()->render(&pixel, QPoint(), QRegion(QRect(local, QSize(1, 1))),
                QWidget::DrawWindowBackground);
            const QRgb colour = pixel.pixel(0, 0);
            EXPECT_EQ(qBlue(colour), 77) << "no picture at " << local.x() << "," << local.y();
            return qRed(colour) + 256 * qGreen(colour);
        }

        // Moves the pointer through the window system and checks that the readout names the
        // point drawn in the column under it.
        void expectPointUnder(QPoint local)
        {
            systemMove(control(), local);
            const int column = shownColumn(local);
            const std::optional<std::size_t> index = m_readout->pointIndex();
            ASSERT_TRUE(index) << "no readout at " << local.x();
            // Column 36 + k holds point k; a scaled picture may show the pointer's pixel
            // taken from a neighbouring column.
            const int expected
                = std::clamp(column - CHART_MARGIN_LEFT, 0, static_cast<int>(m_points.size()) - 1);
            EXPECT_NEAR(static_cast<double>(*index), expected, 1.0) << "at x " << local.x();
            EXPECT_EQ(m_readout->text(), readoutText(m_points[*index]));
            // The line stands within one shown column of the pointer (over the labels' margin
            // and past the end it stands at the first or last point).
            const QRect drawn = control()->drawnRect();
            const double columnWidth
                = static_cast<double>(drawn.width()) / control()->picture().width();
            if (*index > 0 && *index + 1 < m_points.size()) {
                EXPECT_LE(std::abs(m_readout->lineRect().x() - local.x()), columnWidth + 1.0)
                    << "at x " << local.x();
            }
            EXPECT_EQ(m_readout->lineRect().height(), drawn.height());
            // The readout box lies in the visible part of the control, clear of the line.
            EXPECT_TRUE(
                control()->visibleRegion().boundingRect().contains(m_readout->readoutRect()));
            EXPECT_FALSE(m_readout->readoutRect().intersects(m_readout->lineRect()))
                << "at x " << local.x() << ": box " << m_readout->readoutRect().x() << "+"
                << m_readout->readoutRect().width() << ", line " << m_readout->lineRect().x();
        }

        void expectAcrossThePicture()
        {
            const QRect visible
                = control()->visibleRegion().boundingRect().intersected(control()->drawnRect());
            ASSERT_FALSE(visible.isEmpty());
            const int y = visible.center().y();
            for (int step = 0; step <= 10; ++step)
                expectPointUnder({ visible.left() + (visible.width() - 1) * step / 10, y });
        }

        std::vector<ProfilePoint> m_points;
        QPointer<TfrmFull> m_viewer;
        PointerReadout* m_readout = nullptr;
    };

    TEST_F(ViewerReadoutTest, FitModeShrinksAWideChart)
    {
        open(2048, 1);
        ASSERT_EQ(m_viewer->mode(), DisplayMode::Fit);
        ASSERT_LT(control()->drawnRect().width(), control()->picture().width());
        expectAcrossThePicture();
    }

    TEST_F(ViewerReadoutTest, FitModeAtOwnSizeAndEnlargedMode)
    {
        open(300, 0); // exaggeration 0: a low picture that fits small screens too
        ASSERT_EQ(m_viewer->mode(), DisplayMode::Fit);
        ASSERT_EQ(control()->drawnRect().size(), control()->picture().size());
        expectAcrossThePicture();

        // The right button switches modes as before; the readout follows without a move.
        const QPoint pointer = control()->drawnRect().center();
        systemMove(control(), pointer);
        const std::optional<std::size_t> atOwnSize = m_readout->pointIndex();
        systemPress(control(), pointer, Qt::RightButton);
        ASSERT_EQ(m_viewer->mode(), DisplayMode::Enlarged);
        ASSERT_GT(control()->drawnRect().width(), control()->picture().width());
        EXPECT_NE(m_readout->pointIndex(), atOwnSize);
        expectAcrossThePicture();
    }

    TEST_F(ViewerReadoutTest, ActualSizeModeWithScrolling)
    {
        open(2048, 1);
        systemPress(control(), control()->drawnRect().center(), Qt::RightButton);
        ASSERT_EQ(m_viewer->mode(), DisplayMode::ActualSize);
        QScrollBar* bar = m_viewer->scrollArea()->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        bar->setValue(bar->maximum() / 2);
        QCoreApplication::processEvents();
        expectAcrossThePicture();
        // At actual size the pointer's own column is read, exactly.
        const QPoint local(bar->value() + 100, control()->drawnRect().center().y());
        systemMove(control(), local);
        EXPECT_EQ(m_readout->pointIndex(), std::size_t(bar->value() + 100 - CHART_MARGIN_LEFT));
        EXPECT_EQ(m_readout->lineRect().x(), local.x());
    }

    TEST_F(ViewerReadoutTest, HiddenOffThePictureAndOnceThePointerLeaves)
    {
        open(300, 0); // exaggeration 0: a low picture that fits small screens too
        const QRect drawn = control()->drawnRect();
        systemMove(control(), drawn.center());
        ASSERT_TRUE(m_readout->pointIndex());
        // The background beside the picture shows nothing.
        systemMove(control(), { drawn.left() - 5, drawn.center().y() });
        EXPECT_FALSE(m_readout->pointIndex());
        EXPECT_TRUE(m_readout->lineRect().isEmpty());
        systemMove(control(), drawn.center());
        ASSERT_TRUE(m_readout->pointIndex());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(control(), &leave);
        EXPECT_FALSE(m_readout->pointIndex());
        EXPECT_TRUE(m_readout->text().isEmpty());
    }

    TEST_F(ViewerReadoutTest, LeftButtonStillClosesTheViewer)
    {
        open(300, 0); // exaggeration 0: a low picture that fits small screens too
        systemMove(control(), control()->drawnRect().center());
        ASSERT_TRUE(m_readout->pointIndex());
        systemPress(control(), control()->drawnRect().center(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m_viewer.isNull());
    }

    // A chart that fills the screen's height, flat and then climbing to its top at the right:
    // the totals box must find a corner where it hides none of the profile's fill.
    TEST_F(ViewerReadoutTest, TotalsBoxKeepsClearOfTheProfile)
    {
        open(2048, 10, true, 1600);
        const QRect box = m_readout->totalsRect();
        ASSERT_FALSE(box.isEmpty());
        const QRect visible = control()->visibleRegion().boundingRect();
        EXPECT_TRUE(visible.contains(box));

        const QRect drawn = control()->drawnRect();
        const QImage& picture = control()->picture();
        const auto coveredFill = [&](const QRect& area) {
            int covered = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    if (!drawn.contains(x, y))
                        continue;
                    const int px = (x - drawn.left()) * picture.width() / drawn.width();
                    const int py = (y - drawn.top()) * picture.height() / drawn.height();
                    if (picture.pixelColor(px, py) == QColor(192, 220, 192))
                        ++covered;
                }
            }
            return covered;
        };
        EXPECT_EQ(coveredFill(box), 0);
        // The first corner tried, the top right, would have hidden the climb.
        const QRect topRight(
            QPoint(visible.right() - 6 - box.width() + 1, visible.top() + 6), box.size());
        EXPECT_GT(coveredFill(topRight), 0);
    }

} // namespace
} // namespace ridgel
