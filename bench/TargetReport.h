// Collects the benchmark times of one run and prints the ratios the targets are set on.
#pragma once

#include <benchmark/benchmark.h>

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace ridgel::bench {

// Prints like the console reporter and remembers each benchmark's median time a run.
class TargetReporter final : public benchmark::ConsoleReporter {
public:
    TargetReporter(); // colours only on a terminal

    void ReportRuns(const std::vector<Run>& runs) override;

    // Seconds per iteration (the median of the repetitions), or a negative value when the
    // benchmark did not run.
    double seconds(const std::string& name) const;

    // The target table; written also as key=value lines into `summaryPath` when not empty.
    // Returns false when the summary file cannot be written.
    bool printTargets(const std::vector<QString>& logNames, const QString& summaryPath) const;

private:
    std::map<std::string, std::vector<double>> m_iterations;
    std::map<std::string, double> m_medians;
};

} // namespace ridgel::bench
