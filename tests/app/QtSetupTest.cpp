// Qt's own dialogs, boxes and menus in Japanese where the translation is installed, file
// dialogs wide enough for their size and date columns, and what Qt needs before the window.
#include "app/QtSetup.h"

#include "QtPrinters.h"
#include "app/QtPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace ridgel {
namespace {

    // Runs `inspect` on the modal dialog that `show` opens, then closes the dialog.
    void whileShown(const std::function<void()>& show, const std::function<void(QWidget*)>& inspect)
    {
        // Set only by the timer callback once it has found a dialog, so a `show` that returns
        // without ever opening a modal dialog still fails the check below.
        bool seen = false;
        // A zero-delay single shot fires only when an event loop runs, here the modal dialog's own
        // loop that `show` starts, so the callback finds the dialog as the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            // With no modal dialog open, the failure is recorded and nothing is closed; `show`
            // then has to return by itself.
            if (dialog == nullptr) {
                ADD_FAILURE() << "no modal dialog";
                return;
            }
            seen = true;
            inspect(dialog);
            // Runs after `inspect` returns, even when an ASSERT inside it has failed, because an
            // ASSERT only leaves the lambda; rejecting ends the modal loop like Cancel, so `show`
            // returns.
            qobject_cast<QDialog*>(dialog)->reject();
        });
        show();
        EXPECT_TRUE(seen);
    }

    // Each test runs with Qt's Japanese texts installed, and is skipped when `loadFromQt` finds
    // none.
    class JapaneseQtTexts : public ::testing::Test {
    protected:
        void SetUp() override
        {
            if (!m_translator.loadFromQt())
                GTEST_SKIP() << "Qt's Japanese texts (qtbase_ja.qm, Debian package "
                                "qt6-translations-l10n) are not installed";
            QApplication::installTranslator(&m_translator);
        }
        // Without the removal, later tests in the same process would still get Japanese texts.
        void TearDown() override { QApplication::removeTranslator(&m_translator); }

        QtJapaneseTexts m_translator;
        // Opens Qt's real dialogs and boxes, so the installed translator decides what they show.
        QtPrompter m_prompter;
    };

    // The labels are checked by containment, so extra characters around the translated word still
    // pass; the window titles must match whole.
    TEST_F(JapaneseQtTexts, OpenAndSaveDialogsSpeakJapanese)
    {
        FileDialogSettings settings;
        // Gives the dialog a file type entry, so its file type label and combo box are shown.
        settings.filter = QStringLiteral("trlファイル (*.trl)");
        whileShown([&] { m_prompter.openFileName(nullptr, settings); },
            [](QWidget* shown) {
                auto* dialog = qobject_cast<QFileDialog*>(shown);
                ASSERT_NE(dialog, nullptr);
                EXPECT_TRUE(
                    dialog->labelText(QFileDialog::LookIn).contains(QStringLiteral("アドレス")));
                EXPECT_TRUE(dialog->labelText(QFileDialog::FileName)
                                .contains(QStringLiteral("ファイル名")));
                EXPECT_TRUE(dialog->labelText(QFileDialog::FileType)
                                .contains(QStringLiteral("ファイルの種類")));
                EXPECT_TRUE(
                    dialog->labelText(QFileDialog::Accept).contains(QStringLiteral("開く")));
                EXPECT_TRUE(
                    dialog->labelText(QFileDialog::Reject).contains(QStringLiteral("キャンセル")));
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("開く"));
            });
        // A second, separate modal run with the same settings; only what differs from the open
        // dialog is checked.
        whileShown([&] { m_prompter.saveFileName(nullptr, settings); },
            [](QWidget* shown) {
                auto* dialog = qobject_cast<QFileDialog*>(shown);
                ASSERT_NE(dialog, nullptr);
                EXPECT_TRUE(
                    dialog->labelText(QFileDialog::Accept).contains(QStringLiteral("保存")));
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("名前を付けて保存"));
            });
    }

    TEST_F(JapaneseQtTexts, MessageBoxButtonAndFieldMenuSpeakJapanese)
    {
        whileShown([&] { m_prompter.showMessage(nullptr, QStringLiteral("確認の文")); },
            [](QWidget* shown) {
                auto* box = qobject_cast<QMessageBox*>(shown);
                ASSERT_NE(box, nullptr);
                // Asserted first because the next lines read the button's text through this
                // pointer.
                ASSERT_NE(box->button(QMessageBox::Ok), nullptr);
                // The English text would be "&OK".
                EXPECT_EQ(box->button(QMessageBox::Ok)->text(),
                    QApplication::translate("QPlatformTheme", "OK"));
                // Guards against a box that kept the English text.
                EXPECT_NE(box->button(QMessageBox::Ok)->text(), QStringLiteral("&OK"));
            });

        // The menu comes from a plain field; `createStandardContextMenu` hands ownership to the
        // caller, so the `unique_ptr` deletes it.
        QLineEdit field;
        const std::unique_ptr<QMenu> menu(field.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions()) {
            // Separators have no text and are left out of the list.
            if (!action->isSeparator())
                texts << action->text();
        }
        // Each word is searched in the texts joined by '|', so an action whose text carries more
        // than the word still counts.
        for (const QString& expected :
            { QStringLiteral("元に戻す"), QStringLiteral("切り取り"), QStringLiteral("コピー"),
                QStringLiteral("貼り付け"), QStringLiteral("すべてを選択") }) {
            EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(expected))
                << expected.toStdString() << " in " << texts.join(QLatin1Char('|')).toStdString();
        }
    }

    // The file list's type names must come out translated under the icon provider's context, and
    // "Folder" must be the same text as under the dialog's own context.
    TEST_F(JapaneseQtTexts, FileListTypeNamesAreFoundUnderTheDialogsContext)
{
    // The third argument is the disambiguation; a different one would look up a different message.
    const QString folder
        = QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms");
    // `translate` gives back the source text when it finds no translation, so inequality shows
    // that one was found.
    EXPECT_NE(folder, QStringLiteral("Folder"));
    EXPECT_EQ(folder, QCoreApplication::translate("QFileDialog", "Folder", "All other platforms"));
    EXPECT_NE(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File"),
        QStringLiteral("%1 File"));
}

// The dialog opens in a folder with a 56 KiB file; once the list has it, its size and date
    // cells must fit their columns, and the date column must end inside the visible list.
    TEST(FileDialogWidth, ShowsTheSizeAndDateColumnsWhole)
    {
        // The folder and the file written into it are removed when `dir` goes out of scope.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString file = QDir(dir.path()).filePath(QStringLiteral("2013-09-03 山歩き.trl"));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            // Writes 57 × 1024 + 300 = 58 668 zero bytes; the inner scope closes the file so its
            // full size is on disk before the dialog lists the folder.
            out.write(QByteArray(57 * 1024 + 300, '\0'));
        }
        QtPrompter prompter;
        FileDialogSettings settings;
        settings.filter = QStringLiteral("trlファイル (*.trl)");
        // Selecting the file makes the dialog open on the temporary folder with the file in its
        // list.
        settings.selectedPath = file;

        whileShown([&] { prompter.openFileName(nullptr, settings); },
            [&](QWidget* shown) {
                // Looked up by its object name; an ASSERT failure here leaves the lambda, and the
                // dialog is still rejected afterwards.
                auto* view = shown->findChild<QTreeView*>(QStringLiteral("treeView"));
                ASSERT_NE(view, nullptr);
                auto* model = qobject_cast<QFileSystemModel*>(view->model());
                ASSERT_NE(model, nullptr);
                // The list is read in the background; wait for the file's row.
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] {
                        // The row can exist before its size is known, so both the index and a
                        // non-empty size cell (column 1) are waited for.
                        return model->index(file).isValid()
                            && !model->index(file, 1).data().toString().isEmpty();
                    },
                    20000));
                // Lets events queued by the newly filled row run before any width is read.
                QCoreApplication::processEvents();
                const QHeaderView* header = view->header();
                const QFontMetrics metrics(view->font());
                // Column 1 holds the size and column 3 the date modified.
                for (int column : { 1, 3 }) {
                    const QString text = model->index(file, column).data().toString();
                    SCOPED_TRACE(text.toStdString());
                    // A cell needs its text's width plus 6 pixels: a 60-pixel date needs a section
                    // of at least 66.
                    EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(text) + 6);
                }
                // The date column's right edge must lie within the viewport, so no part of it is
                // scrolled out of view.
                EXPECT_LE(header->sectionViewportPosition(3) + header->sectionSize(3),
                    view->viewport()->width());
                // The widened columns must not make the dialog wider than the screen's available
                // area.
                EXPECT_LE(shown->width(), shown->screen()->availableGeometry().width());
            });
    }

    // What the file dialog would keep for the next run goes to the run's own folder.
    TEST(QtSettingsFolder, TakesWhatTheFileDialogKeeps)
    {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        // From here on, the settings that the file dialog writes have to land in this folder.
        keepQtSettingsIn(folder.path());
        QtPrompter prompter;
        FileDialogSettings settings;
        settings.selectedPath = QDir(folder.path()).filePath(QStringLiteral("a.trl"));
        // Opening and cancelling at once is enough for the checks below.
        whileShown([&] { prompter.openFileName(nullptr, settings); }, [](QWidget*) {});

        // Same scope and organization as the settings checked below.
        const QSettings qtSettings(QSettings::UserScope, QStringLiteral("QtProject"));
        EXPECT_TRUE(qtSettings.fileName().startsWith(folder.path()))
            << qtSettings.fileName().toStdString();
        EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("QtProject.conf"))));

        const QString usual
            = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        // Points both formats back at the usual folder, so later tests don't write into a folder
        // that is deleted when this test ends.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, usual);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, usual);
    }

    TEST(PrivateRuntimeDir, IsMadeOnlyWhereNoneIsSetWithTheModeQtWants)
    {
        // Both the value and whether it was set are kept, because unset and set-but-empty differ
        // when restoring.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");

        // With a runtime folder already set, nothing may be made and the value must stay as it is.
        qputenv("XDG_RUNTIME_DIR", "/run/user/somewhere");
        EXPECT_TRUE(providePrivateRuntimeDir().isEmpty());
        EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), QByteArray("/run/user/somewhere"));

        // Without one, a folder must be made and exported in the environment.
        qunsetenv("XDG_RUNTIME_DIR");
        const QString made = providePrivateRuntimeDir();
        ASSERT_FALSE(made.isEmpty());
        EXPECT_EQ(qgetenv("XDG_RUNTIME_DIR"), QFile::encodeName(made));
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Masking with 07777 also keeps the setuid, setgid and sticky bits, so the mode must be
        // exactly 0700.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
        // Removed so runs don't leave folders behind.
        EXPECT_TRUE(QDir(made).removeRecursively());

        // Puts the environment back as it was found, set or unset.
        if (wasSet)
            qputenv("XDG_RUNTIME_DIR", saved);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

} // namespace
} // namespace ridgel
