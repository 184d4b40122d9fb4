// Running the logs of a plan on several threads, reporting each in the order given.
#include "cli/BatchRun.h"

#include "cli/CliRun.h"
#include "cli/Progress.h"
#include "track/FileName.h"
#include "track/TrackOpen.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace ridgel {

namespace {

    // The reporter wakes at least this often, even when the next log in order has not finished, so
    // the progress bar keeps up with the finished count and the log started most recently.
    constexpr auto PROGRESS_TICK = std::chrono::milliseconds(200);

    QByteArray jsonString(const QString& text)
    {
        QByteArray quoted("\"");
        for (const char c : text.toUtf8()) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                quoted += '\\';
                quoted += c;
            } else if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                quoted += escaped;
            } else {
                quoted += c;
            }
        }
        return quoted + '"';
    }

    // Whitespace outside strings goes; strings stay byte for byte.
    QByteArray compactJson(const QByteArray& json)
    {
        QByteArray compact;
        compact.reserve(json.size());
        bool inString = false;
        // Set right after a backslash inside a string, so an escaped quote such as the one in
        // "a\"b" does not end the string.
        bool escaped = false;
        for (const char c : json) {
            if (inString) {
                compact += c;
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            } else if (c == '"') {
                inString = true;
                compact += c;
            } else if (c != ' ' && c != '\n' && c != '\r' && c != '\t') {
                compact += c;
            }
        }
        return compact;
    }

    void write(std::FILE* stream, const QByteArray& bytes)
    {
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
        // Flushing each write keeps the summary line in order with what the progress bar prints to
        // the same streams.
        std::fflush(stream);
    }

    // What the workers share with the thread that reports.
    struct Board {
        std::mutex mutex;
        std::condition_variable changed;
        // Slot i is filled only by the worker that ran plan.runs[i]; the reporter moves it out and
        // resets it.
        std::vector<std::optional<CliOutcome>> outcomes; // filled as logs finish
        int finished = 0;
        QString current; // the log started most recently, for the progress bar
    };

} // namespace

QByteArray jsonLine(const QByteArray& summary, const QString& file)
{
    const QByteArray object = compactJson(summary);
    // The compacted summary's first byte, its opening brace, is dropped and the rest appended
    // after "file". {"a": 1} becomes {"file":"x","a":1}; an empty {} has size 2 and gives
    // {"file":"x"} with no comma.
    QByteArray line = "{\"file\":" + jsonString(file);
    if (object.size() > 2)
        line += ',';
    line += object.mid(1);
    return line + '\n';
}

int runBatch(const BatchPlan& plan, const CliOptions& options)
{
    const int total = static_cast<int>(plan.runs.size());
    // At least one thread, and never more threads than logs.
    const int jobs
        = std::clamp(options.jobs > 0 ? options.jobs : QThread::idealThreadCount(), 1, total);

    Board board;
    board.outcomes.resize(plan.runs.size());
    std::atomic<std::size_t> next { 0 };
    const auto work = [&plan, &board, &next] {
        // Each fetch of the atomic counter hands out an index no other worker gets, so every log
        // runs once, started roughly in plan order.
        for (std::size_t i = next++; i < plan.runs.size(); i = next++) {
            {
                const std::lock_guard lock(board.mutex);
                // Written under the lock because the reporting thread reads it between waits.
                board.current = plan.runs[i].trackPath;
            }
            CliOutcome outcome;
            try {
                // An allocation failure refuses this log only; the worker goes on with the next
                // index.
                outcome = runCli(plan.runs[i]);
            } catch (const std::bad_alloc&) {
                // Its outputs are still temporary files, gone by now; the others go on.
                outcome = CliOutcome {};
                outcome.exit = CliExit::Refused;
                outcome.error = outOfMemoryMessage();
            }
            const std::lock_guard lock(board.mutex);
            board.outcomes[i] = std::move(outcome);
            ++board.finished;
            // One waiter is enough: only the reporting thread waits on this condition.
            board.changed.notify_one();
        }
    };
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(jobs));
    for (int j = 0; j < jobs; ++j)
        workers.emplace_back(work);

    // Reports go out in the plan's order, each as soon as it and all before it are done,
    // so the output is the same whatever the number of jobs.
    Progress progress(stderr, total, Progress::modeFor(stderr, options.quiet));
    int refusedCount = 0;
    std::size_t reported = 0;
    while (reported < plan.runs.size()) {
        std::vector<std::pair<std::size_t, CliOutcome>> ready;
        int finished = 0;
        QString current;
        {
            std::unique_lock lock(board.mutex);
            // Returns when the next log in order is done or the tick runs out; either way the loop
            // below takes every consecutive finished outcome. If log 2 finishes before log 0, it
            // waits in its slot until 0 and 1 are reported.
            board.changed.wait_for(lock, PROGRESS_TICK,
                [&board, reported] { return board.outcomes[reported].has_value(); });
            while (reported < plan.runs.size() && board.outcomes[reported]) {
                ready.emplace_back(reported, std::move(*board.outcomes[reported]));
                board.outcomes[reported].reset();
                ++reported;
            }
            finished = board.finished;
            current = board.current;
        }
        // Printing happens outside the lock, so workers never wait on output.
        for (const auto& [index, outcome] : ready) {
            const QString& path = plan.runs[index].trackPath;
            for (const QString& warning : outcome.warnings)
                progress.print(stderr,
                    displayFileName(QStringLiteral("ridgel-cli: %1: %2\n").arg(path, warning))
                        .toUtf8());
            if (!outcome.standardOutput.isEmpty())
                progress.print(stdout, jsonLine(outcome.standardOutput, displayFileName(path)));
            if (outcome.exit != CliExit::Done) {
                ++refusedCount;
                // Some messages name the log themselves; the path is not repeated then.
                const QString message = outcome.error.startsWith(path)
                    ? outcome.error
                    : QStringLiteral("%1: %2").arg(path, outcome.error);
                progress.print(stderr,
                    displayFileName(QStringLiteral("ridgel-cli: %1\n").arg(message)).toUtf8());
            }
        }
        progress.update(finished, current);
    }
    // Every slot has been reported, so each worker has left its loop or is about to.
    for (std::thread& worker : workers)
        worker.join();
    progress.finish();

    if (!options.quiet) {
        const QString logs
            = total == 1 ? QStringLiteral("1 log") : QStringLiteral("%1 logs").arg(total);
        write(stderr,
            QStringLiteral("%1: %2 done, %3 refused\n")
                .arg(logs)
                .arg(total - refusedCount)
                .arg(refusedCount)
                .toUtf8());
    }
    // A single refused log makes the whole run exit with the refused status.
    return refusedCount > 0 ? static_cast<int>(CliExit::Refused) : static_cast<int>(CliExit::Done);
}

} // namespace ridgel
