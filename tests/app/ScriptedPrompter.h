// A prompter for the window tests: answers from a script and records every box and dialog.
#pragma once

#include "QtPrinters.h"
#include "app/Prompter.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStringList>

#include <deque>
#include <functional>
#include <utility>
#include <gtest/gtest.h>
#include <vector>

namespace ridgel::test {

struct Shown {
    enum class Kind { OpenDialog, SaveDialog, Message, Error, Confirm };
    Kind kind = Kind::Message;
    QString text; // the box's text as shown (an error with its full stop)
    FileDialogSettings dialog;
    ConfirmAnswer defaultButton = ConfirmAnswer::Cancel;
    bool waitCursor = false; // whether the wait cursor was showing at that moment
};

class ScriptedPrompter final : public Prompter {
public:
    std::deque<QString> fileNames; // answers of the file dialogs; "" cancels
    std::deque<ConfirmAnswer> answers; // answers of the confirmation box
    std::vector<Shown> shown;
    // Runs inside the next file dialog, once: a test makes the command fail there.
    std::function<void()> duringNextDialog;

    QString openFileName(QWidget*, const FileDialogSettings& settings) override
    {
        return nextFileName(Shown::Kind::OpenDialog, settings);
    }
    QString saveFileName(QWidget*, const FileDialogSettings& settings) override
    {
        return nextFileName(Shown::Kind::SaveDialog, settings);
    }
    void showMessage(QWidget*, const QString& text) override { record(Shown::Kind::Message, text); }
    ConfirmAnswer confirm(QWidget*, const QString& text, ConfirmAnswer defaultButton) override
    {
        record(Shown::Kind::Confirm, text).defaultButton = defaultButton;
        if (answers.empty()) {
            ADD_FAILURE() << "confirmation box without a scripted answer";
            return ConfirmAnswer::Cancel;
        }
        const ConfirmAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }

    // The texts of the boxes of one kind, in the order shown.
    QStringList texts(Shown::Kind kind) const
    {
        QStringList result;
        for (const Shown& s : shown) {
            if (s.kind == kind)
                result << s.text;
        }
        return result;
    }
    QStringList messages() const { return texts(Shown::Kind::Message); }
    QStringList errors() const { return texts(Shown::Kind::Error); }

protected:
    void showErrorBox(QWidget*, const QString& shownText) override
    {
        record(Shown::Kind::Error, shownText);
    }

private:
    static bool waitCursorShowing()
    {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
    }

    Shown& record(Shown::Kind kind, const QString& text)
    {
        shown.push_back(Shown { kind, text, {}, ConfirmAnswer::Cancel, waitCursorShowing() });
        return shown.back();
    }

    QString nextFileName(Shown::Kind kind, const FileDialogSettings& settings)
    {
        record(kind, QString()).dialog = settings;
        if (duringNextDialog)
            std::exchange(duringNextDialog, nullptr)();
        if (fileNames.empty()) {
            ADD_FAILURE() << "file dialog without a scripted answer";
            return {};
        }
        const QString name = fileNames.front();
        fileNames.pop_front();
        return name;
    }
};

} // namespace ridgel::test
