// The text and picture exports through the window: the dialogs, the files and the failures.
#include "WindowFixture.h"
#include "export/TextExport.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace ridgel {
namespace {

using test::Shown;
using test::walk;

// Drives the window's text and picture export buttons through the fixture's scripted prompter.
// Each save queues a file name as the answer to the save dialog and clicks the button. The test
// then inspects the dialogs recorded in prompter.shown, the errors and messages reported, and the
// file on disk. The expected text comes from profileText over the window's own profile points, and
// the expected picture from chart(). The exports are therefore compared with what the window
// holds, not with fixed bytes. readAll records a failed open as a test failure and returns
// whatever it read.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

class ExportCommandTest : public test::WindowFixture {
protected:
    // Every test starts from a 300-fix walk that has been opened and drawn, with the save buttons
    // on and at least two points. shown is cleared so that entry 0 is the export's own dialog.
    ExportCommandTest()
    {
        open(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(300, 1378155724, 1)));
        create();
        EXPECT_TRUE(saveButtonsEnabled());
        EXPECT_GE(window.lastPointIndex(), 1);
        prompter.shown.clear();
    }
    void saveText(const QString& answer)
    {
        // The queued name is what the dialog returns; an empty name acts as a cancel, as the later
        // tests show.
        prompter.fileNames.push_back(answer);
        find<QPushButton>("btnText")->click();
    }
    void savePicture(const QString& answer)
    {
        prompter.fileNames.push_back(answer);
        find<QPushButton>("btnPict")->click();
    }
    // Built from the window's profile points at the time of the call, so the comparison checks the
    // writing and not the profile values.
    QByteArray expectedText() const { return profileText(window.profilePoints()); }
};

TEST_F(ExportCommandTest, SavesTheProfileTextAddingTheTxtExtension)
{
    saveText(filePath(QStringLiteral("profile")));

    ASSERT_EQ(prompter.shown.size(), 1u);
    const Shown& dialog = prompter.shown[0];
    EXPECT_EQ(dialog.kind, Shown::Kind::SaveDialog);
    EXPECT_EQ(dialog.dialog.filter, QStringLiteral("テキストファイル (*.txt *.csv)"));
    EXPECT_EQ(dialog.dialog.defaultSuffix, QStringLiteral("txt"));
    EXPECT_TRUE(dialog.dialog.selectedPath.isEmpty());
    // The answer had no extension, so the file must be written as profile.txt with nothing at the
    // bare name.
    EXPECT_FALSE(QFile::exists(filePath(QStringLiteral("profile"))));
    const QByteArray saved = readAll(filePath(QStringLiteral("profile.txt")));
    EXPECT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved, expectedText());
}

TEST_F(ExportCommandTest, ReplacesAnExistingFileAndKeepsATypedExtension)
{
    const QString path = filePath(QStringLiteral("profile.csv"));
    // The 100000 bytes are more than the export writes, so equality below proves the old content
    // was cut away, not just overwritten at the start.
    ASSERT_TRUE(test::writeFile(path, QByteArray(100000, 'x')));

    saveText(path);

    EXPECT_TRUE(prompter.errors().isEmpty());
    EXPECT_EQ(readAll(path), expectedText());
    // A typed .csv extension is kept, and no .txt is appended to it.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".txt")));
}

TEST_F(ExportCommandTest, TheTextDialogOffersTheLastChosenPath)
{
    saveText(filePath(QStringLiteral("first")));
    // The second prompt must preselect the path actually written, with .txt added.
    saveText(QString()); // cancelled: nothing written, nothing reported
    ASSERT_EQ(prompter.shown.size(), 2u);
    EXPECT_EQ(prompter.shown[1].dialog.selectedPath, filePath(QStringLiteral("first.txt")));
}

TEST_F(ExportCommandTest, ATextFileThatCannotBeCreatedIsReported)
{
    // No directory named missing is made, so the file cannot be created and one error naming the
    // path is expected.
    const QString path = filePath(QStringLiteral("missing/profile.txt"));
    saveText(path);

    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.errors().front().startsWith(
        QStringLiteral("ファイル \"") + path + QStringLiteral("\" を作成できません。")))
        << prompter.errors().front().toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ExportCommandTest, SavesThePictureAsPngAddingItsExtension)
{
    savePicture(filePath(QStringLiteral("chart")));

    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].dialog.filter, QStringLiteral("Portable Network Graphics (*.png)"));
    EXPECT_EQ(prompter.shown[0].dialog.defaultSuffix, QStringLiteral("png"));
    const QImage saved(filePath(QStringLiteral("chart.png")), "PNG");
    ASSERT_FALSE(saved.isNull());
    // Both images are converted to RGB32 so that a difference in pixel format between the file and
    // the chart does not fail the comparison.
    EXPECT_EQ(
        saved.convertToFormat(QImage::Format_RGB32), chart().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ExportCommandTest, ThePictureReplacesAnExistingFileAndTheDialogRemembersIt)
{
    const QString path = filePath(QStringLiteral("chart.png"));
    // These bytes are not a PNG, so the file loading as one afterwards proves it was replaced.
    ASSERT_TRUE(test::writeFile(path, QByteArray("not a picture")));

    savePicture(path);
    // Cancelled; its dialog is only looked at for the remembered path.
    savePicture(QString());

    EXPECT_TRUE(prompter.errors().isEmpty());
    EXPECT_FALSE(QImage(path, "PNG").isNull());
    EXPECT_EQ(prompter.shown[1].dialog.selectedPath, path);
}

TEST_F(ExportCommandTest, APictureThatCannotBeCreatedIsReported)
{
    const QString path = filePath(QStringLiteral("missing/chart.png"));
    const QImage before = chart();
    savePicture(path);

    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.errors().front().startsWith(
        QStringLiteral("ファイル \"") + path + QStringLiteral("\" を作成できません。")));
    EXPECT_FALSE(QFile::exists(path));
    // A failed save leaves the chart the window shows unchanged.
    EXPECT_EQ(chart(), before);
}

TEST_F(ExportCommandTest, AProfileOfOnePointIsNotSaved)
{
    // Three fixes make exactly one point.
    open(test::writeTrack(dir, QStringLiteral("three.trl"), walk(8, 1378155724, 1)));
    // Ending the range two seconds after the start leaves this track with a single profile point.
    end()->setDateTimeValue(start()->dateTime().addSecs(2));
    create();
    ASSERT_EQ(window.profilePoints().size(), 1u);
    prompter.shown.clear();

    find<QPushButton>("btnText")->click();

    // The refusal comes as a message, not an error, and the export stops before any save dialog,
    // so the one entry in shown is that message.
    EXPECT_EQ(prompter.messages(),
        QStringList { QStringLiteral("データが１件以下のため保存できません。") });
    EXPECT_EQ(prompter.shown.size(), 1u); // no dialog
}

} // namespace
} // namespace ridgel
