// Planning a run over several logs: folders, output patterns and the usage errors of names
// that would meet, on real folders.
#include "cli/BatchPlan.h"

#include "cli/OutputPattern.h"
#include "support/TrlFixture.h"
#include "track/FileName.h"

#include <QDir>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>
#include <variant>

namespace ridgel {
namespace {

    // Every parse here is given this same value, so the plans differ only in their arguments.
    constexpr int TOKYO_ZONE = 6;

    // logs/a.trl, logs/b.TRL, logs/notes.txt, logs/sub/c.trl, other/a.trl, empty/,
    // named.trl/ (a folder named like a log); the run's working folder is the test folder.
    class BatchPlanTest : public testing::Test {
    protected:
        void SetUp() override
        {
            // A fatal assertion in SetUp stops the test before its body runs.
            ASSERT_TRUE(m_dir.isValid());
            QDir root(m_dir.path());
            // mkpath creates "logs" on its way to "logs/sub", so the files written below all have
            // their folders.
            for (const char* folder : { "logs/sub", "other", "empty", "named.trl" })
                ASSERT_TRUE(root.mkpath(QString::fromUtf8(folder)));
            for (const char* file :
                { "logs/a.trl", "logs/b.TRL", "logs/notes.txt", "logs/sub/c.trl", "other/a.trl" })
                ASSERT_TRUE(test::writeFile(root.filePath(QString::fromUtf8(file)), "x"));
            // The previous folder is saved before the switch so that TearDown can restore it for
            // later tests. Relative paths in the arguments and in the expected plans resolve
            // inside the temporary folder only because of this switch.
            m_previous = QDir::currentPath();
            ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
        }
        void TearDown() override { QDir::setCurrent(m_previous); }

        // Parse errors and planning errors both come back as a UsageError, so a usage case passes
        // whichever of the two stages refuses it.
        static BatchPlanResult plan(const QStringList& arguments)
        {
            const CliParseResult parsed = parseCliOptions(arguments, TOKYO_ZONE);
            if (const auto* error = std::get_if<UsageError>(&parsed))
                return *error;
            return planBatch(std::get<CliOptions>(parsed));
        }

        static BatchPlan planned(const QStringList& arguments)
        {
            const BatchPlanResult result = plan(arguments);
            // The error is recorded as a non-fatal failure and an empty plan is returned, so the
            // test goes on; its size checks then fail as well.
            if (const auto* error = std::get_if<UsageError>(&result)) {
                ADD_FAILURE() << error->message.toStdString();
                return BatchPlan {};
            }
            return std::get<BatchPlan>(result);
        }

        static QStringList logsOf(const BatchPlan& plan)
        {
            QStringList logs;
            // The runs are taken in plan order, and their paths are compared as they were given
            // because the current folder is the test folder.
            for (const CliOptions& run : plan.runs)
                logs.append(run.trackPath);
            return logs;
        }

        QTemporaryDir m_dir;
        QString m_previous;
    };

    struct UsageCase {
        const char* name;
        QStringList arguments;
        const char* message; // a part of the error text
    };

    // Only the case name is printed, so gtest shows "SameLogTwice" instead of the bytes of the
    // argument list.
    void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

    class BatchUsageTest : public BatchPlanTest, public testing::WithParamInterface<UsageCase> { };

    // Only the part of the text named in the case has to appear; on failure the whole message is
    // printed.
    TEST_P(BatchUsageTest, NamesWhatIsWrong)
    {
        const BatchPlanResult result = plan(GetParam().arguments);
        ASSERT_TRUE(std::holds_alternative<UsageError>(result));
        EXPECT_TRUE(
            std::get<UsageError>(result).message.contains(QString::fromUtf8(GetParam().message)))
            << std::get<UsageError>(result).message.toStdString();
    }

    // Names must be unique and made only of letters, digits and underscores, as gtest requires.
    // The arguments show how outputs collide once expanded: with logs/a.trl, "{stem}.trl.out" and
    // "{name}.out" both give a.trl.out, and "logs/{stem}.trl" over the folder logs gives
    // logs/a.trl, the log itself. Different spellings of one file, such as logs/./a.trl, still
    // count as the same log.
    INSTANTIATE_TEST_SUITE_P(Names, BatchUsageTest,
        testing::Values(
            UsageCase { "TwoLogsOneFile", { "--png", "out.png", "logs/a.trl", "other/a.trl" },
                "--png: with several logs the file name needs {stem} or {name}" },
            UsageCase { "FolderOneFile", { "--text", "out/all.txt", "logs" },
                "--text: with several logs the file name needs {stem} or {name}" },
            UsageCase { "FolderOnePointsFile",
                { "--points", "p.csv", "--png", "{stem}.png", "logs" },
                "--points: with several logs" },
            UsageCase { "SameStemInTwoFolders", { "--png", "out/{stem}.png", "logs", "other" },
                "'logs/a.trl' and 'other/a.trl' would both write 'out/a.png'" },
            UsageCase { "SameLogTwice", { "--text", "{stem}.txt", "logs/a.trl", "logs/./a.trl" },
                "would both write 'a.txt'" },
            UsageCase { "SameFileByAnotherSpelling",
                { "--text", "out/{stem}.txt", "logs/a.trl", "other/../other/a.trl" },
                "would both write" },
            UsageCase { "TwoOptionsMeetOnceExpanded",
                { "--png", "{stem}.trl.out", "--text", "{name}.out", "logs/a.trl" },
                "--png and --text name the same file 'a.trl.out'" },
            UsageCase { "OutputOverItsLog", { "--text", "logs/{stem}.trl", "logs" },
                "--text: 'logs/a.trl' would overwrite the track file 'logs/a.trl'" },
            UsageCase { "OutputOverAnotherLog",
                { "--text", "other/{stem}.trl", "logs/a.trl", "logs/b.TRL", "other/a.trl" },
                "would overwrite the track file 'other/a.trl'" },
            UsageCase { "FolderWithoutLogs", { "logs/a.trl", "empty" },
                "'empty' holds no track log (*.trl, *.gpx" },
            UsageCase { "NoJobs", { "--jobs", "0", "logs" },
                "--jobs: '0' is not an integer from 1 to 256" },
            UsageCase { "TooManyJobs", { "--jobs", "257", "logs" }, "--jobs: '257'" },
            UsageCase { "JobsTwice", { "--jobs", "1", "--jobs", "2", "logs" },
                "--jobs is given more than once" }),
        [](const testing::TestParamInfo<UsageCase>& param) {
            return std::string(param.param.name);
        });

    TEST_F(BatchPlanTest, FolderGivesItsLogsInNameOrder)
    {
        // Without --recursive, logs/sub is not searched; notes.txt is passed over while b.TRL is
        // kept despite its capitals. The folder's logs come first because the folder is named
        // first.
        const BatchPlan top = planned({ "logs", "other/a.trl" });
        EXPECT_TRUE(top.several);
        EXPECT_EQ(logsOf(top), QStringList({ "logs/a.trl", "logs/b.TRL", "other/a.trl" }));

        const BatchPlan deep = planned({ "--recursive", "logs" });
        EXPECT_EQ(logsOf(deep), QStringList({ "logs/a.trl", "logs/b.TRL", "logs/sub/c.trl" }));
    }

    // Every format the readers know is a log, compressed or not; a bare ".gz" is not.
    TEST_F(BatchPlanTest, FolderFindsEveryFormatItReads)
    {
        QDir root(m_dir.path());
        ASSERT_TRUE(root.mkpath(QStringLiteral("mixed")));
        for (const char* file : { "mixed/a.gpx", "mixed/b.TCX", "mixed/c.fit", "mixed/d.nmea",
                 "mixed/e.igc", "mixed/f.gpx.gz", "mixed/g.trl", "mixed/h.gz", "mixed/i.csv" })
            ASSERT_TRUE(test::writeFile(root.filePath(QString::fromUtf8(file)), "x"));
        // The list keeps f.gpx.gz but drops h.gz and i.csv, and follows name order whatever the
        // extension's case.
        EXPECT_EQ(logsOf(planned({ "mixed" })),
            QStringList({ "mixed/a.gpx", "mixed/b.TCX", "mixed/c.fit", "mixed/d.nmea",
                "mixed/e.igc", "mixed/f.gpx.gz", "mixed/g.trl" }));
    }

    TEST_F(BatchPlanTest, FolderKeepsNamesThatAreNotUtf8)
    {
        // Latin-1 "é" from an old disk: the name must reach the run byte for byte.
        const QByteArray name = QFile::encodeName(m_dir.path()) + "/logs/caf\xe9.trl";
        // The file is created through the byte path with open, because a QString would not carry
        // the lone 0xe9 byte unchanged.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const BatchPlan plan = planned({ "--text", "out/{stem}.txt", "logs" });
        // The three runs are a.trl, b.TRL and then the Latin-1 name, which sorts after "b" in name
        // order.
        ASSERT_EQ(plan.runs.size(), 3u);
        // encodeFileName turns the path back into bytes, so this checks that the original byte
        // survived both the listing and the pattern expansion.
        EXPECT_EQ(encodeFileName(plan.runs[2].trackPath), QByteArray("logs/caf\xe9.trl"));
        EXPECT_EQ(encodeFileName(plan.runs[2].textPath), QByteArray("out/caf\xe9.txt"));
    }

    TEST_F(BatchPlanTest, PatternsGiveEachLogItsFiles)
    {
        const BatchPlan plan = planned({ "--png", "out/{stem}.png", "--text", "out/{name}.txt",
            "--points", "{stem}-{stem}.csv", "logs" });
        ASSERT_EQ(plan.runs.size(), 2u);
        // {stem} drops the extension, {name} keeps it (b.TRL.txt), and a placeholder may appear
        // twice in one pattern.
        EXPECT_EQ(plan.runs[1].pngPath, QStringLiteral("out/b.png"));
        EXPECT_EQ(plan.runs[1].textPath, QStringLiteral("out/b.TRL.txt"));
        EXPECT_EQ(plan.runs[1].pointsPath, QStringLiteral("b-b.csv"));
        // Only the last extension is dropped ("day.1"), the log's folder "d" plays no part, and an
        // unknown placeholder such as {x} is copied as it stands.
        EXPECT_EQ(
            expandOutputPattern(QStringLiteral("{stem}/{x}.png"), QStringLiteral("d/day.1.trl")),
            QStringLiteral("day.1/{x}.png"));
        // A log named like a placeholder is not expanded again.
        EXPECT_EQ(expandOutputPattern(QStringLiteral("{name}"), QStringLiteral("{stem}.trl")),
            QStringLiteral("{stem}.trl"));
    }

    TEST_F(BatchPlanTest, OneLogRunsAsEver)
    {
        // One file, with or without a placeholder, is no batch: the summary and the messages
        // stay as they are.
        const BatchPlan plain = planned({ "--png", "chart.png", "logs/a.trl" });
        EXPECT_FALSE(plain.several);
        ASSERT_EQ(plain.runs.size(), 1u);
        EXPECT_EQ(plain.runs[0].pngPath, QStringLiteral("chart.png"));
        // A single log still has its pattern expanded.
        EXPECT_EQ(planned({ "--png", "{stem}.png", "logs/a.trl" }).runs[0].pngPath,
            QStringLiteral("a.png"));
        // A missing log and a folder named like a log are logs, refused when they are opened.
        EXPECT_FALSE(planned({ "missing.trl" }).several);
        EXPECT_FALSE(planned({ "named.trl" }).several);
        // A folder is several logs even when it holds one: its outputs need a pattern.
        EXPECT_TRUE(planned({ "--png", "{stem}.png", "logs/sub" }).several);
    }

} // namespace
} // namespace ridgel
