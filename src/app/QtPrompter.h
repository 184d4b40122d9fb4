// The prompter of the running program: Qt's message boxes and file dialogs.
#pragma once

#include "app/Prompter.h"

namespace ridgel {

class QtPrompter final : public Prompter {
public:
    QString openFileName(QWidget* parent, const FileDialogSettings& settings) override;
    QString saveFileName(QWidget* parent, const FileDialogSettings& settings) override;
    void showMessage(QWidget* parent, const QString& text) override;
    ConfirmAnswer confirm(
        QWidget* parent, const QString& text, ConfirmAnswer defaultButton) override;

protected:
    void showErrorBox(QWidget* parent, const QString& shownText) override;
};

} // namespace ridgel
