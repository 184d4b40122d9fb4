// The window program's command line: the reading of the arguments, and the built program's
// answers to --help, --version and wrong arguments.
#include "app/WindowArguments.h"

#include "QtPrinters.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace ridgel {
namespace {

    // One row of the parsing table; `file` and `error` are compared after `fromUtf8`, so ""
    // expects an empty string.
    struct ArgumentsCase {
        const char* name;
        QStringList arguments;
        WindowAction action;
        const char* file;
        const char* error;
    };

    // Makes a failing case print its name rather than the raw bytes of the struct.
    void PrintTo(const ArgumentsCase& c, std::ostream* out) { *out << c.name; }

    class WindowArgumentsParse : public ::testing::TestWithParam<ArgumentsCase> { };

    TEST_P(WindowArgumentsParse, GivesTheActionFileAndError)
    {
        const ArgumentsCase& c = GetParam();
        const WindowArguments parsed = parseWindowArguments(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.file, QString::fromUtf8(c.file));
        EXPECT_EQ(parsed.error, QString::fromUtf8(c.error));
    }

    // The rows show the rules: a lone "-" is a file, and after "--" so is a name that starts with
    // a dash; help wins over version in either order, but an unknown option wins even over a later
    // --help; a second file names the extra one in the error, and an empty name is an error.
    const ArgumentsCase argumentsCases[] = {
        { "None", {}, WindowAction::Run, "", "" },
        { "OneFile", { QStringLiteral("walk.trl") }, WindowAction::Run, "walk.trl", "" },
        { "JapaneseName", { QStringLiteral("/tmp/山歩き.trl") }, WindowAction::Run,
            "/tmp/山歩き.trl", "" },
        { "LoneDashIsAFile", { QStringLiteral("-") }, WindowAction::Run, "-", "" },
        { "DashNameAfterDoubleDash", { QStringLiteral("--"), QStringLiteral("-x.trl") },
            WindowAction::Run, "-x.trl", "" },
        { "Help", { QStringLiteral("--help") }, WindowAction::ShowHelp, "", "" },
        { "ShortHelp", { QStringLiteral("-h") }, WindowAction::ShowHelp, "", "" },
        { "Version", { QStringLiteral("--version") }, WindowAction::ShowVersion, "", "" },
        { "HelpWinsOverVersion", { QStringLiteral("--version"), QStringLiteral("--help") },
            WindowAction::ShowHelp, "", "" },
        { "TwoFiles", { QStringLiteral("a.trl"), QStringLiteral("b.trl") },
            WindowAction::UsageError, "", "one track file only, not 'b.trl'" },
        { "UnknownOption", { QStringLiteral("--zone"), QStringLiteral("a.trl") },
            WindowAction::UsageError, "", "unknown option '--zone'" },
        { "UnknownBeatsHelp", { QStringLiteral("-x"), QStringLiteral("--help") },
            WindowAction::UsageError, "", "unknown option '-x'" },
        { "EmptyName", { QString() }, WindowAction::UsageError, "",
            "the track file name is empty" },
    };

    // The case names become the test names, so each must be unique and made only of letters,
    // digits and underscores.
    INSTANTIATE_TEST_SUITE_P(Cases, WindowArgumentsParse, ::testing::ValuesIn(argumentsCases),
        [](const auto& named) { return std::string(named.param.name); });

    // -1 stands for a run that didn't end normally.
    struct ProgramRun {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // The built window program, offscreen, without a desktop session's runtime folder.
    ProgramRun runProgram(const QStringList& arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Offscreen, the program needs no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Without a runtime folder, the program has to deal with its absence itself, and any
        // warning about it would show up on standard error, where the cases expect nothing.
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(RIDGEL_APP_PATH), arguments);
        // After 60 seconds the process is killed, then waited for, so it has ended before
        // `QProcess` is destroyed.
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "ridgel did not end";
        }
        // A crash gives -1, which matches none of the expected codes.
        return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError() };
    }

    struct ProgramCase {
        const char* name;
        QStringList arguments;
        int exitCode;
        const char* outStart; // what standard output starts with ("" for nothing at all)
        const char* err; // all of standard error
    };

    void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

    class WindowProgram : public ::testing::TestWithParam<ProgramCase> { };

    TEST_P(WindowProgram, AnswersOnTheRightStreamWithTheRightStatus)
    {
        const ProgramCase& c = GetParam();
        const ProgramRun run = runProgram(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        // An empty `outStart` means standard output must be empty, not merely start with nothing.
        if (*c.outStart == '\0')
            EXPECT_EQ(run.out.toStdString(), "");
        else
            EXPECT_TRUE(run.out.startsWith(c.outStart)) << run.out.toStdString();
        // Nothing of the toolkit's own on standard error, the runtime folder's warning included.
        EXPECT_EQ(run.err.toStdString(), c.err);
    }

    // Help and version end with 0 and print on standard output; usage errors end with 2 and print
    // the error after "ridgel: ", then the usage line, on standard error only.
    const ProgramCase programCases[] = {
        { "Version", { QStringLiteral("--version") }, 0, "ridgel 0.98\n", "" },
        { "Help", { QStringLiteral("--help") }, 0, "Usage: ridgel [FILE]\n", "" },
        { "TwoFiles", { QStringLiteral("a.trl"), QStringLiteral("b.trl") }, 2, "",
            "ridgel: one track file only, not 'b.trl'\nUsage: ridgel [FILE]\n" },
        { "UnknownOption", { QStringLiteral("--bogus") }, 2, "",
            "ridgel: unknown option '--bogus'\nUsage: ridgel [FILE]\n" },
        // Qt's own options are Qt's: taken out before the program reads the rest.
        { "QtOptionThenHelp",
            { QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--help") },
            0, "Usage: ridgel [FILE]\n", "" },
        { "QtOptionThenTwoFiles",
            { QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("a.trl"),
                QStringLiteral("b.trl") },
            2, "", "ridgel: one track file only, not 'b.trl'\nUsage: ridgel [FILE]\n" },
    };

    // Named like the parsing cases, for the same reason.
    INSTANTIATE_TEST_SUITE_P(Runs, WindowProgram, ::testing::ValuesIn(programCases),
        [](const auto& named) { return std::string(named.param.name); });

} // namespace
} // namespace ridgel
