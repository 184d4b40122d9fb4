// The window program's command line, read before and again after Qt has taken its own options.
#include "app/WindowArguments.h"

#ifndef RIDGEL_VERSION
// Used only when the build does not define RIDGEL_VERSION itself; windowVersionText() pastes it
// into its literal.
#define RIDGEL_VERSION "0.98"
#endif

namespace ridgel {

WindowArguments parseWindowArguments(const QStringList& arguments)
{
    WindowArguments parsed;
    bool help = false;
    bool version = false;
    bool optionsEnded = false;
    QStringList files;
    for (const QString& argument : arguments) {
        // An argument counts as an option only before "--" and only when it is longer than one
        // character, so "-" and "" count as file names.
        const bool option
            = !optionsEnded && argument.size() > 1 && argument.startsWith(QLatin1Char('-'));
        if (!option) {
            files << argument;
        } else if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else {
            // The first unknown option ends parsing at once, even after --help: "--help -x" is a
            // usage error.
            parsed.action = WindowAction::UsageError;
            parsed.error = QStringLiteral("unknown option '%1'").arg(argument);
            return parsed;
        }
    }
    // File checks come after the loop, so "--help a b" is still a usage error, naming "b".
    if (files.size() > 1) {
        parsed.action = WindowAction::UsageError;
        parsed.error = QStringLiteral("one track file only, not '%1'").arg(files.at(1));
        return parsed;
    }
    if (files.size() == 1 && files.constFirst().isEmpty()) {
        parsed.action = WindowAction::UsageError;
        parsed.error = QStringLiteral("the track file name is empty");
        return parsed;
    }
    // Help and version leave `file` empty: "--version a.trl" only shows the version.
    if (help)
        parsed.action = WindowAction::ShowHelp;
    else if (version)
        parsed.action = WindowAction::ShowVersion;
    else if (!files.isEmpty())
        parsed.file = files.constFirst();
    return parsed;
}

QString windowUsageLine() { return QStringLiteral("Usage: ridgel [FILE]"); }

QString windowHelpText()
{
    // The raw string opens with a line break, so the description starts on the line after the
    // usage line.
    return windowUsageLine() + QStringLiteral(R"(
Draws the altitude profile of a GPS track log (.trl) in a window.
FILE, when given, is opened at start as the open button opens a chosen file.

  -h, --help     show this help
  --version      show the version

Keys: Ctrl+O open, Ctrl+R or F5 create, Ctrl+S save the text, Ctrl+Shift+S save the
chart, F11 or Ctrl+F full screen, Ctrl+Q quit.
Without a window: ridgel-cli --help.
)");
}

QString windowVersionText() { return QStringLiteral("ridgel " RIDGEL_VERSION); }

} // namespace ridgel
