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
    // The base reporter prints first, so the console output stays unchanged.
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        // The adjusted real time is in run.time_unit. For example, 2.5 in milliseconds divided by
        // 1000 gives 0.0025 s.
        const double secondsPerIteration = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        const std::string& name = run.run_name.function_name;
        // Side-by-side benchmarks carry their own timings in counters. A later report under the
        // same name replaces the stored pair, and these runs never enter m_fastest or
        // m_iterations.
        if (run.counters.count("first_s") && run.counters.count("second_s")) {
            m_pairs[name] = Pair {run.counters.at("first_s").value, run.counters.at("second_s").value};
            continue;
        }
        if (run.run_type == Run::RT_Aggregate) {
            // Only the min aggregate is kept. Mean, median and the other aggregates are skipped.
            if (run.aggregate_name == "min")
                m_fastest[name] = secondsPerIteration;
        } else {
            // Each plain repetition adds one entry, and seconds() later takes the smallest of
            // them.
            m_iterations[name].push_back(secondsPerIteration);
        }
    }
}

double TargetReporter::seconds(const std::string& name) const
{
    // The min aggregate wins when it exists. Otherwise the smallest repetition is used, and -1
    // means nothing ran, so callers test for a value above 0.
    if (const auto fastest = m_fastest.find(name); fastest != m_fastest.end())
        return fastest->second;
    const auto iterations = m_iterations.find(name);
    if (iterations == m_iterations.end() || iterations->second.empty())
        return -1;
    return *std::min_element(iterations->second.begin(), iterations->second.end());
}

bool TargetReporter::printTargets(const std::vector<QString>& logNames, const QString& summaryPath) const
{
    QByteArray summary;
    const auto note = [&summary](const QString& key, double value) {
        // Nine significant digits keep the times and ratios precise in the summary file.
        summary += key.toUtf8() + '=' + QByteArray::number(value, 'g', 9) + '\n';
    };
    const auto verdict = [](bool met) { return met ? "met" : "MISSED"; };

    std::printf("\nTargets, from the side-by-side benchmarks of this run (fastest run of each):\n");
    for (const QString& log : logNames) {
        const auto pair = m_pairs.find("side-by-side/floor-build/" + log.toStdString());
        // A pair starts at -1 for both times. Skipping non-positive times avoids dividing by zero
        // or by a negative value.
        if (pair == m_pairs.end() || pair->second.first <= 0 || pair->second.second <= 0)
            continue;
        // Throughput ratio: the same fixes in both, so it is the inverse ratio of times.
        const double ratio = pair->second.first / pair->second.second;
        std::printf("  builder throughput / floor, %-15s %6.3f   target >= 0.90  %s  (%.1f / %.1f ms)\n",
                    qPrintable(log), ratio, verdict(ratio >= 0.9), pair->second.second * 1e3, pair->second.first * 1e3);
        note(QStringLiteral("builder_over_floor.%1").arg(log), ratio);
    }
    if (const auto pair = m_pairs.find("side-by-side/deflate-png/largest");
        pair != m_pairs.end() && pair->second.first > 0 && pair->second.second > 0) {
        // Here the ratio is second over first. A PNG time of 110 ms against a deflate time of 100
        // ms gives 1.10, which just meets the target.
        const double ratio = pair->second.second / pair->second.first;
        std::printf("  PNG writer / deflate alone, 2088x2058   %6.3f   target <= 1.10  %s  (%.1f / %.1f ms)\n", ratio,
                    verdict(ratio <= 1.1), pair->second.second * 1e3, pair->second.first * 1e3);
        note(QStringLiteral("png_over_deflate"), ratio);
    }
    if (const auto pair = m_pairs.find("side-by-side/text-floor/million-35n");
        pair != m_pairs.end() && pair->second.first > 0 && pair->second.second > 0) {
        const double ratio = pair->second.second / pair->second.first;
        std::printf("  --text / floor writing the text, million %6.3f   target <= 1.15  %s  (%.1f / %.1f ms)\n", ratio,
                    verdict(ratio <= 1.15), pair->second.second * 1e3, pair->second.first * 1e3);
        note(QStringLiteral("text_over_floor.million-35n"), ratio);
        // The floor's own seconds are recorded beside the ratio.
        note(QStringLiteral("text_floor_seconds.million-35n"), pair->second.first);
    }
    if (const auto pair = m_pairs.find("side-by-side/text-write/million-35n");
        pair != m_pairs.end() && pair->second.first > 0 && pair->second.second > 0) {
        const double ratio = pair->second.second / pair->second.first;
        std::printf("  text export alone / floor's text, million %6.3f   (%.1f / %.1f ms)\n", ratio,
                    pair->second.second * 1e3, pair->second.first * 1e3);
        note(QStringLiteral("text_write_over_floor.million-35n"), ratio);
    }
    // The batch command's parts on the day log; bench/compare.sh sets the whole command
    // beside this sum.
    const char* parts[] = {"build/day-35n", "chart/day-35n", "png/day-35n", "text/day-35n"};
    double sum = 0;
    bool complete = true;
    for (const char* part : parts) {
        const double s = seconds(part);
        // seconds() returns -1 for a missing part, so any missing part leaves complete false and
        // nothing is printed.
        complete = complete && s > 0;
        sum += s;
    }
    if (complete) {
        std::printf("  build + chart + png + text on day-35n   %8.2f ms (the batch command is compared with it)\n",
                    sum * 1000);
        note(QStringLiteral("parts_seconds.day-35n"), sum);
    }
    // Flushing puts the table on stdout before the summary file is written.
    std::fflush(stdout);
    if (summaryPath.isEmpty())
        return true;
    QFile file(summaryPath);
    // The call succeeds only when the file opens and every byte is written. Truncate replaces any
    // earlier summary.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(summary) == summary.size();
}

} // namespace ridgel::bench
