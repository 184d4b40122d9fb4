// The full-screen viewer driven by real mouse presses on its image control, offscreen.
#include "viewer/FullViewer.h"

#include "GeometryPrinters.h"
#include "viewer/ImageControl.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace ridgel {

// Lets gtest print a DisplayMode by name when an EXPECT_EQ on modes fails. It is declared in
// namespace ridgel, where DisplayMode lives, so argument-dependent lookup finds it from the
// assertions below.
static std::ostream& operator<<(std::ostream& out, DisplayMode mode)
{
    switch (mode) {
    case DisplayMode::Fit:
        return out << "Fit";
    case DisplayMode::Enlarged:
        return out << "Enlarged";
    case DisplayMode::ActualSize:
        return out << "ActualSize";
    }
    // Reached only by a value outside the three named modes, which is then printed as its number.
    return out << "DisplayMode(" << static_cast<int>(mode) << ")";
}

namespace {

    // The viewer covers the primary screen, so every size a test expects is worked out from this
    // one, whatever the offscreen platform reports.
    QSize screenSize() { return QGuiApplication::primaryScreen()->size(); }

    // A picture with a distinct colour in each quarter, so scaling and placement show.
    QImage quarters(QSize size)
    {
        // White first, so an empty size still gives back a filled image without a painter ever
        // being opened on it.
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (size.isEmpty())
            return image;
        QPainter painter(&image);
        // Halves round down, and the right and bottom quarters take the remainder. With a width of
        // 5, red and green get 2 columns and blue and yellow get 3. With 2 by 2, each quarter is
        // exactly one pixel.
        const int halfW = size.width() / 2;
        const int halfH = size.height() / 2;
        painter.fillRect(0, 0, halfW, halfH, Qt::red);
        painter.fillRect(halfW, 0, size.width() - halfW, halfH, Qt::blue);
        painter.fillRect(0, halfH, halfW, size.height() - halfH, Qt::green);
        painter.fillRect(halfW, halfH, size.width() - halfW, size.height() - halfH, Qt::yellow);
        return image;
    }

    // The press lands at (10, 10) in the target's coordinates. sendEvent delivers it
    // synchronously, so any mode change or closing has already happened when this returns.
    void press(QWidget* target, Qt::MouseButton button)
    {
        const QPointF local(10, 10);
        QMouseEvent event(QEvent::MouseButtonPress, local, target->mapToGlobal(local), button,
            button, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // Black underneath means any pixel the widget leaves unpainted stays black, and so fails the
    // checks for the button-face colour.
    QImage rendered(QWidget* widget)
    {
        QImage image(widget->size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        widget->render(&image);
        return image;
    }

    // Opens a viewer the way the main window does, but without entering its modal loop.
    class FullViewerTest : public ::testing::Test {
    protected:
        // The QPointer reads null once the viewer has deleted itself on closing, and deleting a
        // null pointer does nothing, so tests that close the viewer leave nothing behind.
        void TearDown() override { delete m_viewer.data(); }

        TfrmFull* open(const QImage& picture)
        {
            m_viewer = new TfrmFull(nullptr, picture);
            m_viewer->show();
            // The offscreen platform applies the maximised geometry through its event queue.
            QCoreApplication::processEvents();
            return m_viewer;
        }

        // Every right click goes to the image control, not to the dialog, as a user's click would.
        void rightClick() { press(m_viewer->fullDisp(), Qt::RightButton); }
        // The viewport size with no scroll bars. Tests read it before switching to ActualSize,
        // where scroll bars may appear and shrink the real viewport.
        QSize client() const { return m_viewer->scrollArea()->maximumViewportSize(); }
        // In the image control's own coordinates, so it compares directly with pixels of an image
        // rendered from that control.
        QRect drawn() const { return m_viewer->fullDisp()->drawnRect(); }

        QPointer<TfrmFull> m_viewer;
    };

    // A 500 by 200 picture is smaller than any realistic screen, so Fit keeps its size and only
    // centres it.
    TEST_F(FullViewerTest, OpensFramelessMaximisedModalInFitModeAtScreenSize)
    {
        const QSize screen = screenSize();
        TfrmFull* viewer = open(quarters({ 500, 200 }));

        EXPECT_EQ(viewer->windowTitle(), QStringLiteral("frmFull"));
        EXPECT_TRUE(viewer->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_TRUE(viewer->windowState().testFlag(Qt::WindowMaximized));
        EXPECT_TRUE(viewer->isModal());
        EXPECT_TRUE(viewer->testAttribute(Qt::WA_DeleteOnClose));
        EXPECT_EQ(viewer->scrollArea()->frameShape(), QFrame::NoFrame);
        EXPECT_EQ(viewer->scrollArea()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_EQ(viewer->scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        EXPECT_EQ(viewer->mode(), DisplayMode::Fit);
        EXPECT_EQ(viewer->fullDisp()->geometry(), QRect(QPoint(0, 0), screen));
        EXPECT_EQ(viewer->fullDisp()->picture().size(), QSize(500, 200));
        EXPECT_EQ(
            drawn(), QRect((screen.width() - 500) / 2, (screen.height() - 200) / 2, 500, 200));
        // The wait cursor of the opening is gone again.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    // Opening sets and removes its own wait cursor. The caller's cross cursor must still be on top
    // afterwards, and the test removes it so the next test starts with no override cursor.
    TEST_F(FullViewerTest, OpeningLeavesACallersOverrideCursorInPlace)
    {
        QGuiApplication::setOverrideCursor(Qt::CrossCursor);
        open(quarters({ 50, 20 }));
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
        QGuiApplication::restoreOverrideCursor();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }

    // Blackening the caller's image after opening must leave the viewer's top-left pixel red, the
    // colour of the top-left quarter.
    TEST_F(FullViewerTest, KeepsItsOwnCopyOfThePicture)
    {
        QImage picture = quarters({ 40, 40 });
        open(picture);
        picture.fill(Qt::black);
        EXPECT_EQ(m_viewer->fullDisp()->picture().pixelColor(0, 0), QColor(Qt::red));
    }

    // Sizes relative to the screen, so the cases hold for any offscreen screen size.
    struct SequenceCase {
        const char* name;
        // A function of the screen size rather than a fixed size, so each case keeps its meaning
        // on any offscreen screen.
        QSize (*picture)(QSize screen);
        // The mode expected after each successive right click, starting from Fit after opening.
        std::vector<DisplayMode> afterEachRightClick;
    };

    std::ostream& operator<<(std::ostream& out, const SequenceCase& c) { return out << c.name; }

    // A picture that fits the screen in both directions alternates between Fit and Enlarged. One
    // that is larger in either direction, even by one pixel, alternates between Fit and
    // ActualSize. An empty picture behaves like a small one.
    const SequenceCase sequenceCases[] = {
        { "SmallerThanScreen", [](QSize s) { return s / 2; },
            { DisplayMode::Enlarged, DisplayMode::Fit, DisplayMode::Enlarged, DisplayMode::Fit } },
        { "ExactlyScreenSized", [](QSize s) { return s; },
            { DisplayMode::Enlarged, DisplayMode::Fit, DisplayMode::Enlarged } },
        { "WiderThanScreen", [](QSize s) { return QSize(s.width() + 288, 300); },
            { DisplayMode::ActualSize, DisplayMode::Fit, DisplayMode::ActualSize,
                DisplayMode::Fit } },
        { "TallerThanScreen", [](QSize s) { return QSize(100, s.height() + 1); },
            { DisplayMode::ActualSize, DisplayMode::Fit, DisplayMode::ActualSize } },
        { "OnePixelWiderThanScreen", [](QSize s) { return QSize(s.width() + 1, s.height()); },
            { DisplayMode::ActualSize, DisplayMode::Fit } },
        { "NoPicture", [](QSize) { return QSize(0, 0); },
            { DisplayMode::Enlarged, DisplayMode::Fit } },
    };

    class RightClickSequenceTest : public FullViewerTest,
                                   public ::testing::WithParamInterface<SequenceCase> { };

    TEST_P(RightClickSequenceTest, MovesBetweenModes)
    {
        const SequenceCase& c = GetParam();
        const QSize size = c.picture(screenSize());
        // An empty size opens the viewer with a null QImage rather than a painted picture of no
        // size.
        open(size.isEmpty() ? QImage() : quarters(size));
        ASSERT_EQ(m_viewer->mode(), DisplayMode::Fit);
        for (std::size_t i = 0; i < c.afterEachRightClick.size(); ++i) {
            rightClick();
            // A right click must only switch modes; the viewer is checked to still exist and stay
            // visible after each one.
            ASSERT_FALSE(m_viewer.isNull());
            EXPECT_TRUE(m_viewer->isVisible()) << "right click " << i + 1 << " closed the viewer";
            EXPECT_EQ(m_viewer->mode(), c.afterEachRightClick[i]) << "after right click " << i + 1;
            // Scroll bars are allowed only in ActualSize, where the picture can be larger than the
            // window; every other mode keeps them off.
            const Qt::ScrollBarPolicy bars = c.afterEachRightClick[i] == DisplayMode::ActualSize
                ? Qt::ScrollBarAsNeeded
                : Qt::ScrollBarAlwaysOff;
            EXPECT_EQ(m_viewer->scrollArea()->horizontalScrollBarPolicy(), bars);
            EXPECT_EQ(m_viewer->scrollArea()->verticalScrollBarPolicy(), bars);
        }
    }

    // Each instance is named after its case, so a failure names the picture shape.
    INSTANTIATE_TEST_SUITE_P(Pictures, RightClickSequenceTest, ::testing::ValuesIn(sequenceCases),
        [](const ::testing::TestParamInfo<SequenceCase>& param) {
            return std::string(param.param.name);
        });

    // A quarter of the width and an eighth of the height: small enough that Fit keeps the size,
    // and with a ratio that differs from the screen's, so Enlarged meets only one pair of sides.
    TEST_F(FullViewerTest, EnlargedModeFillsFullDispKeepingTheRatioAndFitModeKeepsItsSize)
    {
        const QSize screen = screenSize();
        const QSize picture(screen.width() / 4, screen.height() / 8);
        open(quarters(picture));

        rightClick();
        ASSERT_EQ(m_viewer->mode(), DisplayMode::Enlarged);
        EXPECT_EQ(m_viewer->fullDisp()->geometry(), QRect(QPoint(0, 0), screen));
        const QRect enlarged = drawn();
        // Touches one pair of sides, centred, the ratio kept to within the truncated pixel.
        EXPECT_TRUE(enlarged.width() == screen.width() || enlarged.height() == screen.height())
            << enlarged.width() << " x " << enlarged.height();
        EXPECT_LE(enlarged.width(), screen.width());
        EXPECT_LE(enlarged.height(), screen.height());
        // Compares width times picture height with height times picture width. Truncating the
        // drawn height by up to one pixel moves the right side by up to one picture width, hence
        // that tolerance.
        EXPECT_NEAR(static_cast<double>(enlarged.width()) * picture.height(),
            static_cast<double>(enlarged.height()) * picture.width(), picture.width());
        EXPECT_EQ(enlarged.x(), (screen.width() - enlarged.width()) / 2);
        EXPECT_EQ(enlarged.y(), (screen.height() - enlarged.height()) / 2);

        rightClick();
        ASSERT_EQ(m_viewer->mode(), DisplayMode::Fit);
        EXPECT_EQ(m_viewer->fullDisp()->geometry(), QRect(QPoint(0, 0), screen));
        EXPECT_EQ(drawn().size(), picture);
    }

    TEST_F(FullViewerTest, WidePictureShrinksToFitThenShowsAtActualSizeWithScrollBars)
    {
        const QSize screen = screenSize();
        // 288 pixels wider than the screen but only 300 high, so Fit is limited by the width and
        // the height shrinks below 300.
        const QSize picture(screen.width() + 288, 300);
        open(quarters(picture));

        // Fit: the width of the screen, the height cut down with the ratio, centred.
        const QRect fit = drawn();
        EXPECT_EQ(fit.x(), 0);
        EXPECT_EQ(fit.width(), screen.width());
        EXPECT_LT(fit.height(), 300);
        EXPECT_EQ(fit.y(), (screen.height() - fit.height()) / 2);

        // Taken in Fit mode, before ActualSize can bring in scroll bars.
        const QSize clientBefore = client();
        rightClick();
        ASSERT_EQ(m_viewer->mode(), DisplayMode::ActualSize);
        // The control widens to the picture but keeps the window's height, so the picture is
        // centred vertically within it.
        EXPECT_EQ(m_viewer->fullDisp()->size(), QSize(picture.width(), clientBefore.height()));
        EXPECT_EQ(drawn(), QRect(0, (clientBefore.height() - 300) / 2, picture.width(), 300));
        QScrollBar* horizontal = m_viewer->scrollArea()->horizontalScrollBar();
        // At least the overflow, since the bars shown in ActualSize can leave a viewport smaller
        // than clientBefore.
        EXPECT_GE(horizontal->maximum(), picture.width() - clientBefore.width());
    }

    TEST_F(FullViewerTest, TallPictureGetsFullDispAsWideAsTheWindowInActualSize)
    {
        const QSize screen = screenSize();
        const QSize picture(120, screen.height() + 50);
        open(quarters(picture));

        const QSize clientBefore = client();
        rightClick();
        ASSERT_EQ(m_viewer->mode(), DisplayMode::ActualSize);
        // The mirror of the wide case: the control keeps the window's width and grows to the
        // picture's height, so the picture is centred horizontally.
        EXPECT_EQ(m_viewer->fullDisp()->size(), QSize(clientBefore.width(), picture.height()));
        EXPECT_EQ(drawn(), QRect((clientBefore.width() - 120) / 2, 0, 120, picture.height()));
    }

    TEST_F(FullViewerTest, LeavingActualSizeResetsTheScrollPositionAndSizesFullDispToTheWindow)
    {
        const QSize screen = screenSize();
        // Larger than the screen in both directions, so both scroll bars have a range to move in.
        const QSize picture(screen.width() + 288, screen.height() + 100);
        open(quarters(picture));
        rightClick();
        ASSERT_EQ(m_viewer->mode(), DisplayMode::ActualSize);

        QScrollBar* horizontal = m_viewer->scrollArea()->horizontalScrollBar();
        QScrollBar* vertical = m_viewer->scrollArea()->verticalScrollBar();
        horizontal->setValue(100);
        vertical->setValue(40);
        ASSERT_EQ(horizontal->value(), 100);
        ASSERT_EQ(vertical->value(), 40);
        // The scroll area scrolls by moving the control to the negated bar values.
        ASSERT_EQ(m_viewer->fullDisp()->pos(), QPoint(-100, -40));

        rightClick();
        ASSERT_EQ(m_viewer->mode(), DisplayMode::Fit);
        EXPECT_EQ(horizontal->value(), 0);
        EXPECT_EQ(vertical->value(), 0);
        EXPECT_EQ(m_viewer->fullDisp()->pos(), QPoint(0, 0));
        EXPECT_EQ(m_viewer->fullDisp()->size(), client());
        // Matching both the viewport with no bars and the real viewport shows that no scroll bar
        // is left after going back to Fit.
        EXPECT_EQ(m_viewer->fullDisp()->size(), m_viewer->scrollArea()->viewport()->size());
        // Shrunk again inside the window, touching two of its sides.
        const QRect fit = drawn();
        EXPECT_TRUE(fit.width() == client().width() || fit.height() == client().height());
        EXPECT_TRUE(QRect(QPoint(0, 0), client()).contains(fit));
    }

    // The colours met along a line of pixels, each run of one colour counted once.
    std::vector<QColor> colourRuns(const QImage& image, QPoint from, QPoint step, int count)
    {
        std::vector<QColor> runs;
        // Walks count pixels from `from` by `step` and drops repeats of the previous colour. For
        // example red, red, blue, blue gives {red, blue}; a blended seam would add a third colour.
        for (int i = 0; i < count; ++i) {
            const QColor colour = image.pixelColor(from + step * i);
            if (runs.empty() || runs.back() != colour)
                runs.push_back(colour);
        }
        return runs;
    }

    TEST_F(FullViewerTest, ScaledPictureKeepsHardPixelEdges)
    {
        // Two by two pixels enlarged to hundreds: a line across the drawn area meets exactly
        // two colours, with no blend at the seam.
        open(quarters({ 2, 2 }));
        rightClick();
        ASSERT_EQ(m_viewer->mode(), DisplayMode::Enlarged);
        const QRect area = drawn();
        ASSERT_GE(area.width(), 100);
        // Renders only the control, so `area` indexes straight into the image.
        const QImage image = rendered(m_viewer->fullDisp());

        const std::vector<QColor> redToBlue { Qt::red, Qt::blue };
        const std::vector<QColor> redToGreen { Qt::red, Qt::green };
        const std::vector<QColor> greenToYellow { Qt::green, Qt::yellow };
        EXPECT_EQ(colourRuns(image, area.topLeft(), { 1, 0 }, area.width()), redToBlue);
        EXPECT_EQ(colourRuns(image, area.topLeft(), { 0, 1 }, area.height()), redToGreen);
        // bottomLeft is the last row inside the rectangle, because a QRect's bottom is its top
        // plus height minus one, so this line still crosses the picture.
        EXPECT_EQ(colourRuns(image, area.bottomLeft(), { 1, 0 }, area.width()), greenToYellow);
    }

    // The button face in a colour that no default palette has, distinct from the window's.
    class PaletteScope {
    public:
        // Saves the application palette, then sets Button, Window and Base to three different
        // colours. A pixel in the button colour therefore cannot come from the window or base
        // roles.
        PaletteScope()
            : m_saved(QApplication::palette())
        {
            QPalette palette = m_saved;
            palette.setColor(QPalette::Button, QColor(0x12, 0x34, 0x56));
            palette.setColor(QPalette::Window, QColor(0xfe, 0xdc, 0xba));
            palette.setColor(QPalette::Base, QColor(0xab, 0xcd, 0xef));
            QApplication::setPalette(palette);
        }
        // Restores the saved palette, so later tests see the default colours again.
        ~PaletteScope() { QApplication::setPalette(m_saved); }
        PaletteScope(const PaletteScope&) = delete;
        PaletteScope& operator=(const PaletteScope&) = delete;

    private:
        QPalette m_saved;
    };

    TEST_F(FullViewerTest, NullPictureShowsOnlyTheButtonFace)
    {
        // Kept for the whole test, so the changed palette covers both the opening and the
        // rendering.
        const PaletteScope palette;
        open(QImage());
        EXPECT_TRUE(m_viewer->fullDisp()->picture().isNull());

        const QImage image = rendered(m_viewer);
        const QColor buttonFace(0x12, 0x34, 0x56);
        // Two corners and the centre of the whole viewer: with no picture, each must show the
        // button face.
        const QPoint samples[] = { { 0, 0 }, { image.width() / 2, image.height() / 2 },
            { image.width() - 1, image.height() - 1 } };
        for (const QPoint& p : samples)
            EXPECT_EQ(image.pixelColor(p), buttonFace) << p.x() << ", " << p.y();
    }

    TEST_F(FullViewerTest, AroundThePictureShowsTheButtonFace)
    {
        const PaletteScope palette;
        open(quarters({ 40, 20 }));
        const QImage image = rendered(m_viewer);
        const QRect area = drawn();
        // The 40 by 20 picture is centred on the screen, so the pixel just left of it and the one
        // just right of its bottom-right corner both lie on the control's background.
        EXPECT_EQ(image.pixelColor(area.x() - 1, area.y()), QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(image.pixelColor(area.topLeft()), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(area.bottomRight()), QColor(Qt::yellow));
        EXPECT_EQ(image.pixelColor(area.right() + 1, area.bottom()), QColor(0x12, 0x34, 0x56));
    }

    class CloseButtonTest : public FullViewerTest,
                            public ::testing::WithParamInterface<Qt::MouseButton> { };

    // Any button except the right one closes the viewer with Accepted. It is hidden at once but
    // only deleted when deferred deletes are processed.
    TEST_P(CloseButtonTest, ClosesWithOkAndDeletesItself)
    {
        open(quarters({ 500, 200 }));
        int finishedWith = -1;
        QObject::connect(
            m_viewer, &QDialog::finished, [&finishedWith](int result) { finishedWith = result; });

        press(m_viewer->fullDisp(), GetParam());
        ASSERT_FALSE(m_viewer.isNull());
        EXPECT_FALSE(m_viewer->isVisible());
        EXPECT_EQ(finishedWith, QDialog::Accepted);

        // Runs the pending deleteLater, after which the QPointer reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m_viewer.isNull());
    }

    INSTANTIATE_TEST_SUITE_P(Buttons, CloseButtonTest,
        ::testing::Values(Qt::LeftButton, Qt::MiddleButton, Qt::BackButton),
        [](const ::testing::TestParamInfo<Qt::MouseButton>& param) {
            // Buttons without a case here are named by their numeric value, which keeps each
            // instance name unique.
            switch (param.param) {
            case Qt::LeftButton:
                return std::string("Left");
            case Qt::MiddleButton:
                return std::string("Middle");
            default:
                return "Button" + std::to_string(static_cast<int>(param.param));
            }
        });

    // Closing from Enlarged rather than from Fit must delete the viewer just the same.
    TEST_F(FullViewerTest, ClosingFromEnlargedModeAlsoDeletesIt)
    {
        open(quarters({ 500, 200 }));
        rightClick();
        ASSERT_EQ(m_viewer->mode(), DisplayMode::Enlarged);
        m_viewer->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(m_viewer.isNull());
    }

} // namespace
} // namespace ridgel
