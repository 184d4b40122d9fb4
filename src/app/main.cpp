// The program: the command line, the application object and the main window, until it closes.
#include "app/Icons.h"
#include "app/MainWindow.h"
#include "app/QtPrompter.h"
#include "app/QtSetup.h"
#include "app/WindowArguments.h"
#include "track/FileName.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

using ridgel::parseWindowArguments;
using ridgel::WindowAction;
using ridgel::WindowArguments;

QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << ridgel::decodeFileName(QByteArray(argv[i]));
    return arguments;
}

void writeTo(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Help and version on standard output; a usage error on standard error with exit status 2.
int answer(const WindowArguments& arguments)
{
    switch (arguments.action) {
    case WindowAction::ShowHelp:
        writeTo(stdout, ridgel::windowHelpText());
        return 0;
    case WindowAction::ShowVersion:
        writeTo(stdout, ridgel::windowVersionText() + QLatin1Char('\n'));
        return 0;
    case WindowAction::UsageError:
    case WindowAction::Run:
        break;
    }
    writeTo(stderr,
        QStringLiteral("ridgel: %1\n%2\n")
            .arg(ridgel::displayFileName(arguments.error), ridgel::windowUsageLine()));
    return 2;
}

int runWindow(int& argc, char** argv)
{
    // Past a file-size limit a save fails with a message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication app(argc, argv);
    // Qt has now taken out its own options (-platform, -style, ...); the rest is ours.
    const WindowArguments arguments = parseWindowArguments(argumentsOf(argc, argv));
    if (arguments.action != WindowAction::Run)
        return answer(arguments);

    // Qt's file dialogs remember nothing beyond this run.
    const QTemporaryDir qtSettings;
    if (qtSettings.isValid())
        ridgel::keepQtSettingsIn(qtSettings.path());

    // Only the name is set: it serves as the display name too, and a display name set on its
    // own would be appended to the window title.
    QApplication::setApplicationName(QStringLiteral("Ridgel"));
    QApplication::setWindowIcon(ridgel::programIcon());

    // The window speaks Japanese; Qt's own dialog texts follow when their translation exists.
    ridgel::QtJapaneseTexts qtTexts;
    if (qtTexts.loadFromQt())
        QApplication::installTranslator(&qtTexts);
    ridgel::useJapaneseLocale();

    ridgel::QtPrompter prompter;
    ridgel::TfrmRidgel window(prompter);
    window.show();
    // Once the loop runs, so that the record-size question and the messages have a window.
    if (!arguments.file.isEmpty()) {
        QTimer::singleShot(
            0, &window, [&window, &arguments] { window.openTrackFile(arguments.file); });
    }
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    // --help and --version answer without a display. An argument the first reading refuses
    // may still be one of Qt's options, so only the second reading reports it.
    const WindowArguments early = parseWindowArguments(argumentsOf(argc, argv));
    if (early.action == WindowAction::ShowHelp || early.action == WindowAction::ShowVersion)
        return answer(early);

    const QString runtimeDir = ridgel::providePrivateRuntimeDir();
    const int status = runWindow(argc, argv);
    if (!runtimeDir.isEmpty())
        QDir(runtimeDir).removeRecursively();
    return status;
}
