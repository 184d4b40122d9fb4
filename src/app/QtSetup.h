// What Qt needs before the window exists: its Japanese texts, a runtime folder, a settings folder.
#pragma once

#include <QString>
#include <QTranslator>

namespace ridgel {

// Qt's Japanese texts: open and save dialogs, box buttons, edit menus.
class QtJapaneseTexts : public QTranslator {
public:
    // Loads them from Qt's translation folder. False when they are not installed: Qt then
    // speaks English and the program works as before.
    bool loadFromQt();

    // Qt 6 asks for the file list's type names ("Folder", "%1 File") under a context of their
    // own that the Japanese catalogue does not have; it holds the same texts under the file
    // dialog's context, where Qt 5 asked for them.
    QString translate(const char* context, const char* sourceText,
        const char* disambiguation = nullptr, int n = -1) const override;
};

// The locale Qt's own widgets format with: Japanese, so that the file list's dates and the
// file types' names follow the dialogs' language whatever the system's locale.
void useJapaneseLocale();

// Without a desktop session (root at a plain console, a container, a remote shell) nothing sets
// XDG_RUNTIME_DIR, and Qt warns on standard error before picking a shared folder under /tmp.
// Where it is unset, this makes a folder of mode 0700 owned by the user, points the variable at
// it, and returns its path, which the caller removes at exit; where it is set, or the folder
// cannot be made, it changes nothing and returns an empty text, so Qt's own checks and
// warnings stay as they are.
QString providePrivateRuntimeDir();

// Qt's file dialog keeps its last folder, history and column widths in the user's settings
// (~/.config/QtProject.conf) and reads them back at the next start. The program keeps nothing
// between runs, so Qt's user settings go to `folder`, which lives as long as the run.
void keepQtSettingsIn(const QString& folder);

} // namespace ridgel
