// The window program's command line: at most one track file, --help and --version.
#pragma once

#include <QString>
#include <QStringList>

namespace ridgel {

enum class WindowAction { Run, ShowHelp, ShowVersion, UsageError };

struct WindowArguments {
    WindowAction action = WindowAction::Run;
    QString file; // the track file to open at start; empty for none
    QString error; // what is wrong, for UsageError
};

// `arguments` without the program name. "--" ends the options, so a file named "-x" can be
// given as "-- -x"; a lone "-" is a file name. An unknown option or a second file is a usage
// error; otherwise --help wins over --version.
WindowArguments parseWindowArguments(const QStringList& arguments);

QString windowUsageLine(); // "Usage: ridgel [FILE]"
QString windowHelpText(); // ends with a line break
QString windowVersionText(); // "ridgel 0.98"

} // namespace ridgel
