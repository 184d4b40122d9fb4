// The batch command's exit status and messages, and that a refused run writes nothing.
#include "CliTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <vector>

namespace ridgel::test {
namespace {

    // Runs the batch command once per table row and checks its exit status, its standard error and
    // whether standard output starts with a summary. Rows in refusals exit 2 for usage errors,
    // which must also print the usage line, or 1 for failures met while reading or saving. Rows in
    // successes exit 0 with an empty standard error. prepareLog builds the log a row names in the
    // fixture's folder, arguments fills in the placeholders, and runCase starts the program with
    // the row's TZ. A second suite reruns each refusal with all three outputs asked for and
    // compares the folder before and after, and a plain test covers --help and --version.
    enum class Log {
        Walk, // 60 fixes, one a second, 16-byte records
        FiveRecords, // the largest log that is refused for its size
        FiveAndAPart, // five records and 15 bytes: the partial record counts for nothing
        SixRecords, // the smallest log that is drawn
        AskedSize, // the time passes a multiple of 65536 s between records 1 and 2
        NotFinite, // every altitude reads as a NaN
        Missing, // no file of that name
        Folder, // a folder where the log should be
    };

    // "TRACK" stands for the log's path, a leading "@" for the test's folder.
    struct ExitCase {
        // Shown as the test's name through PrintTo and caseName, so each must be unique and made
        // only of letters, digits and underscores, as gtest requires of parameter names.
        const char* name;
        Log log;
        QStringList arguments;
        // 2 also makes the test demand the usage line, and 0 is the only status for which a
        // summary is expected on standard output.
        int exitCode;
        const char* message; // in standard error; empty: standard error stays empty
        // Handed to the program as TZ; the default is the zone the walk's times are written in.
        const char* timeZone = "Asia/Tokyo";
    };

    // gtest calls this to show a parameter in failure output, so a failing row appears by its name
    // instead of its fields.
    void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

    // The walk runs from 2013/09/04 17:05:09 to 17:06:08 in Tokyo.
    const QString START = QStringLiteral("--start");
    const QString END = QStringLiteral("--end");

    // Each row here is also replayed by CliRefusalTest, so every one must fail before any output
    // is written. WindowOfTwoFixes spans 17:05:19 to 17:05:20, two one-second fixes, below the
    // three needed. In WindowInAnotherZone, --zone 0 reads 17:05:19 nine hours after the same
    // clock time in Tokyo, past the walk's end at 17:06:08, so no fix remains. OnePointAsText
    // spans 17:05:19 to 17:05:21, three fixes, so it passes the window check and only the text
    // export is refused.
    const std::vector<ExitCase> refusals {
        { "UnknownOption", Log::Walk, { QStringLiteral("--colour"), QStringLiteral("TRACK") }, 2,
            "Unknown option 'colour'" },
        { "MeanTooLarge", Log::Walk,
            { QStringLiteral("--mean"), QStringLiteral("10000"), QStringLiteral("TRACK") }, 2,
            "--mean: '10000' is not an integer from -999 to 9999" },
        { "ExaggerationNegative", Log::Walk,
            { QStringLiteral("--exaggeration"), QStringLiteral("-1"), QStringLiteral("TRACK") }, 2,
            "--exaggeration: '-1' is not an integer from 0 to 999" },
        { "ImpossibleDate", Log::Walk,
            { START, QStringLiteral("2013/02/30 00:00:00"), QStringLiteral("TRACK") }, 2,
            "--start: '2013/02/30 00:00:00' is not a date and time" },
        { "NoTrack", Log::Walk, {}, 2, "no track file given" },
        { "SystemZoneNotListed", Log::Walk, { QStringLiteral("TRACK") }, 2, "give --zone",
            "Pacific/Kiritimati" },
        { "MissingTrack", Log::Missing, { QStringLiteral("TRACK") }, 1,
            "missing.trlが見つかりません！" },
        { "FolderAsTrack", Log::Folder, { QStringLiteral("TRACK") }, 1, "は開けません。" },
        { "FiveRecords", Log::FiveRecords, { QStringLiteral("TRACK") }, 1,
            "ログデータが５件以下です。" },
        { "FiveRecordsAndAPart", Log::FiveAndAPart, { QStringLiteral("TRACK") }, 1,
            "ログデータが５件以下です。" },
        { "WindowAfterTheLog", Log::Walk,
            { START, QStringLiteral("2013/09/04 18:00:00"), QStringLiteral("TRACK") }, 1,
            "作図範囲内のログデータが３件未満です。" },
        { "WindowReversed", Log::Walk,
            { START, QStringLiteral("2013/09/04 17:06:00"), END,
                QStringLiteral("2013/09/04 17:05:30"), QStringLiteral("TRACK") },
            1, "作図範囲内のログデータが３件未満です。" },
        { "WindowOfTwoFixes", Log::Walk,
            { START, QStringLiteral("2013/09/04 17:05:19"), END,
                QStringLiteral("2013/09/04 17:05:20"), QStringLiteral("TRACK") },
            1, "作図範囲内のログデータが３件未満です。" },
        { "WindowInAnotherZone", Log::Walk,
            { QStringLiteral("--zone"), QStringLiteral("0"), START,
                QStringLiteral("2013/09/04 17:05:19"), QStringLiteral("TRACK") },
            1, "作図範囲内のログデータが３件未満です。" },
        { "RecordSizeNeedsAnswer", Log::AskedSize, { QStringLiteral("TRACK") }, 1,
            "give --record-size 16 or --record-size 20 (16 is the likelier)" },
        { "OnePointAsText", Log::Walk,
            { START, QStringLiteral("2013/09/04 17:05:19"), END,
                QStringLiteral("2013/09/04 17:05:21"), QStringLiteral("--text"),
                QStringLiteral("@/kept.txt"), QStringLiteral("TRACK") },
            1, "データが１件以下のため保存できません。" },
        { "AltitudesNotFinite", Log::NotFinite, { QStringLiteral("TRACK") }, 1,
            "ログの値が異常なため作図できません。" },
        { "PictureFolderMissing", Log::Walk,
            { QStringLiteral("--png"), QStringLiteral("@/no/chart.png"), QStringLiteral("TRACK") },
            1, "/no/chart.png\" を作成できません。" },
        // The last output is the one that cannot be made: the first two must not be written either.
        { "PointsFolderMissing", Log::Walk,
            { QStringLiteral("--points"), QStringLiteral("@/no/points.csv"),
                QStringLiteral("TRACK") },
            1, "/no/points.csv\" を作成できません。" },
        { "TextIntoAFolder", Log::Walk,
            { QStringLiteral("--text"), QStringLiteral("@"), QStringLiteral("TRACK") }, 1,
            "\" を作成できません。" },
    };

    // OnePointAsSummary uses OnePointAsText's window without --text and must finish,
    // RecordSizeGiven answers the question AskedSize raises, and the zone row shows that a system
    // zone the program cannot use stops being a problem once --zone is given.
    const std::vector<ExitCase> successes {
        { "Walk", Log::Walk, { QStringLiteral("TRACK") }, 0, "" },
        { "SixRecords", Log::SixRecords, { QStringLiteral("TRACK") }, 0, "" },
        { "RecordSizeGiven", Log::AskedSize,
            { QStringLiteral("--record-size"), QStringLiteral("16"), QStringLiteral("TRACK") }, 0,
            "" },
        { "OnePointAsSummary", Log::Walk,
            { START, QStringLiteral("2013/09/04 17:05:19"), END,
                QStringLiteral("2013/09/04 17:05:21"), QStringLiteral("TRACK") },
            0, "" },
        { "ZoneGivenWhereTheSystemsIsNotListed", Log::Walk,
            { QStringLiteral("--zone"), QStringLiteral("+9:00"), QStringLiteral("TRACK") }, 0, "",
            "Pacific/Kiritimati" },
        { "ExaggerationZero", Log::Walk,
            { QStringLiteral("--exaggeration"), QStringLiteral("0"), QStringLiteral("TRACK") }, 0,
            "" },
    };

    // Refusals first, then successes. The combined list feeds the status suite, while
    // CliRefusalTest takes the refusals alone.
    std::vector<ExitCase> allCases()
    {
        std::vector<ExitCase> cases = refusals;
        cases.insert(cases.end(), successes.begin(), successes.end());
        return cases;
    }

    // For example the row "Walk" yields Runs/CliExitTest.ExitsWithItsStatusAndMessage/Walk.
    std::string caseName(const testing::TestParamInfo<ExitCase>& param) { return param.param.name; }

    class CliExitTest : public CliTest, public testing::WithParamInterface<ExitCase> {
    protected:
        // Writes the log a row names into the test's folder and returns its path. Missing returns
        // a path that is never created.
        QString prepareLog(Log log)
        {
            // Built for every kind, though only Walk and NotFinite use it.
            const std::vector<Fix> fixes = walk(60);
            switch (log) {
            case Log::Walk:
                return writeTrack(QStringLiteral("walk.trl"), fixes);
            case Log::FiveRecords:
                return writeTrack(QStringLiteral("five.trl"), walk(5));
            case Log::FiveAndAPart:
                // Five records followed by 15 more bytes, one short of a 16-byte record.
                return writeTrack(QStringLiteral("five.trl"), walk(5), 16, QByteArray(15, '\x01'));
            case Log::SixRecords:
                return writeTrack(QStringLiteral("six.trl"), walk(6));
            case Log::AskedSize:
                return writeTrack(QStringLiteral("asked.trl"), walk(30, 21031u * 65536u - 2));
            case Log::NotFinite: {
                std::vector<Fix> broken = fixes;
                for (Fix& fix : broken)
                    fix.altitude = std::numeric_limits<float>::infinity();
                return writeTrack(QStringLiteral("broken.trl"), broken);
            }
            case Log::Missing:
                return path(QStringLiteral("missing.trl"));
            case Log::Folder:
                // EXPECT rather than ASSERT, because ASSERT_* returns from the function and so
                // only works in functions that return void.
                EXPECT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.trl")));
                return path(QStringLiteral("folder.trl"));
            }
            // Reached only for a value outside the enumerators, and gives an empty path.
            return QString();
        }

        // Turns a row's pattern into real arguments. "@/kept.txt" becomes "<folder>/kept.txt", and
        // a bare "@" becomes the folder itself, which TextIntoAFolder relies on.
        QStringList arguments(const QStringList& pattern, const QString& track) const
        {
            QStringList result;
            for (const QString& argument : pattern) {
                if (argument == QLatin1String("TRACK"))
                    result.append(track);
                else if (argument.startsWith(QLatin1Char('@')))
                    result.append(m_dir.path() + argument.mid(1));
                else
                    result.append(argument);
            }
            return result;
        }

        // extra goes after the pattern, and so after the track path. TZ comes from the row, so
        // only the two Kiritimati rows run in a different zone.
        CliRun runCase(const ExitCase& c, const QString& track, const QStringList& extra = {})
        {
            return runCli(arguments(c.arguments, track) + extra,
                { QStringLiteral("TZ=") + QString::fromUtf8(c.timeZone) });
        }

        // Hidden entries are included so that a leftover dot-named temporary would break the
        // before/after comparison.
        QStringList folderEntries() const
        {
            return QDir(m_dir.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        }
    };

    TEST_P(CliExitTest, ExitsWithItsStatusAndMessage)
    {
        const ExitCase& c = GetParam();
        const CliRun result = runCase(c, prepareLog(c.log));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError.toStdString();
        // An empty message means standard error must be empty, since every string contains "".
        if (*c.message == '\0') {
            EXPECT_TRUE(result.standardError.isEmpty()) << result.standardError.toStdString();
        } else {
            EXPECT_TRUE(result.errorText().contains(QString::fromUtf8(c.message)))
                << result.standardError.toStdString();
        }
        // A usage error must print the usage line as well as its own message.
        if (c.exitCode == 2) {
            EXPECT_TRUE(result.errorText().contains(
                QStringLiteral("Usage: ridgel-cli [OPTIONS] TRACK")));
        }
        // A summary is printed only for a finished run.
        EXPECT_EQ(result.standardOutput.startsWith("{\n"), c.exitCode == 0);
    }

    INSTANTIATE_TEST_SUITE_P(Runs, CliExitTest, testing::ValuesIn(allCases()), caseName);

    // A separate fixture, so that its suite can be instantiated with the refusals only.
    class CliRefusalTest : public CliExitTest { };

    // Every refusal, with all three outputs asked for and one of them already on disk.
    TEST_P(CliRefusalTest, LeavesOutputsAsTheyWere)
    {
        const ExitCase& c = GetParam();
        const QByteArray kept("an earlier export\r\n");
        // kept.txt exists before the run, and --text points at it unless the row gives its own
        // --text. OnePointAsText points there too, through "@/kept.txt".
        ASSERT_TRUE(writeFile(path(QStringLiteral("kept.txt")), kept));

        QStringList extra;
        // Adds an output only when the row lacks that option, so rows like PictureFolderMissing
        // keep their failing path and no option appears twice.
        const auto addUnlessGiven = [&c, &extra, this](const char* option, const char* file) {
            if (!c.arguments.contains(QString::fromUtf8(option)))
                extra << QString::fromUtf8(option) << path(QString::fromUtf8(file));
        };
        addUnlessGiven("--png", "chart.png");
        addUnlessGiven("--text", "kept.txt");
        addUnlessGiven("--points", "points.csv");

        // The log is made before the snapshot, so it, or Folder's directory, counts as already
        // there.
        const QString track = prepareLog(c.log);
        const QStringList before = folderEntries();
        const CliRun result = runCase(c, track, extra);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.standardError.toStdString();

        // Compared byte for byte, CRLF included: a refused run must leave this earlier file
        // untouched.
        EXPECT_EQ(readAll(path(QStringLiteral("kept.txt"))), kept);
        // Nothing new in the folder: no output, and no temporary file beside one.
        EXPECT_EQ(folderEntries(), before);
    }

    INSTANTIATE_TEST_SUITE_P(Refusals, CliRefusalTest, testing::ValuesIn(refusals), caseName);

    TEST_F(CliTest, HelpAndVersionGoToStandardOutput)
    {
        // Plain run without a row's TZ. The version line must match exactly, newline included.
        const CliRun version = run({ QStringLiteral("--version") });
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.standardOutput, QByteArray("ridgel-cli 0.98\n"));

        const CliRun help = run({ QStringLiteral("--help") });
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.standardOutput.startsWith("Usage: ridgel-cli [OPTIONS] TRACK\n"));
        EXPECT_TRUE(help.standardOutput.contains("--record-size 16|20"));
        EXPECT_TRUE(help.standardError.isEmpty());
    }

} // namespace
} // namespace ridgel::test
