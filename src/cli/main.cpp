// ridgel-cli: the batch command, the window's open, create and save commands without a window.
#include "cli/BatchPlan.h"
#include "cli/BatchRun.h"
#include "cli/CliOptions.h"
#include "cli/CliRun.h"
#include "track/FileName.h"
#include "track/TimeZones.h"
#include "track/TrackOpen.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <new>
#include <optional>
#include <variant>

namespace {

void writeTo(std::FILE* stream, const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// A message may hold a file name whose bytes are not UTF-8: they are shown as \xHH.
void writeLineTo(std::FILE* stream, const QString& text)
{
    writeTo(stream, ridgel::displayFileName(text).toUtf8() + '\n');
}

int usageFailure(const QString& message)
{
    writeLineTo(stderr, QStringLiteral("ridgel-cli: ") + message);
    writeLineTo(stderr, ridgel::cliUsageLine());
    writeLineTo(stderr, QStringLiteral("Try 'ridgel-cli --help' for more."));
    return static_cast<int>(ridgel::CliExit::Usage);
}

// Without XDG_RUNTIME_DIR (a root shell, a service) Qt warns once that it uses a folder of
// its own instead; the command needs no runtime folder, so the notice is no news to the
// user. Every other message of the toolkit still reaches standard error.
QtMessageHandler toolkitHandler = nullptr;

void filterToolkitMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg
        && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    toolkitHandler(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace ridgel;

    // Past a file-size limit a write fails with EFBIG and the save reports it; the default
    // action would end the program with the temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);

    // File names are bytes: decoded losslessly, so a name that is not UTF-8 still reaches
    // the system calls exactly as typed.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(decodeFileName(QByteArray(argv[i])));

    const CliParseResult parsed
        = parseCliOptions(arguments, zoneIndexForStandardBias(systemStandardBiasMinutes()));
    if (const auto* error = std::get_if<UsageError>(&parsed))
        return usageFailure(error->message);
    const CliOptions& options = std::get<CliOptions>(parsed);
    switch (options.action) {
    case CliAction::ShowHelp:
        writeTo(stdout, cliHelpText().toUtf8());
        return static_cast<int>(CliExit::Done);
    case CliAction::ShowVersion:
        writeLineTo(stdout, cliVersionText());
        return static_cast<int>(CliExit::Done);
    case CliAction::Run:
        break;
    }

    // Folders are listed and every output name is settled before anything runs.
    const BatchPlanResult planned = planBatch(options);
    if (const auto* error = std::get_if<UsageError>(&planned))
        return usageFailure(error->message);
    const BatchPlan& plan = std::get<BatchPlan>(planned);

    // Only the chart's labels need a GUI application (for fonts); the rest starts without one.
    // It sees the program name alone, so no argument of ours is taken for a Qt option.
    int appArgc = 1;
    char* appArgv[] = { argv[0], nullptr };
    std::optional<QGuiApplication> app;
    if (!options.pngPath.isEmpty()) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        toolkitHandler = qInstallMessageHandler(filterToolkitMessages);
        app.emplace(appArgc, appArgv);
    }

    if (plan.several)
        return runBatch(plan, options);

    CliOutcome outcome;
    try {
        outcome = runCli(plan.runs.front());
    } catch (const std::bad_alloc&) {
        // Every output is still a temporary file at this point, and is gone by now.
        outcome = CliOutcome {};
        outcome.exit = CliExit::Refused;
        outcome.error = outOfMemoryMessage();
    }
    for (const QString& warning : outcome.warnings)
        writeLineTo(stderr, QStringLiteral("ridgel-cli: %1: %2").arg(options.trackPath, warning));
    if (!outcome.standardOutput.isEmpty())
        writeTo(stdout, outcome.standardOutput);
    if (!outcome.error.isEmpty())
        writeLineTo(stderr, QStringLiteral("ridgel-cli: ") + outcome.error);
    // A usage error found only once the log's format is known (--record-size on a GPX).
    if (outcome.exit == CliExit::Usage) {
        writeLineTo(stderr, cliUsageLine());
        writeLineTo(stderr, QStringLiteral("Try 'ridgel-cli --help' for more."));
    }
    return static_cast<int>(outcome.exit);
}
