// Collects the benchmark times of one run and prints the ratios the targets are set on.
#include "TargetReport.h"

#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace ridgel::bench {

TargetReporter::TargetReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
{
}

void TargetReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const double secondsPerIteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        const std::string& name = run.run_name.function_name;
        if (run.run_type == Run::RT_Aggregate) {
            if (run.aggregate_name == "median")
                m_medians[name] = secondsPerIteration;
        } else {
            m_iterations[name].push_back(secondsPerIteration);
        }
    }
}

double TargetReporter::seconds(const std::string& name) const
{
    if (const auto median = m_medians.find(name); median != m_medians.end())
        return median->second;
    const auto iterations = m_iterations.find(name);
    if (iterations == m_iterations.end() || iterations->second.empty())
        return -1;
    std::vector<double> sorted = iterations->second;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

bool TargetReporter::printTargets(const std::vector<QString>& logNames, const QString& summaryPath) const
{
    QByteArray summary;
    const auto note = [&summary](const QString& key, double value) {
        summary += key.toUtf8() + '=' + QByteArray::number(value, 'g', 9) + '\n';
    };
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };

    std::printf("\nTargets, from the medians of this run:\n");
    for (const QString& log : logNames) {
        const double floorSeconds = seconds("floor/" + log.toStdString());
        const double buildSeconds = seconds("build/" + log.toStdString());
        if (floorSeconds <= 0 || buildSeconds <= 0)
            continue;
        // Throughput ratio: the same fixes in both, so it is the inverse ratio of times.
        const double ratio = floorSeconds / buildSeconds;
        std::printf("  builder throughput / floor, %-15s %6.3f   target >= 0.90  %s\n",
                    qPrintable(log), ratio, verdict(ratio >= 0.9));
        note(QStringLiteral("builder_over_floor.%1").arg(log), ratio);
    }
    const double png = seconds("png/largest");
    const double deflate = seconds("deflate/largest");
    if (png > 0 && deflate > 0) {
        const double ratio = png / deflate;
        std::printf("  PNG writer / deflate alone, 2088x2058   %6.3f   target <= 1.10  %s\n", ratio,
                    verdict(ratio <= 1.1));
        note(QStringLiteral("png_over_deflate"), ratio);
    }
    // The batch command's parts on the day log; bench/compare.sh sets the whole command
    // beside this sum.
    const char* parts[] = {"build/day-35n", "chart/day-35n", "png/day-35n", "text/day-35n"};
    double sum = 0;
    bool complete = true;
    for (const char* part : parts) {
        const double s = seconds(part);
        complete = complete && s > 0;
        sum += s;
    }
    if (complete) {
        std::printf("  build + chart + png + text on day-35n   %8.2f ms (the batch command is compared with it)\n",
                    sum * 1000);
        note(QStringLiteral("parts_seconds.day-35n"), sum);
    }
    std::fflush(stdout);
    if (summaryPath.isEmpty())
        return true;
    QFile file(summaryPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(summary) == summary.size();
}

} // namespace ridgel::bench
