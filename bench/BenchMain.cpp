// ridgel_bench: the builder, chart, PNG and text benchmarks on generated logs, with targets.
//
//   ridgel_bench [--logs=DIR] [--summary=FILE] [--list-logs] [--benchmark_... options]
//
// --logs: where the generated logs are kept (default RIDGEL_BENCH_LOGS or a temporary folder);
// --summary: also write the ratios as key=value lines (bench/compare.sh reads them);
// --list-logs: make sure the logs exist, print "name<TAB>fixes<TAB>path" for each, and stop.
#include "BenchLogs.h"
#include "Benchmarks.h"
#include "TargetReport.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct BenchOptions {
    QString logFolder = ridgel::bench::defaultLogFolder();
    QString summaryPath;
    bool listLogsOnly = false;
};

// Takes this program's own options out of argv, leaving the rest for the benchmark library.
BenchOptions takeOwnOptions(int& argc, char** argv)
{
    BenchOptions options;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--logs=", 7) == 0)
            options.logFolder = QString::fromLocal8Bit(arg + 7);
        else if (std::strncmp(arg, "--summary=", 10) == 0)
            options.summaryPath = QString::fromLocal8Bit(arg + 10);
        else if (std::strcmp(arg, "--list-logs") == 0)
            options.listLogsOnly = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const BenchOptions options = takeOwnOptions(argc, argv);
    // Blocks of up to 32 MiB come from the heap, and freed memory stays there, so a growing
    // profile reuses pages that are already mapped and every benchmark meets the allocator
    // in the same state whatever ran before it. Left to glibc's adaptive threshold, the
    // first runs alone would map fresh pages, and on this kind of virtual machine the first
    // touch of a page costs about 16 µs, as much as the trigonometry of a few fixes. Larger
    // blocks (the ten-million-fix profile) are still mapped afresh, for the floor and the
    // builder alike. The batch command, a fresh process, pays every first touch
    // (bench/README.md).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // The chart paints text, which needs a GUI application; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const std::vector<ridgel::bench::BenchLog> logs = ridgel::bench::standardLogs(options.logFolder);
    for (const auto& log : logs) {
        if (const auto error = ridgel::bench::ensureLog(log)) {
            std::fprintf(stderr, "ridgel_bench: cannot write %s: %s\n", qPrintable(log.path), qPrintable(*error));
            return 1;
        }
        if (options.listLogsOnly)
            std::printf("%s\t%lld\t%s\n", qPrintable(log.name), static_cast<long long>(log.shape.fixes),
                        qPrintable(log.path));
    }
    if (options.listLogsOnly)
        return 0;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    ridgel::bench::registerBenchmarks(logs);
    ridgel::bench::TargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::vector<QString> names;
    for (const auto& log : logs)
        names.push_back(log.name);
    const bool written = reporter.printTargets(names, options.summaryPath);
    benchmark::Shutdown();
    if (!written) {
        std::fprintf(stderr, "ridgel_bench: cannot write %s\n", qPrintable(options.summaryPath));
        return 1;
    }
    return 0;
}
