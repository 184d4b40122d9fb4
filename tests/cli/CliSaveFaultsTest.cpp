// The batch command's saves against real faults: a disk that fills, a file-size limit,
// links that lead back to the log, devices, names too long or not UTF-8, too little memory.
#include "CliTestSupport.h"

#include <QDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ridgel::test {
namespace {

    // Drives the batch command into real faults and checks that each save either succeeds or
    // leaves things as they were. Most tests first put OLD_CONTENT in an output and then provoke
    // the fault. They expect exit 1, a message containing the system's strerror text, the old
    // bytes unchanged, and entries() listing exactly the files that were there before, so no
    // temporary survives. runLimited sets a resource limit in the child only, for the file-size
    // and address-space cases. A parameterized suite builds symbolic links and expects exit 2 when
    // an output reaches the log or another output.
    const QByteArray OLD_CONTENT = "old\n";

    QString sharedTrack(const char* name)
    {
        // RIDGEL_SOURCE_DIR is a string macro joined to the literal at compile time, so these logs
        // are read from the source tree, not the test's folder.
        return QStringLiteral(RIDGEL_SOURCE_DIR "/../shared/tracks/") + QLatin1String(name);
    }

    class CliSaveFaults : public CliTest {
    protected:
        // Stops each test at once if m_dir is not valid, before any path is built inside it.
        void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

        // Everything in the test's folder, temporaries included.
        QStringList entries(const QString& folder) const
        {
            // Sorted by name, so it compares equal to literal lists written in that order. System
            // also lists entries such as sockets and device nodes.
            return QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        }

        // Runs ridgel-cli with limits set in the child only.
        static CliRun runLimited(const QStringList& arguments, int resource, rlim_t limit)
        {
            QProcess process;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
            process.setProcessEnvironment(env);
            process.setChildProcessModifier([resource, limit] {
                // Soft and hard limits get the same value, so the child cannot raise the limit
                // again.
                const rlimit value { limit, limit };
                ::setrlimit(resource, &value);
                // The program must not rely on someone else ignoring SIGXFSZ.
                std::signal(SIGXFSZ, SIG_DFL);
            });
            process.start(QStringLiteral(RIDGEL_CLI_PATH), arguments);
            CliRun run;
            // After two minutes the child is killed and the default CliRun is returned.
            if (!process.waitForFinished(120000)) {
                process.kill();
                process.waitForFinished();
                return run;
            }
            // A child killed by a signal, such as SIGXFSZ, reports -1, so the expected status 1
            // fails instead of matching.
            run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
            run.standardOutput = process.readAllStandardOutput();
            run.standardError = process.readAllStandardError();
            return run;
        }
    };

    // The space runs out in the last buffer of the text: the old file stays, the message
    // names the file and the reason, and nothing is left behind.
    TEST_F(CliSaveFaults, DiskFillingNearTheEndKeepsTheOldFile)
    {
        const QString disk = path(QStringLiteral("full"));
        ASSERT_TRUE(QDir().mkdir(disk));
        // A 128 KiB tmpfs. Mounting needs privileges, so the test skips without them.
        if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=128k") != 0)
            GTEST_SKIP() << "cannot mount a small tmpfs here (" << std::strerror(errno)
                         << "); it needs root";
        // Detaches the mount when the test body ends, including an early return from a failed
        // ASSERT.
        struct Unmount {
            QByteArray at;
            ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
        } unmount { QFile::encodeName(disk) };

        const QString out = disk + QStringLiteral("/out.txt");
        ASSERT_TRUE(writeFile(out, OLD_CONTENT));
        // 104 KiB of zeros leaves at most 24 KiB free on the 128 KiB disk, less what out.txt
        // already takes.
        ASSERT_TRUE(writeFile(disk + QStringLiteral("/filler"), QByteArray(104 * 1024, '\0')));

        const CliRun result = run({ QStringLiteral("--zone"), QStringLiteral("0"),
            QStringLiteral("--text"), out, sharedTrack("garmin_run.16.trl") });
        EXPECT_EQ(result.exitCode, 1);
        // The message must name the file and give the ENOSPC reason as the local C library words
        // it.
        EXPECT_TRUE(result.errorText().contains(
            QStringLiteral("ファイル \"%1\" に書き込めません。%2")
                .arg(out, QString::fromLocal8Bit(std::strerror(ENOSPC)))))
            << result.standardError.toStdString();
        EXPECT_EQ(readAll(out), OLD_CONTENT);
        // Exactly these two entries, so no temporary was left beside out.txt.
        EXPECT_EQ(
            entries(disk), (QStringList { QStringLiteral("filler"), QStringLiteral("out.txt") }));
    }

    // A file-size limit below the text's size: EFBIG, not a cut-off file and success.
    TEST_F(CliSaveFaults, FileSizeLimitKeepsTheOldFile)
    {
        const QString out = path(QStringLiteral("out.txt"));
        ASSERT_TRUE(writeFile(out, OLD_CONTENT));
        const CliRun result
            = runLimited({ QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--text"),
                             out, sharedTrack("garmin_run.16.trl") },
                RLIMIT_FSIZE, 20000);
        EXPECT_EQ(result.exitCode, 1) << result.standardError.toStdString();
        EXPECT_TRUE(result.errorText().contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
            << result.standardError.toStdString();
        EXPECT_EQ(readAll(out), OLD_CONTENT);
        EXPECT_EQ(entries(m_dir.path()), QStringList { QStringLiteral("out.txt") });
    }

    // The text's name is too long: the chart, written first, must not have replaced its file.
    TEST_F(CliSaveFaults, OneOutputFailingLeavesTheOthersUnchanged)
    {
        const QString track = writeTrack(QStringLiteral("walk.trl"), walk(60));
        const QString chart = path(QStringLiteral("chart.png"));
        ASSERT_TRUE(writeFile(chart, OLD_CONTENT));
        // 256 characters, one more than the 255-byte name limit of common Linux file systems, so
        // creating the file fails with ENAMETOOLONG.
        const QString tooLong = path(QString(256, QLatin1Char('n')));
        const CliRun result
            = run({ QStringLiteral("--png"), chart, QStringLiteral("--text"), tooLong, track });
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(result.errorText().contains(tooLong)) << result.standardError.toStdString();
        EXPECT_TRUE(
            result.errorText().contains(QString::fromLocal8Bit(std::strerror(ENAMETOOLONG))));
        // chart.png keeps its old bytes even though the chart is written before the failing text.
        EXPECT_EQ(readAll(chart), OLD_CONTENT);
        EXPECT_EQ(entries(m_dir.path()),
            (QStringList { QStringLiteral("chart.png"), QStringLiteral("walk.trl") }));
    }

    // One link scenario: the outputs to pass and the text expected in standard error.
    struct LinkCase {
        const char* name;
        QStringList outputs; // names in the test's folder; "d/" is a link to the folder
        const char* message;
    };

    void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

    class CliLinkedOutput : public CliSaveFaults, public testing::WithParamInterface<LinkCase> { };

    // An output that reaches the log through a link, or two outputs that name one file, are
    // refused before anything is read or written; the log stays as it was.
    TEST_P(CliLinkedOutput, IsAUsageErrorAndTheLogStays)
    {
        const LinkCase& c = GetParam();
        const QString track = writeTrack(QStringLiteral("in.trl"), walk(60));
        const QByteArray before = readAll(track);
        // Relative targets resolve inside the folder, so view.txt leads to in.trl and l.png to
        // a.png. d points at the folder itself, so "d/in.trl" is the log under another path.
        ASSERT_TRUE(QFile::link(QStringLiteral("in.trl"), path(QStringLiteral("view.txt"))));
        ASSERT_TRUE(QFile::link(m_dir.path(), path(QStringLiteral("d"))));
        ASSERT_TRUE(writeFile(path(QStringLiteral("a.png")), OLD_CONTENT));
        ASSERT_TRUE(QFile::link(QStringLiteral("a.png"), path(QStringLiteral("l.png"))));

        QStringList arguments;
        const QStringList options { QStringLiteral("--png"), QStringLiteral("--text"),
            QStringLiteral("--points") };
        // Outputs take options in order: first --png, second --text, third --points. In
        // TwoOutputsThroughALink, a.png goes to --png and l.png to --points, and both resolve to
        // one file.
        for (qsizetype i = 0; i < c.outputs.size(); ++i)
            arguments << options[i] << path(c.outputs[i]);
        const CliRun result = run(arguments + QStringList { track });
        // A usage error: the clash must be found from paths alone.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errorText().contains(QString::fromUtf8(c.message)))
            << result.standardError.toStdString();
        // Neither the log nor the file reached through l.png may have changed.
        EXPECT_EQ(readAll(track), before);
        EXPECT_EQ(readAll(path(QStringLiteral("a.png"))), OLD_CONTENT);
    }

    INSTANTIATE_TEST_SUITE_P(Links, CliLinkedOutput,
        testing::Values(
            LinkCase { "LinkToTheLog", { QStringLiteral("x.png"), QStringLiteral("view.txt") },
                "--text would overwrite the track file" },
            LinkCase { "LogThroughALinkedFolder", { QStringLiteral("d/in.trl") },
                "--png would overwrite the track file" },
            LinkCase { "TwoOutputsThroughALink",
                { QStringLiteral("a.png"), QStringLiteral("t.txt"), QStringLiteral("l.png") },
                "--png and --points name the same file" },
            LinkCase { "NewFileThroughALinkedFolder",
                { QStringLiteral("new.png"), QStringLiteral("d/new.png") },
                "--png and --text name the same file" }),
        [](const testing::TestParamInfo<LinkCase>& param) {
            return std::string(param.param.name);
        });

    TEST_F(CliSaveFaults, DevNullTakesTheOutputAndStaysADevice)
    {
        const QString track = writeTrack(QStringLiteral("walk.trl"), walk(60));
        // The output is a character device, not a regular file.
        const CliRun result = run({ QStringLiteral("--text"), QStringLiteral("/dev/null"), track });
        EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        struct stat info { };
        ASSERT_EQ(::stat("/dev/null", &info), 0);
        // Still a character device, so the output was written into it and not replaced by a
        // regular file.
        EXPECT_TRUE(S_ISCHR(info.st_mode));
        // No temporary was left in the test's folder either.
        EXPECT_EQ(entries(m_dir.path()), QStringList { QStringLiteral("walk.trl") });
    }

    // Names are bytes: the shell hands over a log and an output whose names are not UTF-8.
    TEST_F(CliSaveFaults, NamesThatAreNotUtf8KeepTheirBytes)
    {
        const QByteArray folder = QFile::encodeName(m_dir.path());
        const QString track = writeTrack(QStringLiteral("walk.trl"), walk(60));
        // Renamed with raw bytes through the C library, so the log's name holds 0xFF and 0xFE
        // exactly.
        ASSERT_EQ(::rename(QFile::encodeName(track).constData(),
                      (folder + "/bad\xff\xfe.trl").constData()),
            0);

        QProcess shell;
        shell.setWorkingDirectory(m_dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
        shell.setProcessEnvironment(env);
        // The program's path arrives as $0 and exec replaces the shell. printf's octal escapes
        // produce the raw bytes, so they reach the program through the shell and not through
        // QString arguments.
        shell.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"),
                QStringLiteral("exec \"$0\" --text \"$(printf 'o\\377.txt')\" "
                               "\"$(printf 'bad\\377\\376.trl')\""),
                QStringLiteral(RIDGEL_CLI_PATH) });
        ASSERT_TRUE(shell.waitForFinished(120000));
        EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();

        struct stat info { };
        // The output must exist under its exact byte name.
        EXPECT_EQ(::stat((folder + "/o\xff.txt").constData(), &info), 0)
            << "the output's name lost its bytes";

        // A missing one is named readably.
        shell.start(QStringLiteral("/bin/sh"),
            { QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf 'gone\\377.trl')\""),
                QStringLiteral(RIDGEL_CLI_PATH) });
        ASSERT_TRUE(shell.waitForFinished(120000));
        EXPECT_EQ(shell.exitCode(), 1);
        // The stray byte must appear in the message as the four characters \xFF.
        EXPECT_TRUE(QString::fromUtf8(shell.readAllStandardError())
                        .contains(QStringLiteral("gone\\xFF.trlが見つかりません！")));
    }

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__. Clang reports the sanitizer through __has_feature, and the
// nested #if keeps compilers without __has_feature from parsing that call.
#define RIDGEL_ADDRESS_SPACE_IS_RESERVED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RIDGEL_ADDRESS_SPACE_IS_RESERVED 1
#endif
#endif

    // Too little memory for the profile: a message and exit 1, no abort, nothing written.
    TEST_F(CliSaveFaults, OutOfMemoryIsAMessage)
    {
#ifdef RIDGEL_ADDRESS_SPACE_IS_RESERVED
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
        // Two million fixes, so the work needs more memory than the limit allows.
        const QString track = writeTrack(QStringLiteral("long.trl"), walk(2000000));
        const QString out = path(QStringLiteral("out.txt"));
        ASSERT_TRUE(writeFile(out, OLD_CONTENT));
        const CliRun result = runLimited({ QStringLiteral("--zone"), QStringLiteral("+9:00"),
                                             QStringLiteral("--text"), out, track },
            RLIMIT_AS, 90u << 20);
        EXPECT_EQ(result.exitCode, 1) << result.standardError.toStdString();
        // A message and exit 1, not an abort, which would give -1 through runLimited.
        EXPECT_TRUE(result.errorText().contains(
            QStringLiteral("メモリが足りないため、処理を中止しました。")))
            << result.standardError.toStdString();
        EXPECT_EQ(readAll(out), OLD_CONTENT);
        EXPECT_EQ(entries(m_dir.path()),
            (QStringList { QStringLiteral("long.trl"), QStringLiteral("out.txt") }));
    }

} // namespace
} // namespace ridgel::test
