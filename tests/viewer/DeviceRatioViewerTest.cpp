// The viewer and the image control in device pixels: at a device-pixel ratio above 1 a chart
// pixel is one pixel of the screen. ctest runs these once more with QT_SCALE_FACTOR=2 and
// RIDGEL_EXPECT_RATIO=2; without them they check the same at the ratio of 1.
#include "GeometryPrinters.h"
#include "viewer/DisplayRect.h"
#include "viewer/FullViewer.h"
#include "viewer/ImageControl.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace ridgel {
namespace {

    struct DeviceSizeCase {
        QSize logical;
        qreal ratio;
        QSize device;
        QSize holding; // the logical size whose device pixels hold `device`
    };

    void PrintTo(const DeviceSizeCase& c, std::ostream* out)
    {
        *out << c.logical.width() << "x" << c.logical.height() << " at " << c.ratio;
    }

    class DeviceSizes : public ::testing::TestWithParam<DeviceSizeCase> { };

    TEST_P(DeviceSizes, CoverWholeDevicePixelsAndRoundTrip)
    {
        const DeviceSizeCase& c = GetParam();
        EXPECT_EQ(deviceSize(c.logical, c.ratio), c.device);
        EXPECT_EQ(logicalSizeHolding(c.device, c.ratio), c.holding);
    }

    INSTANTIATE_TEST_SUITE_P(Cases, DeviceSizes,
        ::testing::Values(DeviceSizeCase { { 960, 540 }, 2.0, { 1920, 1080 }, { 960, 540 } },
            DeviceSizeCase { { 1920, 1080 }, 1.0, { 1920, 1080 }, { 1920, 1080 } },
            DeviceSizeCase { { 1280, 720 }, 1.5, { 1920, 1080 }, { 1280, 720 } },
            // Half a device pixel is no pixel; a picture of an odd width needs the next point.
            DeviceSizeCase { { 1281, 1 }, 1.5, { 1921, 1 }, { 1281, 1 } },
            DeviceSizeCase { { 1, 1 }, 2.0, { 2, 2 }, { 1, 1 } },
            DeviceSizeCase { { 0, -5 }, 2.0, { 0, 0 }, { 0, 0 } },
            // A ratio that is no ratio counts as 1.
            DeviceSizeCase { { 30, 20 }, 0.0, { 30, 20 }, { 30, 20 } }));

    // One pixel wide stripes in both directions: any doubling or dropping of a row or column
    // shows as a wrong colour at a known place.
    QImage checkerboard(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, (x + y) % 2 ? qRgb(200, 30, 30) : qRgb(20, 20, 160));
        }
        return image;
    }

    class ViewerDeviceRatio : public ::testing::Test {
    protected:
        void SetUp() override
        {
            m_screen = QGuiApplication::primaryScreen();
            ASSERT_NE(m_screen, nullptr);
            const QByteArray expected = qgetenv("RIDGEL_EXPECT_RATIO");
            if (!expected.isEmpty()) {
                ASSERT_EQ(m_screen->devicePixelRatio(), expected.toDouble())
                    << "QT_SCALE_FACTOR did not give the ratio this run is for";
            }
            m_ratio = m_screen->devicePixelRatio();
            m_deviceScreen = deviceSize(m_screen->size(), m_ratio);
        }
        void TearDown() override { delete m_viewer.data(); }

        TfrmFull* open(const QImage& picture)
        {
            m_viewer = new TfrmFull(nullptr, picture);
            m_viewer->show();
            QCoreApplication::processEvents();
            return m_viewer;
        }
        void rightClick()
        {
            const QPointF at(1, 1);
            QMouseEvent press(QEvent::MouseButtonPress, at, m_viewer->fullDisp()->mapToGlobal(at),
                Qt::RightButton, Qt::RightButton, Qt::NoModifier);
            QApplication::sendEvent(m_viewer->fullDisp(), &press);
        }
        QRect drawn() const { return m_viewer->fullDisp()->drawnDeviceRect(); }

        // The control as painted, in device pixels.
        QImage painted() const
        {
            QPixmap grabbed = m_viewer->fullDisp()->grab();
            return grabbed.toImage().convertToFormat(QImage::Format_RGB32);
        }

        // True when every pixel of `picture` is found once, unscaled, at `at` in `image`.
        static bool copiedPixelForPixel(const QImage& image, const QImage& picture, QPoint at)
        {
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (image.pixel(at.x() + x, at.y() + y) != picture.pixel(x, y))
                        return false;
                }
            }
            return true;
        }

        QScreen* m_screen = nullptr;
        qreal m_ratio = 1;
        QSize m_deviceScreen;
        QPointer<TfrmFull> m_viewer;
    };

    TEST_F(ViewerDeviceRatio, FitModeShowsASmallChartPixelForPixelAndEnlargesInDevicePixels)
    {
        const QSize size(m_deviceScreen.width() / 2 + 1, m_deviceScreen.height() / 4 + 1);
        const QImage picture = checkerboard(size);
        open(picture);

        const QRect fit = drawn();
        EXPECT_EQ(fit.size(), size);
        EXPECT_EQ(fit.topLeft(),
            QPoint((m_deviceScreen.width() - size.width()) / 2,
                (m_deviceScreen.height() - size.height()) / 2));
        const QImage shown = painted();
        ASSERT_EQ(shown.size(), m_deviceScreen);
        EXPECT_TRUE(copiedPixelForPixel(shown, picture, fit.topLeft()));

        rightClick();
        EXPECT_EQ(m_viewer->mode(), DisplayMode::Enlarged);
        EXPECT_EQ(drawn(), drawnRect(size, m_deviceScreen, { true, true, true }));
        EXPECT_EQ(drawn().width(), m_deviceScreen.width());
    }

    TEST_F(ViewerDeviceRatio, AChartWiderThanTheDeviceScreenShrinksAndThenShowsAtActualSize)
    {
        // Wider than the screen in device pixels, but narrower than twice its logical width.
        const QSize size(m_deviceScreen.width() + 37, 61);
        const QImage picture = checkerboard(size);
        open(picture);

        EXPECT_EQ(drawn().width(), m_deviceScreen.width());

        rightClick();
        ASSERT_EQ(m_viewer->mode(), DisplayMode::ActualSize);
        EXPECT_EQ(drawn().size(), size);
        // FullDisp holds every device pixel of the picture, and no more than it must.
        const QSize display = m_viewer->fullDisp()->deviceSize();
        EXPECT_GE(display.width(), size.width());
        EXPECT_LT(display.width(), size.width() + 2 * static_cast<int>(std::ceil(m_ratio)));
        const QImage shown = painted();
        EXPECT_TRUE(copiedPixelForPixel(shown, picture, drawn().topLeft()));

        rightClick();
        EXPECT_EQ(m_viewer->mode(), DisplayMode::Fit);
    }

    // Without a window manager nothing maximises the viewer: it sets its geometry itself, to the
    // screen its owner is on, before it is shown.
    TEST_F(ViewerDeviceRatio, CoversItsOwnersScreenBeforeAnyWindowManagerActs)
    {
        QWidget owner;
        owner.setGeometry(40, 40, 200, 100);
        owner.show();
        QCoreApplication::processEvents();

        m_viewer = new TfrmFull(&owner, checkerboard({ 30, 20 }));
        EXPECT_EQ(m_viewer->geometry(), owner.screen()->geometry());
        m_viewer->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(m_viewer->geometry(), owner.screen()->geometry());
        EXPECT_EQ(m_viewer->fullDisp()->size(), owner.screen()->size());
        EXPECT_EQ(m_viewer->fullDisp()->deviceSize(), m_deviceScreen);
    }

} // namespace
} // namespace ridgel
