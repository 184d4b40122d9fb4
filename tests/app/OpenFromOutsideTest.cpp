// A track file named on the command line or dropped on the window opens as a chosen one; the
// keyboard shortcuts act as their buttons.
#include "WindowFixture.h"
#include "viewer/FullViewer.h"

#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace ridgel {
namespace {

    using test::Shown;
    using test::walk;

    class OpenFromOutsideTest : public test::WindowFixture {
    protected:
        // A log whose first time stamps leave the record size open, so the question is asked.
        QString unsureTrack()
        {
            return test::writeTrack(dir, QStringLiteral("unsure.trl"), walk(10, 0x5000FFFEu, 1));
        }

        // What the boxes showed, without the open dialog itself.
        static std::vector<std::pair<Shown::Kind, QString>> boxes(const test::ScriptedPrompter& p)
        {
            std::vector<std::pair<Shown::Kind, QString>> result;
            for (const Shown& s : p.shown) {
                if (s.kind != Shown::Kind::OpenDialog)
                    result.emplace_back(s.kind, s.text);
            }
            return result;
        }
    };

    // Each way in against the open command with the same file chosen in its dialog, in a second
    // window: the same boxes, the same answers used, the same state afterwards.
    TEST_F(OpenFromOutsideTest, OpenTrackFileDoesWhatTheOpenCommandDoes)
    {
        const QString paths[] = { test::writeTrack(dir, QStringLiteral("walk.trl"), walk(12)),
            unsureTrack(), filePath(QStringLiteral("missing.trl")) };
        for (const QString& path : paths) {
            SCOPED_TRACE(path.toStdString());
            test::ScriptedPrompter viaDialog;
            viaDialog.fileNames.push_back(path);
            viaDialog.answers.push_back(ConfirmAnswer::No);
            TfrmRidgel other(viaDialog);
            other.findChild<QComboBox*>(QStringLiteral("cbTZone"))
                ->setCurrentIndex(test::ZONE_PLUS_9);
            other.findChild<QPushButton*>(QStringLiteral("btnTrlOpen"))->click();

            test::ScriptedPrompter direct;
            direct.answers.push_back(ConfirmAnswer::No);
            TfrmRidgel window2(direct);
            window2.findChild<QComboBox*>(QStringLiteral("cbTZone"))
                ->setCurrentIndex(test::ZONE_PLUS_9);
            window2.openTrackFile(path);

            EXPECT_EQ(boxes(direct), boxes(viaDialog));
            EXPECT_EQ(direct.answers.size(), viaDialog.answers.size());
            EXPECT_EQ(window2.trackFileName(), other.trackFileName());
            EXPECT_EQ(window2.recordSize(), other.recordSize());
        }
    }

    TEST_F(OpenFromOutsideTest, OpenTrackFileAsksForAZoneFirst)
    {
        zones()->setCurrentIndex(-1);
        window.openTrackFile(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(12)));
        EXPECT_EQ(prompter.messages(),
            QStringList { QStringLiteral("タイムゾーンを一覧から選択してください。") });
        EXPECT_TRUE(window.trackFileName().isEmpty());
    }

    // Drops go where the window system sends them: to the control under the point, from which
    // Qt hands them on to the first one that takes drops.
    class DropTest : public OpenFromOutsideTest {
    protected:
        // Drags `urls` over the middle of `target` and drops them; true when the drop was taken.
        bool drop(QWidget* target, const QList<QUrl>& urls)
        {
            QMimeData data;
            data.setUrls(urls);
            const QPointF at = QPointF(target->rect().center());
            QDragEnterEvent enter(
                at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDragMoveEvent move(
                at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &move);
            if (!enter.isAccepted() || !move.isAccepted()) {
                QDragLeaveEvent leave;
                QApplication::sendEvent(target, &leave);
                return false;
            }
            QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &dropped);
            test::settle();
            return dropped.isAccepted();
        }
    };

    TEST_F(DropTest, TheFirstOfSeveralDroppedFilesOpensOnTheChart)
    {
        ASSERT_TRUE(test::showActive(window));
        const QString first = test::writeTrack(dir, QStringLiteral("first.trl"), walk(12));
        const QString second = test::writeTrack(dir, QStringLiteral("second.trl"), walk(30));

        EXPECT_TRUE(drop(find<QWidget>("imgRidgel"),
            { QUrl(QStringLiteral("https://example.invalid/x.trl")), QUrl::fromLocalFile(first),
                QUrl::fromLocalFile(second) }));

        EXPECT_EQ(window.trackFileName(), first);
        EXPECT_EQ(window.recordSize(), 16);
        EXPECT_EQ(mean()->text(), QStringLiteral("___4"));
        EXPECT_TRUE(pathLabel()->text().endsWith(QStringLiteral("first.trl")));
        EXPECT_TRUE(prompter.shown.empty()); // no dialog, no box
    }

    TEST_F(DropTest, AnUnsureFileAsksTheQuestionAfterTheDrop)
    {
        ASSERT_TRUE(test::showActive(window));
        prompter.answers.push_back(ConfirmAnswer::Yes);
        EXPECT_TRUE(drop(find<QWidget>("Label5"), { QUrl::fromLocalFile(unsureTrack()) }));
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0].kind, Shown::Kind::Confirm);
        EXPECT_EQ(window.recordSize(), 20);
    }

    TEST_F(DropTest, IsRefusedOnTheNumericFieldsAndWithoutLocalFiles)
    {
        ASSERT_TRUE(test::showActive(window));
        const QUrl file
            = QUrl::fromLocalFile(test::writeTrack(dir, QStringLiteral("w.trl"), walk(12)));
        const QString meanText = mean()->text();
        const QString exaggerationText = exaggeration()->text();

        EXPECT_FALSE(drop(mean(), { file }));
        EXPECT_FALSE(drop(exaggeration(), { file }));
        EXPECT_FALSE(
            drop(find<QWidget>("imgRidgel"), { QUrl(QStringLiteral("https://x.invalid/a")) }));

        EXPECT_TRUE(window.trackFileName().isEmpty());
        EXPECT_EQ(mean()->text(), meanText);
        EXPECT_EQ(exaggeration()->text(), exaggerationText);
        EXPECT_TRUE(prompter.shown.empty());
    }

    // Each shortcut, typed where the focus is, against what its button does.
    struct ShortcutCase {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        enum class Effect { OpenDialog, Create, SaveText, SavePicture, Viewer, Quit } effect;
    };

    void PrintTo(const ShortcutCase& c, std::ostream* out) { *out << c.name; }

    class ShortcutTest : public OpenFromOutsideTest,
                         public ::testing::WithParamInterface<ShortcutCase> {
    protected:
        void type(const ShortcutCase& c)
        {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, c.key, c.modifiers);
            test::settle();
        }

        // Closes the viewer once its modal loop runs, noting that there was one.
        void closeViewerWhenOpen()
        {
            m_viewerSeen = false;
            QTimer::singleShot(0, &window, [this] {
                if (auto* viewer = qobject_cast<TfrmFull*>(QApplication::activeModalWidget())) {
                    m_viewerSeen = true;
                    viewer->close();
                }
            });
        }

        bool m_viewerSeen = false;
    };

    using Effect = ShortcutCase::Effect;

    TEST_P(ShortcutTest, ActsOnlyWhereItsButtonIsEnabled)
    {
        const ShortcutCase& c = GetParam();
        ASSERT_TRUE(test::showActive(window));
        const QString track = test::writeTrack(dir, QStringLiteral("walk.trl"), walk(60));

        // Before any chart the save buttons are disabled: their keys do nothing.
        if (c.effect == Effect::SaveText || c.effect == Effect::SavePicture) {
            type(c);
            EXPECT_TRUE(prompter.shown.empty());
        }
        // Every key once with the focus on the first button and once in a numeric field.
        for (QWidget* focus : { find<QWidget>("btnExit"), static_cast<QWidget*>(mean()) }) {
            SCOPED_TRACE(focus->objectName().toStdString());
            window.show();
            ASSERT_TRUE(test::showActive(window));
            focus->setFocus();
            test::settle();
            window.openTrackFile(track);
            create();
            ASSERT_TRUE(saveButtonsEnabled());
            prompter.shown.clear();

            switch (c.effect) {
            case Effect::OpenDialog:
                prompter.fileNames.push_back(QString());
                type(c);
                ASSERT_EQ(prompter.shown.size(), 1u);
                EXPECT_EQ(prompter.shown[0].kind, Shown::Kind::OpenDialog);
                break;
            case Effect::Create: {
                exaggeration()->writeValue(QStringLiteral("5"));
                type(c);
                // A new chart proposes a new exaggeration in place of the 5.
                EXPECT_NE(exaggeration()->text(), QStringLiteral("__5"));
                EXPECT_TRUE(prompter.shown.empty());
                break;
            }
            case Effect::SaveText:
            case Effect::SavePicture:
                prompter.fileNames.push_back(QString());
                type(c);
                ASSERT_EQ(prompter.shown.size(), 1u);
                EXPECT_EQ(prompter.shown[0].kind, Shown::Kind::SaveDialog);
                EXPECT_EQ(prompter.shown[0].dialog.defaultSuffix,
                    c.effect == Effect::SaveText ? QStringLiteral("txt") : QStringLiteral("png"));
                break;
            case Effect::Viewer:
                closeViewerWhenOpen();
                type(c);
                EXPECT_TRUE(m_viewerSeen);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                break;
            case Effect::Quit:
                type(c);
                EXPECT_FALSE(window.isVisible());
                break;
            }
        }
    }

    const ShortcutCase shortcutCases[] = {
        { "CtrlO", Qt::Key_O, Qt::ControlModifier, Effect::OpenDialog },
        { "CtrlR", Qt::Key_R, Qt::ControlModifier, Effect::Create },
        { "F5", Qt::Key_F5, Qt::NoModifier, Effect::Create },
        { "CtrlS", Qt::Key_S, Qt::ControlModifier, Effect::SaveText },
        { "CtrlShiftS", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, Effect::SavePicture },
        { "F11", Qt::Key_F11, Qt::NoModifier, Effect::Viewer },
        { "CtrlF", Qt::Key_F, Qt::ControlModifier, Effect::Viewer },
        { "CtrlQ", Qt::Key_Q, Qt::ControlModifier, Effect::Quit },
    };

    INSTANTIATE_TEST_SUITE_P(Keys, ShortcutTest, ::testing::ValuesIn(shortcutCases),
        [](const auto& named) { return std::string(named.param.name); });

} // namespace
} // namespace ridgel
