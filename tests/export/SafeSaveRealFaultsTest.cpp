// The safe save against real faults: a disk that fills, links planted by others, devices,
// FIFOs, names at the length limit and names that are not UTF-8.
#include "export/SafeSave.h"
#include "track/FileName.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ridgel {
namespace {

    // A marker for the file's earlier content, so the tests can see that a failed save left it as
    // it was.
    const QByteArray OLD_CONTENT = "old\n";

    // Plain POSIX here: the names are bytes, and Qt's file classes would decode them.
    bool writeBytes(const QByteArray& path, const QByteArray& bytes)
    {
        // Mode 0644 here differs from the 0640 set in the mode test, so a preserved mode cannot be
        // mistaken for a default.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()))
            == bytes.size();
        // close is checked as well as write, since a write error can be reported only when the
        // file is closed.
        return ::close(fd) == 0 && ok;
    }

    QByteArray readBytes(const QByteArray& path)
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        // An unreadable file gives this text rather than an empty array, so it never equals any
        // content a test expects.
        if (fd < 0)
            return "<cannot read>";
        QByteArray bytes;
        char buffer[65536];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, n);
        ::close(fd);
        return bytes;
    }

    std::vector<std::string> entriesOf(const QByteArray& folder)
    {
        // Hidden names such as the save's temporaries are listed too; only "." and ".." are left
        // out, and a folder that cannot be opened lists nothing.
        std::vector<std::string> names;
        DIR* dir = ::opendir(folder.constData());
        if (dir == nullptr)
            return names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
        // readdir's order depends on the file system, so the names are sorted before comparing.
        std::sort(names.begin(), names.end());
        return names;
    }

    DeviceWriter writing(const QByteArray& bytes)
    {
        // The bytes are captured by value, so the writer can be called after the caller's array is
        // gone.
        return [bytes](QIODevice& device) { return writeAll(device, bytes); };
    }

    QByteArray content(int size)
    {
        // A repeating a to z pattern: content(28) is the alphabet followed by "ab", unlike
        // OLD_CONTENT at every size.
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = static_cast<char>('a' + i % 26);
        return bytes;
    }

    class SafeSaveFaults : public ::testing::Test {
    protected:
        void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
        QByteArray pathOf(const QByteArray& name) const
        {
            // Paths are built as bytes so names that are not UTF-8 can be made; a test hands the
            // save a QString only through `named`.
            return QFile::encodeName(m_dir.path()) + '/' + name;
        }
        static QString named(const QByteArray& path) { return decodeFileName(path); }

        QTemporaryDir m_dir;
    };

    // A tmpfs of 128 KiB, mounted for the test: a real disk that fills. Mounting needs root.
    class SmallDisk : public SafeSaveFaults {
    protected:
        void SetUp() override
        {
            SafeSaveFaults::SetUp();
            m_mount = pathOf("disk");
            ASSERT_EQ(::mkdir(m_mount.constData(), 0755), 0);
            // 128 KiB of tmpfs gives a disk small enough for a test to fill; without root the
            // mount fails and the test is skipped, not failed.
            if (::mount("tmpfs", m_mount.constData(), "tmpfs", 0, "size=128k") != 0)
                GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                             << "); it needs root";
            // Set only after a successful mount, so TearDown never unmounts what this test did not
            // mount.
            m_mounted = true;
        }
        void TearDown() override
        {
            if (m_mounted)
                ::umount2(m_mount.constData(), MNT_DETACH);
        }

        QByteArray m_mount;
        bool m_mounted = false;
    };

    // The space runs out inside the last buffer: a short write, then ENOSPC. The old file
    // stays, the message says why, and no temporary is left.
    TEST_F(SmallDisk, DiskFillingNearTheEndKeepsTheOldFile)
    {
        const QByteArray out = m_mount + "/out.txt";
        ASSERT_TRUE(writeBytes(out, OLD_CONTENT));
        // The filler takes 104 of the 128 KiB, leaving at most 24,576 bytes for the temporary,
        // fewer than the 26,731 bytes written next.
        ASSERT_TRUE(writeBytes(m_mount + "/filler", QByteArray(104 * 1024, '\0')));

        SaveSet save;
        const std::optional<SaveError> error = save.write(named(out), writing(content(26731)));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->stage, SaveError::Stage::Write);
        EXPECT_EQ(error->reason, systemErrorText(ENOSPC));
        EXPECT_EQ(error->windowMessage(), writeErrorMessage());
        EXPECT_EQ(error->detailedMessage(),
            QStringLiteral("ファイル \"%1\" に書き込めません。%2")
                .arg(named(out), systemErrorText(ENOSPC)));
        EXPECT_EQ(readBytes(out), OLD_CONTENT);
        // Only the filler and the old file remain: the temporary has been removed.
        EXPECT_EQ(entriesOf(m_mount), (std::vector<std::string> { "filler", "out.txt" }));
    }

    TEST_F(SmallDisk, SaveThatFitsReplacesTheFile)
    {
        const QByteArray out = m_mount + "/out.txt";
        ASSERT_TRUE(writeBytes(out, OLD_CONTENT));
        // Without a filler the 20,000 bytes fit beside the old file on the small disk.
        EXPECT_EQ(saveFile(named(out), writing(content(20000))), std::nullopt);
        EXPECT_EQ(readBytes(out), content(20000));
        EXPECT_EQ(entriesOf(m_mount), (std::vector<std::string> { "out.txt" }));
    }

    // Several outputs are one save: the second failing (its name is too long) leaves the
    // first one's old file as it was.
    TEST_F(SafeSaveFaults, SecondOutputFailingChangesNoFile)
    {
        const QByteArray chart = pathOf("chart.png");
        ASSERT_TRUE(writeBytes(chart, OLD_CONTENT));
        {
            SaveSet save;
            ASSERT_EQ(save.write(named(chart), writing(content(5000))), std::nullopt);
            const std::optional<SaveError> error
                = save.write(named(pathOf(QByteArray(256, 'n'))), writing(content(10)));
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->stage, SaveError::Stage::Create);
            EXPECT_EQ(error->reason, systemErrorText(ENAMETOOLONG));
        }
        // The SaveSet ended with its block without a commit; the old chart is unchanged and the
        // folder shows no temporary left behind.
        EXPECT_EQ(readBytes(chart), OLD_CONTENT);
        EXPECT_EQ(
            entriesOf(QFile::encodeName(m_dir.path())), (std::vector<std::string> { "chart.png" }));
    }

    TEST_F(SafeSaveFaults, BothOutputsReplacedOnlyAtTheCommit)
    {
        const QByteArray chart = pathOf("chart.png");
        const QByteArray text = pathOf("profile.txt");
        ASSERT_TRUE(writeBytes(chart, OLD_CONTENT));
        SaveSet save;
        ASSERT_EQ(save.write(named(chart), writing("new chart")), std::nullopt);
        ASSERT_EQ(save.write(named(text), writing("new text")), std::nullopt);
        // Writing goes only to a temporary: the target keeps its old bytes until the commit.
        EXPECT_EQ(readBytes(chart), OLD_CONTENT);
        ASSERT_EQ(save.commit(), std::nullopt);
        EXPECT_EQ(readBytes(chart), "new chart");
        EXPECT_EQ(readBytes(text), "new text");
        EXPECT_EQ(entriesOf(QFile::encodeName(m_dir.path())),
            (std::vector<std::string> { "chart.png", "profile.txt" }));
    }

    // An existing name of 250 bytes: "NAME.XXXXXX" would pass the 255-byte limit, the
    // temporary's name is cut to fit instead, and says what it is.
    TEST_F(SafeSaveFaults, NameNearTheLengthLimitIsReplaced)
    {
        // 246 bytes and ".txt" make 250.
        const QByteArray name = QByteArray(246, 'x') + ".txt";
        const QByteArray path = pathOf(name);
        ASSERT_TRUE(writeBytes(path, OLD_CONTENT));
        std::vector<std::string> whileWriting;
        const QByteArray folder = QFile::encodeName(m_dir.path());
        EXPECT_EQ(saveFile(named(path),
                      [&](QIODevice& device) {
                          whileWriting = entriesOf(folder);
                          return writeAll(device, "new");
                      }),
            std::nullopt);
        EXPECT_EQ(readBytes(path), "new");
        ASSERT_EQ(whileWriting.size(), 2u);
        // The temporary begins with "." and the name begins with "x", so after sorting the
        // temporary comes first.
        const std::string temporary = whileWriting[0];
        // The temporary's name is cut to 255 bytes, exactly the limit.
        EXPECT_EQ(temporary.size(), 255u);
        EXPECT_EQ(temporary.substr(0, 10), "." + std::string(9, 'x'));
        EXPECT_NE(temporary.find(".ridgel-"), std::string::npos);
        EXPECT_EQ(entriesOf(folder), std::vector<std::string> { name.toStdString() });
    }

    TEST_F(SafeSaveFaults, TemporaryFileIsHiddenAndNamedForItsTarget)
    {
        const QByteArray folder = QFile::encodeName(m_dir.path());
        std::vector<std::string> whileWriting;
        EXPECT_EQ(saveFile(named(pathOf("out.txt")),
                      [&](QIODevice& device) {
                          whileWriting = entriesOf(folder);
                          return writeAll(device, "new");
                      }),
            std::nullopt);
        ASSERT_EQ(whileWriting.size(), 1u);
        // rfind at position 0 checks that the name begins with the prefix; the folder held only
        // the temporary because the target did not exist yet.
        EXPECT_EQ(whileWriting[0].rfind(".out.txt.ridgel-", 0), 0u) << whileWriting[0];
        // The prefix followed by six characters of the same length as its "XXXXXX".
        EXPECT_EQ(whileWriting[0].size(), std::string(".out.txt.ridgel-XXXXXX").size());
    }

    TEST_F(SafeSaveFaults, ReplacementKeepsModeAndOwner)
    {
        const QByteArray path = pathOf("out.txt");
        ASSERT_TRUE(writeBytes(path, OLD_CONTENT));
        // 0640 is not the mode a new file would get from writeBytes, so the check shows that the
        // mode was copied.
        ASSERT_EQ(::chmod(path.constData(), 0640), 0);
        const bool root = ::geteuid() == 0;
        if (root) {
            // Changing a file's owner needs root, so the owner is checked only when the test runs
            // as root.
            ASSERT_EQ(::chown(path.constData(), 65534, 65534), 0);
        }
        ASSERT_EQ(saveFile(named(path), writing("new")), std::nullopt);
        struct stat info { };
        ASSERT_EQ(::stat(path.constData(), &info), 0);
        // The mask keeps the permission bits and drops the file-type bits of st_mode.
        EXPECT_EQ(info.st_mode & 07777, 0640u);
        if (root) {
            EXPECT_EQ(info.st_uid, 65534u);
            EXPECT_EQ(info.st_gid, 65534u);
        }
    }

    // A name that is not UTF-8 is created with exactly its bytes.
    TEST_F(SafeSaveFaults, NameThatIsNotUtf8KeepsItsBytes)
    {
        const QByteArray path = pathOf("o\xff.txt");
        ASSERT_EQ(saveFile(named(path), writing("new")), std::nullopt);
        EXPECT_EQ(
            entriesOf(QFile::encodeName(m_dir.path())), std::vector<std::string> { "o\xff.txt" });
        EXPECT_EQ(readBytes(path), "new");
    }

    TEST_F(SafeSaveFaults, DevNullIsWrittenNotReplaced)
    {
        // A character device cannot be replaced by renaming a temporary over it, so the bytes go
        // straight into it and it stays a device.
        EXPECT_EQ(saveFile(QStringLiteral("/dev/null"), writing(content(100000))), std::nullopt);
        struct stat info { };
        ASSERT_EQ(::stat("/dev/null", &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }

    TEST_F(SafeSaveFaults, FifoWithAReaderGetsTheBytes)
    {
        const QByteArray fifo = pathOf("pipe");
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        // Opening the read end first, without blocking, gives the FIFO a reader, so the save's
        // open for writing finds one and does not fail.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        // 1000 bytes fit in the pipe's buffer, so the write completes before anything reads.
        EXPECT_EQ(saveFile(named(fifo), writing(content(1000))), std::nullopt);
        char buffer[2000];
        // The buffer is larger than the data, so any extra bytes would show up in the comparison;
        // a failed read returns -1, which is clamped to 0 below.
        const ssize_t got = ::read(reader, buffer, sizeof buffer);
        ::close(reader);
        EXPECT_EQ(
            QByteArray(buffer, static_cast<qsizetype>(std::max<ssize_t>(got, 0))), content(1000));
        struct stat info { };
        ASSERT_EQ(::lstat(fifo.constData(), &info), 0);
        // lstat shows the FIFO itself is still in place, not replaced by a regular file.
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }

    // Nobody reads: the save refuses at once instead of waiting for ever.
    TEST_F(SafeSaveFaults, FifoWithoutAReaderIsRefused)
    {
        const QByteArray fifo = pathOf("pipe");
        ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
        SaveSet save;
        const std::optional<SaveError> error = save.write(named(fifo), writing("x"));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->stage, SaveError::Stage::Create);
        // ENXIO is what opening a FIFO for writing without blocking gives when nothing has it open
        // for reading.
        EXPECT_EQ(error->reason, systemErrorText(ENXIO));
        EXPECT_EQ(entriesOf(QFile::encodeName(m_dir.path())), std::vector<std::string> { "pipe" });
    }

    // Links in a sticky world-writable folder such as /tmp are followed only when the
    // kernel would follow them: the link's owner is the user or the folder's owner.
    struct PlantedLinkCase {
        // Case name, used as the test's name suffix.
        const char* name;
        // Owner of the sticky folder; the test runs as root, so uid 0 is the user.
        uid_t folderOwner;
        // Owner of the link itself, set with lchown so the victim file keeps its own owner.
        uid_t linkOwner;
        // Whether the save should write through the link into the victim file.
        bool followed;
    };

    class PlantedLink : public SafeSaveFaults,
                        public ::testing::WithParamInterface<PlantedLinkCase> { };

    TEST_P(PlantedLink, FollowedOnlyWhereTheKernelWould)
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "planting a link owned by another user needs root";
        const PlantedLinkCase& c = GetParam();
        const QByteArray shared = pathOf("shared");
        const QByteArray victim = pathOf("victim");
        const QByteArray link = shared + "/out.txt";
        ASSERT_EQ(::mkdir(shared.constData(), 0777), 0);
        // Mode 01777: writable by everyone and sticky, like /tmp.
        ASSERT_EQ(::chmod(shared.constData(), 01777), 0);
        ASSERT_EQ(::chown(shared.constData(), c.folderOwner, c.folderOwner), 0);
        ASSERT_TRUE(writeBytes(victim, OLD_CONTENT));
        ASSERT_EQ(::symlink(victim.constData(), link.constData()), 0);
        ASSERT_EQ(::lchown(link.constData(), c.linkOwner, c.linkOwner), 0);

        SaveSet save;
        std::optional<SaveError> error = save.write(named(link), writing("new"));
        // The refusal may come at either step, so a clean write is followed by a commit and the
        // error of whichever failed is checked.
        if (!error)
            error = save.commit();

        struct stat info { };
        ASSERT_EQ(::lstat(link.constData(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link itself is never replaced";
        if (c.followed) {
            EXPECT_EQ(error, std::nullopt);
            EXPECT_EQ(readBytes(victim), "new");
        } else {
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->stage, SaveError::Stage::Create);
            EXPECT_EQ(error->reason, systemErrorText(EACCES));
            EXPECT_EQ(readBytes(victim), OLD_CONTENT);
        }
        // The shared folder keeps only the link; no temporary is left there, whether the save
        // succeeded or not.
        EXPECT_EQ(entriesOf(shared), std::vector<std::string> { "out.txt" });
    }

    INSTANTIATE_TEST_SUITE_P(Owners, PlantedLink,
        ::testing::Values(PlantedLinkCase { "ByAnotherUser", 0, 65534, false },
            PlantedLinkCase { "ByTheUser", 0, 0, true },
            PlantedLinkCase { "ByTheFolderOwner", 65534, 65534, true }),
        [](const ::testing::TestParamInfo<PlantedLinkCase>& param) { return param.param.name; });

    // Outside sticky folders a link is followed, and the file it leads to is replaced.
    TEST_F(SafeSaveFaults, LinkElsewhereIsFollowed)
    {
        const QByteArray target = pathOf("target.txt");
        const QByteArray link = pathOf("link.txt");
        ASSERT_TRUE(writeBytes(target, OLD_CONTENT));
        // The link's target is relative, so it is resolved from the link's own folder.
        ASSERT_EQ(::symlink("target.txt", link.constData()), 0);
        ASSERT_EQ(saveFile(named(link), writing("new")), std::nullopt);
        EXPECT_EQ(readBytes(target), "new");
        struct stat info { };
        ASSERT_EQ(::lstat(link.constData(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }

    TEST_F(SafeSaveFaults, LinkedOutputAndItsTargetHaveOneIdentity)
    {
        const QByteArray target = pathOf("target.txt");
        ASSERT_TRUE(writeBytes(target, OLD_CONTENT));
        ASSERT_EQ(::symlink("target.txt", pathOf("link.txt").constData()), 0);
        // A link to the test's own folder, so folder/target.txt reaches the same file by another
        // path.
        ASSERT_EQ(
            ::symlink(QFile::encodeName(m_dir.path()).constData(), pathOf("folder").constData()),
            0);
        const std::optional<FileIdentity> input = inputIdentity(named(target));
        ASSERT_TRUE(input.has_value());
        // Both a file link and a folder link lead to the identity of the input file itself.
        EXPECT_EQ(outputIdentity(named(pathOf("link.txt"))), input);
        EXPECT_EQ(outputIdentity(named(pathOf("folder/target.txt"))), input);
        // Not yet there: the same folder and name.
        EXPECT_EQ(outputIdentity(named(pathOf("folder/new.txt"))),
            outputIdentity(named(pathOf("new.txt"))));
        EXPECT_NE(outputIdentity(named(pathOf("new.txt"))), input);
    }

} // namespace
} // namespace ridgel
