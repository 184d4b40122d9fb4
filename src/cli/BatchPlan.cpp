// The logs of one run of the batch command, each with its own output names.
#include "cli/BatchPlan.h"

#include "cli/LogFiles.h"
#include "cli/OutputPattern.h"
#include "track/FileName.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <utility>

namespace ridgel {

namespace {

    // Paths compare absolute and clean, so that "out/./a.png" and "out/a.png" meet. Existing
    // files reached by different names (links) are caught again when they are saved.
    struct Output {
        const char* option;
        QString CliOptions::*path;
    };
    constexpr std::array<Output, 3> OUTPUTS { {
        { "png", &CliOptions::pngPath },
        { "text", &CliOptions::textPath },
        { "points", &CliOptions::pointsPath },
    } };

    UsageError usageError(const QString& message) { return UsageError { message }; }

} // namespace

BatchPlanResult planBatch(const CliOptions& options)
{
    BatchPlan plan;
    const FolderWalk walk = options.recursive ? FolderWalk::Recursive : FolderWalk::TopOnly;
    QStringList logs;
    for (const QString& argument : options.trackPaths) {
        if (!isLogFolder(argument)) {
            logs.append(argument);
            continue;
        }
        plan.several = true;
        const QStringList found = logsInFolder(argument, walk);
        if (found.isEmpty())
            return usageError(QStringLiteral("'%1' holds no track log (*.%2)")
                                  .arg(argument, logExtensions().join(QStringLiteral(", *."))));
        logs += found;
    }
    if (options.trackPaths.size() > 1)
        plan.several = true;
    // Without a folder the one log is the TRACK argument itself.
    if (logs.isEmpty())
        logs = options.trackPaths;

    if (plan.several) {
        for (const Output& output : OUTPUTS) {
            const QString& pattern = options.*output.path;
            if (!pattern.isEmpty() && !hasLogPlaceholder(pattern))
                return usageError(QStringLiteral("--%1: with several logs the file name needs "
                                                 "{stem} or {name}, as in out/{stem}.png")
                                      .arg(QLatin1String(output.option)));
        }
    }

    QHash<QString, QString> logByPath; // comparable path of each log -> the log as given
    for (const QString& log : logs)
        logByPath.insert(comparableFileName(log), log);

    // Every output file, with the option and the log (its place in `logs`) that would write it.
    QHash<QString, std::pair<const char*, qsizetype>> writers;
    plan.runs.reserve(static_cast<std::size_t>(logs.size()));
    for (qsizetype index = 0; index < logs.size(); ++index) {
        const QString& log = logs[index];
        CliOptions run = options;
        run.trackPath = log;
        run.trackPaths = QStringList { log };
        for (const Output& output : OUTPUTS) {
            QString& path = run.*output.path;
            if (path.isEmpty())
                continue;
            path = expandOutputPattern(path, log);
            const QString target = comparableFileName(path);
            const QString option = QLatin1String(output.option);
            if (const auto overwritten = logByPath.constFind(target);
                overwritten != logByPath.constEnd())
                return usageError(QStringLiteral("--%1: '%2' would overwrite the track file '%3'")
                                      .arg(option, path, overwritten.value()));
            if (const auto other = writers.constFind(target); other != writers.constEnd()) {
                const auto& [otherOption, otherIndex] = other.value();
                if (otherIndex == index)
                    return usageError(QStringLiteral("--%1 and --%2 name the same file '%3'")
                                          .arg(QLatin1String(otherOption), option, path));
                return usageError(QStringLiteral("'%1' and '%2' would both write '%3'")
                                      .arg(logs[otherIndex], log, path));
            }
            writers.insert(target, { output.option, index });
        }
        plan.runs.push_back(std::move(run));
    }
    return plan;
}

} // namespace ridgel
