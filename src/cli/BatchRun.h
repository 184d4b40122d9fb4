// Running the logs of a plan on several threads, reporting each in the order given.
#pragma once

#include "cli/BatchPlan.h"

#include <QByteArray>
#include <QString>

namespace ridgel {

// Runs every log of `plan` (several at once, `options.jobs` or one per core), prints each
// log's JSON line to standard output and each refusal, with the log's path, to standard
// error in the plan's order, then the summary line. Returns the exit status: 1 when any log
// was refused, else 0.
int runBatch(const BatchPlan& plan, const CliOptions& options);

// The summary `runCli` printed, as one compact line that begins with the log's path in
// "file". The summary's own keys follow in their order, whatever they are.
QByteArray jsonLine(const QByteArray& summary, const QString& file);

} // namespace ridgel
