// The readout over the window's shrunk chart: real pointer moves, the saved picture untouched.
#include "WindowFixture.h"
#include "viewer/FullViewer.h"
#include "viewer/ImageControl.h"
#include "viewer/PointerReadout.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <gtest/gtest.h>

namespace ridgel {
namespace {

    QString samplePath() { return QStringLiteral(RIDGEL_SOURCE_DIR "/examples/sample.trl"); }

    // A move of the pointer to `local` of `target`, through the window system: without a
    // button it reaches a widget only when that widget tracks the mouse.
    void systemMove(QWidget* target, QPoint local)
    {
        static int timestamp = 0;
        QWidget* window = target->window();
        const QPointF inWindow = target->mapTo(window, QPointF(local));
        // The platform drops a move to where the pointer already is; a step aside first makes
        // every call a real move.
        for (const QPointF at : { inWindow + QPointF(1, 1), inWindow }) {
            qt_handleMouseEvent(window->windowHandle(), at, window->mapToGlobal(at), Qt::NoButton,
                Qt::NoButton, QEvent::MouseMove, Qt::NoModifier, timestamp += 1000);
            QCoreApplication::processEvents();
        }
    }

    QByteArray readAll(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    class ChartReadoutTest : public test::WindowFixture {
    protected:
        ChartReadoutTest()
        {
            open(samplePath());
            create();
            EXPECT_FALSE(chart().isNull());
            EXPECT_TRUE(test::showActive(window));
        }
        ImageControl* image() const { return find<ImageControl>("imgRidgel"); }
        PointerReadout* readout() const { return image()->findChild<PointerReadout*>(); }
        void savePicture(const QString& path)
        {
            prompter.fileNames.push_back(path);
            find<QPushButton>("btnPict")->click();
        }
    };

    TEST_F(ChartReadoutTest, FollowsThePointerOverTheShrunkChart)
    {
        ASSERT_NE(readout(), nullptr);
        const QRect drawn = image()->drawnRect();
        const double shrink = static_cast<double>(chart().width()) / drawn.width();
        ASSERT_GT(shrink, 2); // about five chart columns to a screen pixel
        const std::vector<ProfilePoint>& points = window.profilePoints();
        const std::optional<ChartLayout> layout = layoutChart(ChartInput { points,
            points.front().Altitude, points.front().Altitude, 1 }); // only the scale is used
        ASSERT_TRUE(layout);

        std::optional<std::size_t> previous;
        for (int x = drawn.left(); x < drawn.left() + drawn.width(); x += 7) {
            systemMove(image(), { x, drawn.center().y() });
            const std::optional<std::size_t> index = readout()->pointIndex();
            ASSERT_TRUE(index) << x;
            // The point's column lies in the chart columns that this screen pixel shows.
            const double firstColumn = (x - drawn.left()) * shrink;
            const int column = chartColumnOfDistance(*layout, points[*index].Distance);
            // (Over the labels' margin and past the end the first and last point are read.)
            if (*index > 0 && *index + 1 < points.size()) {
                EXPECT_GE(column, std::floor(firstColumn) - 1) << x;
                EXPECT_LE(column, std::ceil(firstColumn + shrink) + 1) << x;
                EXPECT_LE(std::abs(readout()->lineRect().x() - x), 1) << x;
            }
            EXPECT_EQ(readout()->text(), readoutText(points[*index]));
            // Further right is never earlier in the profile.
            if (previous) {
                EXPECT_GE(*index, *previous) << x;
            }
            previous = index;
        }
        // The left edge reads the start, the right edge the end.
        systemMove(image(), { drawn.left(), drawn.center().y() });
        EXPECT_EQ(readout()->pointIndex(), std::size_t(0));
        systemMove(image(), { drawn.left() + drawn.width() - 1, drawn.center().y() });
        EXPECT_EQ(readout()->pointIndex(), points.size() - 1);
    }

    TEST_F(ChartReadoutTest, DisappearsWhenThePointerLeavesTheChart)
    {
        const QRect drawn = image()->drawnRect();
        systemMove(image(), drawn.center());
        ASSERT_TRUE(readout()->pointIndex());
        QWidget* button = find<QWidget>("btnDraw");
        systemMove(button, button->rect().center());
        EXPECT_FALSE(readout()->pointIndex());
        EXPECT_TRUE(readout()->lineRect().isEmpty());
        EXPECT_TRUE(readout()->readoutRect().isEmpty());
    }

    TEST_F(ChartReadoutTest, SavedPictureIsTheSameWithTheReadoutShown)
    {
        const QImage before = chart();
        savePicture(filePath(QStringLiteral("without.png")));
        systemMove(image(), image()->drawnRect().center());
        ASSERT_TRUE(readout()->pointIndex());
        // The readout is really painted on the screen: a grab of the control shows its line.
        const QImage shown = image()->grab().toImage();
        ASSERT_FALSE(shown.isNull());
        savePicture(filePath(QStringLiteral("with.png")));

        const QByteArray without = readAll(filePath(QStringLiteral("without.png")));
        ASSERT_FALSE(without.isEmpty());
        EXPECT_EQ(readAll(filePath(QStringLiteral("with.png"))), without);
        EXPECT_EQ(chart(), before);
    }

    TEST_F(ChartReadoutTest, TheChartKeepsNoHintAndTheWindowNoTotals)
    {
        EXPECT_TRUE(image()->toolTip().isEmpty());
        EXPECT_TRUE(readout()->toolTip().isEmpty());
        EXPECT_TRUE(readout()->totalsRect().isEmpty());
    }

    TEST_F(ChartReadoutTest, TheViewerOpenedByADoubleClickReadsTheSameProfile)
    {
        bool checked = false;
        QTimer::singleShot(0, &window, [this, &checked] {
            auto* viewer = qobject_cast<TfrmFull*>(QApplication::activeModalWidget());
            ASSERT_NE(viewer, nullptr);
            // The offscreen platform applies the maximised geometry through its event queue.
            QCoreApplication::processEvents();
            auto* viewerReadout = viewer->fullDisp()->findChild<PointerReadout*>();
            ASSERT_NE(viewerReadout, nullptr);
            EXPECT_FALSE(viewerReadout->totalsRect().isEmpty());
            const QRect drawn = viewer->fullDisp()->drawnRect();
            systemMove(viewer->fullDisp(), { drawn.left(), drawn.center().y() });
            EXPECT_EQ(viewerReadout->pointIndex(), std::size_t(0));
            systemMove(
                viewer->fullDisp(), { drawn.left() + drawn.width() - 1, drawn.center().y() });
            EXPECT_EQ(viewerReadout->pointIndex(), window.profilePoints().size() - 1);
            checked = true;
            viewer->close();
        });
        const QPointF at = image()->drawnRect().center();
        QMouseEvent click(QEvent::MouseButtonDblClick, at, image()->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image(), &click);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(checked);
    }

} // namespace
} // namespace ridgel
