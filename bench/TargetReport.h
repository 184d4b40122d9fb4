// Collects the benchmark times of one run and prints the ratios the targets are set on.
#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace ridgel::bench {

// Prints like the console reporter and remembers each benchmark's fastest repetition.
class TargetReporter final : public benchmark::ConsoleReporter {
public:
    TargetReporter(); // colours only on a terminal

    void ReportRuns(const std::vector<Run>& runs) override;

    // Seconds per iteration in the fastest repetition, or a negative value when the
    // benchmark did not run.
    double seconds(const std::string& name) const;

    // The target table; written also as key=value lines into `summaryPath` when not empty.
    // Returns false when the summary file cannot be written.
    bool printTargets(const std::vector<QString>& logNames, const QString& summaryPath) const;

private:
    std::map<std::string, std::vector<double>> m_iterations;
    struct Pair {
        double first = -1;  // seconds, the fastest run of the first workload
        double second = -1; // and of the second
    };
    std::map<std::string, double> m_fastest;
    std::map<std::string, Pair> m_pairs; // the side-by-side benchmarks
};

} // namespace ridgel::bench
