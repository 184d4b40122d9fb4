// The batch command over several logs, run as a process: files, messages, exit status, the
// order of the JSON lines, the progress bar on a terminal, and a save that fails part-way.
#include "CliTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ridgel::test {
namespace {

    class BatchRunTest : public CliTest {
    protected:
        // Logs that differ in length and in their start, so that every output differs.
        QStringList writeGoodLogs(const QString& folder, int count)
        {
            QDir().mkpath(path(folder));
            QStringList logs;
            for (int i = 0; i < count; ++i) {
                const QString name = QStringLiteral("%1/day%2.trl").arg(folder).arg(i);
                logs.append(writeTrack(name, walk(40 + 25 * i, WALK_START + 3600u * i)));
            }
            return logs;
        }

        QStringList entries(const QString& folder) const
        {
            return QDir(path(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        }

        // Runs `arguments` on a pseudo-terminal, as from an interactive shell; returns what
        // the terminal showed (standard output and error together) and the exit status.
        std::pair<QByteArray, int> runOnTerminal(const QStringList& arguments)
        {
            std::vector<QByteArray> words { QByteArray(RIDGEL_CLI_PATH) };
            for (const QString& argument : arguments)
                words.push_back(QFile::encodeName(argument));
            std::vector<char*> argv;
            for (QByteArray& word : words)
                argv.push_back(word.data());
            argv.push_back(nullptr);

            winsize size {};
            size.ws_col = 100;
            size.ws_row = 30;
            int terminal = -1;
            const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
            if (child < 0) {
                ADD_FAILURE() << "forkpty failed";
                return { {}, -1 };
            }
            if (child == 0) {
                setenv("TZ", "Asia/Tokyo", 1);
                execv(argv[0], argv.data());
                _exit(127);
            }
            QByteArray shown;
            char buffer[4096];
            for (;;) {
                const ssize_t n = read(terminal, buffer, sizeof buffer);
                if (n <= 0)
                    break; // EIO once the child has closed its side
                shown.append(buffer, n);
            }
            close(terminal);
            int status = 0;
            waitpid(child, &status, 0);
            return { shown, WIFEXITED(status) ? WEXITSTATUS(status) : -1 };
        }
    };

    TEST_F(BatchRunTest, MixedFolderWritesTheGoodLogsAndReportsTheRest)
    {
        const QStringList good = writeGoodLogs(QStringLiteral("logs"), 3);
        writeTrack(QStringLiteral("logs/short.trl"), walk(5)); // refused: five records
        ASSERT_TRUE(
            writeFile(path(QStringLiteral("logs/junk.trl")), "not a log")); // no time stamps
        ASSERT_TRUE(writeFile(path(QStringLiteral("logs/notes.txt")), "not a log either"));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        const QByteArray kept("an earlier export\r\n");
        ASSERT_TRUE(writeFile(path(QStringLiteral("out/short.txt")), kept));

        const QString logs = path(QStringLiteral("logs"));
        const CliRun result = run({ QStringLiteral("--png"), path(QStringLiteral("out/{stem}.png")),
            QStringLiteral("--text"), path(QStringLiteral("out/{stem}.txt")),
            QStringLiteral("--json"), QStringLiteral("--jobs"), QStringLiteral("2"), logs });

        EXPECT_EQ(result.exitCode, 1) << result.errorText().toStdString();
        EXPECT_EQ(entries(QStringLiteral("out")),
            QStringList({ "day0.png", "day0.txt", "day1.png", "day1.txt", "day2.png", "day2.txt",
                "short.txt" }));
        EXPECT_EQ(readAll(path(QStringLiteral("out/short.txt"))), kept);
        // Standard error holds the two refusals with their paths, in name order, and the summary.
        EXPECT_EQ(result.errorText().toStdString(),
            QStringLiteral("ridgel-cli: %1/junk.trl: the record size cannot be recognised from "
                           "the first time stamps; give --record-size 16 or --record-size 20\n"
                           "ridgel-cli: %1/short.trl: ログデータが５件以下です。\n"
                           "5 logs: 3 done, 2 refused\n")
                .arg(logs)
                .toStdString());

        // One JSON object a line, the path first, in the order of the logs.
        const QList<QByteArray> lines = result.standardOutput.split('\n');
        ASSERT_EQ(lines.size(), 4) << result.standardOutput.toStdString();
        EXPECT_TRUE(lines[3].isEmpty());
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(lines[i].startsWith("{\"file\":")) << lines[i].toStdString();
            const QJsonObject json = QJsonDocument::fromJson(lines[i]).object();
            EXPECT_EQ(json.value(QStringLiteral("file")).toString(), good[i]);
            EXPECT_EQ(json.value(QStringLiteral("record_count")).toInt(), 40 + 25 * i);
        }

        // Each log's files are the bytes its own one-log run writes.
        const CliRun alone = run({ QStringLiteral("--png"), path(QStringLiteral("alone.png")),
            QStringLiteral("--text"), path(QStringLiteral("alone.txt")), good[1] });
        ASSERT_EQ(alone.exitCode, 0);
        EXPECT_EQ(readAll(path(QStringLiteral("out/day1.png"))),
            readAll(path(QStringLiteral("alone.png"))));
        EXPECT_EQ(readAll(path(QStringLiteral("out/day1.txt"))),
            readAll(path(QStringLiteral("alone.txt"))));
    }

    TEST_F(BatchRunTest, JobsChangeNoByte)
    {
        const QStringList logs = writeGoodLogs(QStringLiteral("logs"), 7);
        writeTrack(QStringLiteral("logs/day3b.trl"), walk(4)); // a refusal in the middle
        const auto runWith = [&](const char* jobs) {
            const QString out = QStringLiteral("out%1").arg(QLatin1String(jobs));
            QDir().mkpath(path(out));
            const CliRun result = run({ QStringLiteral("--jobs"), QLatin1String(jobs),
                QStringLiteral("--png"), path(out + QStringLiteral("/{stem}.png")),
                QStringLiteral("--text"), path(out + QStringLiteral("/{stem}.txt")),
                QStringLiteral("--points"), path(out + QStringLiteral("/{name}.csv")),
                QStringLiteral("--json"), path(QStringLiteral("logs")) });
            EXPECT_EQ(result.exitCode, 1) << result.errorText().toStdString();
            return std::pair { result, out };
        };
        const auto [one, oneFolder] = runWith("1");
        const auto [two, twoFolder] = runWith("2");
        const auto [many, manyFolder] = runWith("5");
        ASSERT_EQ(entries(oneFolder).size(), 21);
        for (const auto& [result, folder] :
            { std::pair { two, twoFolder }, std::pair { many, manyFolder } }) {
            EXPECT_EQ(result.standardOutput, one.standardOutput);
            EXPECT_EQ(result.standardError, one.standardError);
            EXPECT_EQ(entries(folder), entries(oneFolder));
            for (const QString& name : entries(oneFolder))
                EXPECT_EQ(readAll(path(folder + '/' + name)), readAll(path(oneFolder + '/' + name)))
                    << name.toStdString();
        }
    }

    TEST_F(BatchRunTest, ProgressBarOnlyOnATerminal)
    {
        const QStringList logs = writeGoodLogs(QStringLiteral("logs"), 3);
        const QStringList arguments { QStringLiteral("--text"), path(QStringLiteral("{stem}.txt")),
            path(QStringLiteral("logs")) };

        const auto [shown, status] = runOnTerminal(arguments);
        EXPECT_EQ(status, 0);
        // The bar is redrawn in place and ends with all logs done, then removed for the summary.
        EXPECT_TRUE(shown.contains("\r[")) << shown.toStdString();
        EXPECT_TRUE(shown.contains("] 3/3")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(" logs/s")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith("\r\x1b[K3 logs: 3 done, 0 refused\r\n")) << shown.toStdString();

        const auto [quiet, quietStatus]
            = runOnTerminal(QStringList { QStringLiteral("--quiet") } + arguments);
        EXPECT_EQ(quietStatus, 0);
        EXPECT_TRUE(quiet.isEmpty()) << quiet.toStdString();

        // The JSON lines on the same terminal start on a line of their own, the bar cleared.
        const auto [withJson, jsonStatus]
            = runOnTerminal(QStringList { QStringLiteral("--json") } + arguments);
        EXPECT_EQ(jsonStatus, 0);
        int jsonLines = 0;
        for (const QByteArray& line : withJson.split('\n')) {
            if (!line.contains("{\"file\""))
                continue;
            ++jsonLines;
            // What the terminal shows after the last carriage return before the object.
            const qsizetype object = line.indexOf("{\"file\"");
            const QByteArray shownLine = line.mid(line.lastIndexOf('\r', object) + 1);
            EXPECT_TRUE(
                shownLine.startsWith("{\"file\"") || shownLine.startsWith("\x1b[K{\"file\""))
                << line.toStdString();
        }
        EXPECT_EQ(jsonLines, 3) << withJson.toStdString();

        // Into a pipe: the summary alone.
        const CliRun piped = run(arguments);
        EXPECT_EQ(piped.exitCode, 0);
        EXPECT_EQ(piped.standardError, QByteArray("3 logs: 3 done, 0 refused\n"));
    }

    TEST_F(BatchRunTest, UsageErrorRunsNothing)
    {
        writeGoodLogs(QStringLiteral("logs"), 2);
        const CliRun result = run({ QStringLiteral("--text"), path(QStringLiteral("all.txt")),
            path(QStringLiteral("logs")) });
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errorText().startsWith(QStringLiteral(
            "ridgel-cli: --text: with several logs the file name needs {stem} or {name}")));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("all.txt"))));
        EXPECT_TRUE(result.standardOutput.isEmpty());
    }

    TEST_F(BatchRunTest, PictureRunPrintsNoToolkitNotice)
    {
        // As root without XDG_RUNTIME_DIR the toolkit used to warn on every chart.
        const QStringList logs = writeGoodLogs(QStringLiteral("logs"), 2);
        const CliRun one
            = run({ QStringLiteral("--png"), path(QStringLiteral("one.png")), logs[0] },
                { QStringLiteral("XDG_RUNTIME_DIR") });
        EXPECT_EQ(one.exitCode, 0);
        EXPECT_TRUE(one.standardError.isEmpty()) << one.standardError.toStdString();
        const CliRun several
            = run({ QStringLiteral("--quiet"), QStringLiteral("--png"),
                      path(QStringLiteral("{stem}.png")), path(QStringLiteral("logs")) },
                { QStringLiteral("XDG_RUNTIME_DIR") });
        EXPECT_EQ(several.exitCode, 0);
        EXPECT_TRUE(several.standardError.isEmpty()) << several.standardError.toStdString();
    }

    TEST_F(BatchRunTest, SaveFailingPartWayKeepsTheOldFileAndTheOthersGoOn)
    {
        // A file-size limit below one log's text makes its write fail half-way, as a full
        // disk would: that file keeps its old bytes, no temporary stays behind, and the
        // short log's text is still written.
        QDir().mkpath(path(QStringLiteral("logs")));
        writeTrack(QStringLiteral("logs/long.trl"), walk(6000));
        writeTrack(QStringLiteral("logs/short.trl"), walk(60));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
        const QByteArray kept(1000, 'k');
        ASSERT_TRUE(writeFile(path(QStringLiteral("out/long.txt")), kept));

        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TZ"), QStringLiteral("Asia/Tokyo"));
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([] {
            const rlimit limit { 64 * 1024, 64 * 1024 };
            setrlimit(RLIMIT_FSIZE, &limit);
        });
        process.start(QStringLiteral(RIDGEL_CLI_PATH),
            { QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--text"),
                path(QStringLiteral("out/{stem}.txt")), path(QStringLiteral("logs")) });
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitCode(), 1);
        const QString error = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(error.contains(QStringLiteral("ファイル \"%1\" に書き込めません。")
                                       .arg(path(QStringLiteral("out/long.txt")))))
            << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("2 logs: 1 done, 1 refused\n")))
            << error.toStdString();
        EXPECT_EQ(readAll(path(QStringLiteral("out/long.txt"))), kept);
        EXPECT_TRUE(readAll(path(QStringLiteral("out/short.txt"))).startsWith("0,"));
        EXPECT_EQ(entries(QStringLiteral("out")),
            QStringList({ QStringLiteral("long.txt"), QStringLiteral("short.txt") }));
        // Without the limit the long text is far above it.
        const CliRun free = run({ QStringLiteral("--text"), path(QStringLiteral("out/long.txt")),
            path(QStringLiteral("logs/long.trl")) });
        ASSERT_EQ(free.exitCode, 0);
        EXPECT_GT(QFileInfo(path(QStringLiteral("out/long.txt"))).size(), 64 * 1024);
    }

} // namespace
} // namespace ridgel::test
