// The logs of one run of the batch command, each with its own output names, checked as a
// whole before any log is opened.
#pragma once

#include "cli/CliOptions.h"

#include <vector>

namespace ridgel {

struct BatchPlan {
    // Several TRACK arguments or a folder: every log is reported with its path, JSON comes as
    // one line per log, and a summary line ends the run. Otherwise the one log runs as ever.
    bool several = false;
    std::vector<CliOptions> runs; // one per log, in the order given; trackPath is the log
};

using BatchPlanResult = std::variant<BatchPlan, UsageError>;

// Finds the logs in the folders, expands {stem} and {name}, and refuses as usage errors: a
// folder without logs, an output without a placeholder when there can be several logs, two
// logs or two outputs writing the same file, and an output over one of the logs.
BatchPlanResult planBatch(const CliOptions& options);

} // namespace ridgel
