// The one seam for every message box and file dialog the main window shows.
#pragma once

#include <QString>

class QWidget;

namespace ridgel {

// What a file dialog offers: the file types, the extension added to a bare name, and the
// path it starts from (the dialog keeps the last chosen one).
struct FileDialogSettings {
    QString filter; // "description (*.ext ...)"
    QString defaultSuffix; // without the dot; empty for none
    QString selectedPath;
};

// Buttons of the confirmation box, and what it returns: Cancel when it was closed without a
// button (Escape or its close box).
enum class ConfirmAnswer { Yes, No, Abort, Cancel };

class Prompter {
public:
    virtual ~Prompter() = default;

    // The chosen path, or an empty text when the user cancelled.
    virtual QString openFileName(QWidget* parent, const FileDialogSettings& settings) = 0;
    // Never asks before replacing an existing file.
    virtual QString saveFileName(QWidget* parent, const FileDialogSettings& settings) = 0;

    // Caption "Ridgel", no icon, one OK button.
    virtual void showMessage(QWidget* parent, const QString& text) = 0;

    // Caption "Ridgel", error icon, one OK button; the text is completed by errorBoxText().
    void showError(QWidget* parent, const QString& text)
    {
        showErrorBox(parent, errorBoxText(text));
    }

    // Caption "確認", the buttons はい, いいえ and 中止 in that order; `defaultButton` (Yes, No
    // or Abort) has the focus and answers Enter.
    virtual ConfirmAnswer confirm(QWidget* parent, const QString& text, ConfirmAnswer defaultButton)
        = 0;

    // A reported failure ends as a sentence: "." follows a last character whose code lies
    // above that of "." (a text ending in a blank or a full stop stays as it is).
    static QString errorBoxText(const QString& text);

protected:
    virtual void showErrorBox(QWidget* parent, const QString& shownText) = 0;
};

// The name a save dialog hands back, with ".<suffix>" added when the file name has no
// extension of its own; a typed extension stays as typed.
QString withDefaultSuffix(const QString& path, const QString& suffix);

} // namespace ridgel
