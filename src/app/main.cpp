// The program: the application object and the main window, until the window closes.
#include "app/Icons.h"
#include "app/MainWindow.h"
#include "app/QtPrompter.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>

int main(int argc, char** argv)
{
    // Past a file-size limit a save fails with a message instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);

    QApplication app(argc, argv);
    // Only the name is set: it serves as the display name too, and a display name set on its
    // own would be appended to the window title.
    QApplication::setApplicationName(QStringLiteral("Ridgel"));
    QApplication::setWindowIcon(ridgel::programIcon());

    // The window speaks Japanese; Qt's own dialog texts follow when their translation exists.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    ridgel::QtPrompter prompter;
    ridgel::TfrmRidgel window(prompter);
    window.show();
    return QApplication::exec();
}
