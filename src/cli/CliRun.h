// Running the batch command: the window's open and create commands, then the exports.
#pragma once

#include "cli/CliOptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ridgel {

enum class CliExit { Done = 0, Refused = 1, Usage = 2 };

struct CliOutcome {
    CliExit exit = CliExit::Done;
    QByteArray standardOutput; // the JSON summary, when asked for
    QString error; // the reason of a refusal or the usage error, for standard error
    QStringList warnings; // problems with the log that did not stop the run
};

// Checks everything that can refuse the file or its data before the first output is saved.
// Painting the chart needs a QGuiApplication when options.pngPath is set.
CliOutcome runCli(const CliOptions& options);

} // namespace ridgel
