// Qt's message boxes and file dialogs behind the prompter seam.
#include "app/QtPrompter.h"

#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <array>

namespace ridgel {

namespace {

QString applicationTitle() { return QStringLiteral("Ridgel"); }

QString runFileDialog(
    QWidget* parent, const FileDialogSettings& settings, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    // The Qt dialog on every desktop, so the options below hold everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(mode);
    // A name that does not exist is accepted; the open command reports it itself.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(settings.filter);
    dialog.setDefaultSuffix(settings.defaultSuffix);
    if (!settings.selectedPath.isEmpty())
        dialog.selectFile(settings.selectedPath);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

void runMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    QMessageBox box(icon, applicationTitle(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

QString QtPrompter::openFileName(QWidget* parent, const FileDialogSettings& settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptOpen);
}

QString QtPrompter::saveFileName(QWidget* parent, const FileDialogSettings& settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptSave);
}

void QtPrompter::showMessage(QWidget* parent, const QString& text)
{
    runMessageBox(parent, QMessageBox::NoIcon, text);
}

void QtPrompter::showErrorBox(QWidget* parent, const QString& shownText)
{
    runMessageBox(parent, QMessageBox::Critical, shownText);
}

// A dialog of our own rather than QMessageBox: the platform's button layout would reorder
// the three buttons, and Escape must stay apart from 中止.
ConfirmAnswer QtPrompter::confirm(QWidget* parent, const QString& text, ConfirmAnswer defaultButton)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("確認"));

    auto* icon = new QLabel;
    const int iconSize
        = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
    icon->setPixmap(dialog.style()
                        ->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, &dialog)
                        .pixmap(iconSize, iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* message = new QLabel;
    message->setTextFormat(Qt::PlainText);
    message->setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    auto* textRow = new QHBoxLayout;
    textRow->addWidget(icon);
    textRow->addSpacing(12);
    textRow->addWidget(message, 1);

    struct Choice {
        ConfirmAnswer answer;
        const char16_t* caption;
    };
    const std::array<Choice, 3> choices { { { ConfirmAnswer::Yes, u"はい(&Y)" },
        { ConfirmAnswer::No, u"いいえ(&N)" }, { ConfirmAnswer::Abort, u"中止(&A)" } } };
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    // exec() returns 0 for a closing without a button, so the answers count from 1.
    for (const Choice& choice : choices) {
        auto* button = new QPushButton(QString::fromUtf16(choice.caption));
        const int code = static_cast<int>(choice.answer) + 1;
        QObject::connect(
            button, &QPushButton::clicked, &dialog, [&dialog, code] { dialog.done(code); });
        buttonRow->addWidget(button);
        if (choice.answer == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
    }
    buttonRow->addStretch(1);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(textRow);
    layout->addSpacing(12);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const int code = dialog.exec();
    if (code <= 0)
        return ConfirmAnswer::Cancel;
    return static_cast<ConfirmAnswer>(code - 1);
}

} // namespace ridgel
