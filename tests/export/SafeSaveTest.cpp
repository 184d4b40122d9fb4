// Tests of the safe save: its messages; a failed save keeps the old file, leaves nothing behind.
#include "export/SafeSave.h"

#include "support/FailingDevice.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <limits>
#include <unistd.h>

namespace ridgel {
namespace {

// Ends in CR LF so line breaks are compared byte for byte, and is written three times over in one
// test, giving an old file longer than its replacement so any old tail left behind would show.
const QByteArray OLD_CONTENT = "the file as it was before the save\r\n";

// A file that cannot be opened gives a visible placeholder instead of empty bytes, so a missing
// target fails the comparison with a readable value rather than matching empty content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<cannot read " + path.toUtf8() + ">";
    return file.readAll();
}

// True only when the file opens and the whole array goes out in one write; a short count counts as
// failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Hidden and system entries are listed too, sorted by name, so any leftover temporary, whatever
// its name, makes the list differ from the expected one.
QStringList entriesOf(const QString& folder)
{
    const QDir::Filters everything
        = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    return QDir(folder).entryList(everything, QDir::Name);
}

DeviceWriter writing(const QByteArray& bytes)
{
    // The lambda holds its own copy of the bytes, so the writer stays usable after the caller's
    // array is gone.
    return [bytes](QIODevice& device) { return writeAll(device, bytes); };
}

// Some bytes, enough to cross any small failure limit several times.
QByteArray newContent()
{
    QByteArray bytes;
    // 5000 lines of "line N" plus CR LF make 53890 bytes, so the failure limits 1000, 20480 and
    // 49999 used below all fall inside the text.
    for (int i = 0; i < 5000; ++i)
        bytes += "line " + QByteArray::number(i) + "\r\n";
    return bytes;
}

class SafeSave : public ::testing::Test {
protected:
    // QTemporaryDir removes the folder and its contents when the fixture is destroyed; a folder
    // that could not be made stops the test here.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(SafeSave, CreatesANewFile)
{
    const QString path = pathOf("profile.txt");
    // saveFile gives std::nullopt on success and the message text on failure.
    EXPECT_EQ(saveFile(path, writing(newContent())), std::nullopt);
    EXPECT_EQ(readAll(path), newContent());
    // Only the target remains: no temporary is left beside it after a successful save.
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList { "profile.txt" });
}

TEST_F(SafeSave, ReplacesAnExistingFileWithoutAsking)
{
    const QString path = pathOf("profile.txt");
    // Three copies of the old content make a file far longer than the seven bytes that replace it.
    ASSERT_TRUE(writeFile(path, OLD_CONTENT + OLD_CONTENT + OLD_CONTENT));
    const QByteArray shorter = "short\r\n";
    EXPECT_EQ(saveFile(path, writing(shorter)), std::nullopt);
    // Exactly the short content: the longer old file was not overwritten in place with its tail
    // kept.
    EXPECT_EQ(readAll(path), shorter);
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList { "profile.txt" });
}

// The whole message: the quotation marks around the path belong to it, and the system's
// reason follows the sentence.
void expectCreateMessage(const std::optional<QString>& message, const QString& shownPath)
{
    ASSERT_TRUE(message.has_value());
    // The head is filled by a single arg call, so a path containing "%1" or "%2" keeps them in the
    // expected text.
    const QString head = QStringLiteral("ファイル \"%1\" を作成できません。").arg(shownPath);
    EXPECT_TRUE(message->startsWith(head)) << message->toStdString();
    // At least one character must follow the head.
    EXPECT_GT(message->size(), head.size()) << "the system's reason is missing";
}

TEST_F(SafeSave, FolderThatDoesNotExistGivesTheCreateMessageWithTheFullPath)
{
    const QString path = pathOf("no-such-folder/profile.txt");
    const std::optional<QString> message = saveFile(path, writing(newContent()));
    expectCreateMessage(message, path);
    // The missing folder is not created and nothing is left in the temporary folder.
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList {});
}

TEST_F(SafeSave, RelativePathIsShownAbsolute)
{
    // A fresh UUID gives a folder name that should not exist in the working directory; the
    // assertion stops the test on a clash.
    const QString folder = "no-such-folder-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_FALSE(QDir(folder).exists());
    const QString relative = folder + "/profile.txt";
    // The expected path is the current directory joined to the relative path with a slash.
    expectCreateMessage(saveFile(relative, writing(newContent())),
                        QDir::currentPath() + '/' + relative);
}

// A path holding "%1" or "%2" must come out as typed, not be filled in a second time.
TEST_F(SafeSave, PercentSignsInThePathStayAsTheyAre)
{
    const QString path = pathOf("50%2 off/%1.txt");
    expectCreateMessage(saveFile(path, writing(newContent())), path);
}

TEST_F(SafeSave, ReadOnlyFolderGivesTheCreateMessage)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "running as root: root ignores permission bits, so a read-only "
                        "folder does not refuse the file";
    const QString folder = pathOf("read-only");
    ASSERT_TRUE(QDir().mkdir(folder));
    // The owner may list and enter the folder but not write to it, so creating any file inside
    // fails.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QString path = folder + "/profile.txt";
    expectCreateMessage(saveFile(path, writing(newContent())), path);
    // Write permission is given back before the listing, and so that the temporary folder can
    // still be removed afterwards.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                              | QFileDevice::ExeOwner);
    EXPECT_EQ(entriesOf(folder), QStringList {});
}

struct FailedWriteCase {
    const char* name;
    qint64 failAfterBytes; // -1: the writer itself reports failure without a device error
    test::FailingDevice::AtLimit atLimit = test::FailingDevice::AtLimit::Fails;
};

class SafeSaveFailedWrite : public SafeSave,
                            public ::testing::WithParamInterface<FailedWriteCase> { };

TEST_P(SafeSaveFailedWrite, KeepsTheOldFileAndLeavesNoTemporary)
{
    const FailedWriteCase& c = GetParam();
    const QString path = pathOf("profile.txt");
    ASSERT_TRUE(writeFile(path, OLD_CONTENT));

    std::optional<QString> message;
    // A negative limit selects a writer that writes part of a line and returns false while the
    // device itself stays sound.
    if (c.failAfterBytes < 0) {
        message = saveFile(path, [](QIODevice& device) {
            writeAll(device, "half a line");
            return false;
        });
    } else {
        // The third argument wraps the target device, so every write of saveFile goes through the
        // failing device.
        message = saveFile(path, writing(newContent()), [&c](QIODevice& target) {
            return std::make_unique<test::FailingDevice>(target, c.failAfterBytes, c.atLimit);
        });
    }

    // A device error and a writer's own false both give the same write message.
    EXPECT_EQ(message, writeErrorMessage());
    EXPECT_EQ(message, QStringLiteral("ストリームへの書き込みエラー"));
    // The old file is unchanged byte for byte after every kind of failure.
    EXPECT_EQ(readAll(path), OLD_CONTENT);
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList { "profile.txt" });
}

INSTANTIATE_TEST_SUITE_P(Cases, SafeSaveFailedWrite,
                         ::testing::Values(FailedWriteCase { "AtTheFirstByte", 0 },
                                           FailedWriteCase { "PartWayThrough", 1000 },
                                           FailedWriteCase { "JustBeforeTheEnd", 49999 },
                                           FailedWriteCase { "WriterGivesUp", -1 },
                                           // A disk that fills takes part of the last buffer
                                           // and refuses only the next write.
                                           FailedWriteCase { "ShortWriteThenFull", 20480,
                                               test::FailingDevice::AtLimit::ShortCount }),
                         [](const ::testing::TestParamInfo<FailedWriteCase>& caseInfo) {
                             // The case names become the test names, so they hold only letters.
                             return caseInfo.param.name;
                         });

// The bytes all went out, but the temporary file cannot take the target's place: here a
// folder appears under the target's name while the save is under way.
TEST_F(SafeSave, FailedRenameGivesTheWriteMessageAndLeavesNoTemporary)
{
    const QString path = pathOf("profile.txt");
    const std::optional<QString> message = saveFile(path, [&](QIODevice& device) {
        // All bytes are written first; then a non-empty folder is made at the target's path, so
        // the temporary cannot be renamed onto it.
        return writeAll(device, newContent()) && QDir().mkpath(path + "/occupied")
            && writeFile(path + "/occupied/keep", OLD_CONTENT);
    });
    EXPECT_EQ(message, writeErrorMessage());
    // The single entry is now the folder; the temporary file is gone.
    EXPECT_EQ(entriesOf(m_dir.path()), QStringList { "profile.txt" });
    // The folder's contents survive the failed save.
    EXPECT_EQ(readAll(path + "/occupied/keep"), OLD_CONTENT);
}

class SafeSaveShortWrites : public SafeSave, public ::testing::WithParamInterface<qint64> { };

// A device that takes only a few bytes a write still gets every byte, in order.
TEST_P(SafeSaveShortWrites, EveryByteArrives)
{
    const QString path = pathOf("profile.txt");
    const qint64 perWrite = GetParam();
    EXPECT_EQ(saveFile(path, writing(newContent()),
                  [perWrite](QIODevice& target) {
                      // The limit is never reached; the last argument caps the bytes taken per
                      // write, so writeAll must go on after each short count.
                      return std::make_unique<test::FailingDevice>(target,
                          std::numeric_limits<qint64>::max(), test::FailingDevice::AtLimit::Fails,
                          perWrite);
                  }),
        std::nullopt);
    EXPECT_EQ(readAll(path), newContent());
}

// Neither 7 nor 4096 divides the 53890 bytes, so the last write is shorter than the others.
INSTANTIATE_TEST_SUITE_P(BytesPerWrite, SafeSaveShortWrites, ::testing::Values(1, 7, 4096));

TEST(WriteAll, StopsAtTheFirstFailedWrite)
{
    QByteArray sink;
    QBuffer buffer(&sink);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    // The device passes on five bytes and then fails.
    test::FailingDevice device(buffer, 5);
    // The first five bytes get through before the failure is reported.
    EXPECT_FALSE(writeAll(device, QByteArray("0123456789")));
    // After a failure the next call fails too and adds nothing.
    EXPECT_FALSE(writeAll(device, QByteArray("x")));
    EXPECT_EQ(sink, "01234");
}

} // namespace
} // namespace ridgel
