// A double click on the chart opens a fresh modal viewer of it, every time.
#include "WindowFixture.h"
#include "viewer/FullViewer.h"
#include "viewer/ImageControl.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

namespace ridgel {
namespace {

using test::walk;

// Adds a helper that double-clicks the chart and reports what the viewer showed.
class ViewerOpeningTest : public test::WindowFixture {
protected:
    // `viewer` is a QPointer, so it becomes null once the viewer deletes itself; `waitCursor`
    // starts true, so a run in which the callback never ran fails the check for no cursor.
    struct Opened {
        QPointer<TfrmFull> viewer;
        QWidget* owner = nullptr;
        QImage picture;
        bool waitCursor = true;
    };

    // Double-clicks the chart; once the viewer runs, notes what it shows and closes it.
    Opened doubleClick()
    {
        Opened opened;
        // Tied to the window, the callback runs inside the viewer's modal loop that the double
        // click starts.
        QTimer::singleShot(0, &window, [&opened] {
            auto* viewer = qobject_cast<TfrmFull*>(QApplication::activeModalWidget());
            if (viewer == nullptr) {
                ADD_FAILURE() << "no modal viewer";
                return;
            }
            opened.viewer = viewer;
            opened.owner = viewer->parentWidget();
            opened.picture = viewer->fullDisp()->picture();
            opened.waitCursor = QGuiApplication::overrideCursor() != nullptr;
            // Closing ends the modal loop, and the double click returns.
            viewer->close();
        });
        QWidget* image = find<QWidget>("imgRidgel");
        const QPointF at(image->width() / 2.0, image->height() / 2.0);
        QMouseEvent click(QEvent::MouseButtonDblClick, at, image->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &click);
        // Runs the pending deferred deletions, so a viewer that deleted itself on closing is gone,
        // and its QPointer null, before the tests check it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return opened;
    }
};

TEST_F(ViewerOpeningTest, ShowsTheChartModallyAndIsGoneAfterClosing)
{
    open(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(60)));
    create();
    ASSERT_FALSE(chart().isNull());
    window.show();

    const Opened opened = doubleClick();

    EXPECT_EQ(opened.owner, &window);
    EXPECT_EQ(opened.picture, chart());
    EXPECT_FALSE(opened.waitCursor);
    EXPECT_TRUE(opened.viewer.isNull()); // deleted itself on closing
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// With no track open, two double clicks each open their own viewer, and no box or dialog comes up.
TEST_F(ViewerOpeningTest, OpensWithoutAChartAndAfreshOnEveryDoubleClick)
{
    window.show();
    const Opened first = doubleClick();
    const Opened second = doubleClick();

    EXPECT_EQ(first.owner, &window);
    EXPECT_EQ(second.owner, &window);
    // Without a chart, the viewer's picture is either null or of empty size.
    EXPECT_TRUE(first.picture.isNull() || first.picture.size().isEmpty());
    EXPECT_TRUE(first.viewer.isNull());
    EXPECT_TRUE(second.viewer.isNull());
    EXPECT_TRUE(prompter.shown.empty());
}

} // namespace
} // namespace ridgel
