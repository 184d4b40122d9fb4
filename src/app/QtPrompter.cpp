// Qt's message boxes and file dialogs behind the prompter seam.
#include "app/QtPrompter.h"

#include <QDateTime>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <utility>

namespace ridgel {

namespace {

QString applicationTitle() { return QStringLiteral("Ridgel"); }

// The widest texts the size, type and date columns show, in the formats the file list uses.
int widestSample(const QFontMetrics& metrics, int section)
{
    const QLocale locale = QLocale::system();
    QStringList samples;
    switch (section) {
    case 1:
        for (const qint64 bytes : { Q_INT64_C(1023) * 1023, Q_INT64_C(1023) * 1023 * 1024,
                 Q_INT64_C(1023) * 1023 * 1024 * 1024 })
            samples << locale.formattedDataSize(bytes);
        break;
    case 2:
        samples << QStringLiteral("trl File") << QStringLiteral("Folder");
        break;
    default:
        // Two-digit day, month and hour: the widest a date of this format gets.
        samples << locale.toString(
            QDateTime(QDate(2026, 12, 28), QTime(22, 22, 22)), QLocale::ShortFormat);
        break;
    }
    int widest = 0;
    for (const QString& sample : samples)
        widest = std::max(widest, metrics.horizontalAdvance(sample));
    return widest;
}

// Qt sizes the file list's size and date columns for an English short date in a Latin font, so
// at the window's font they are cut ("56....KiB"). Each column after the name gets room for its
// widest text and its title, and the dialog grows until the list shows them all, within the
// screen. It runs as the dialog is shown, when its list has its laid-out width but is not on
// the screen yet. Nothing of this is kept for the next dialog.
void widenFileDialog(QFileDialog& dialog)
{
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (view == nullptr || dialog.layout() == nullptr)
        return;
    QHeaderView* header = view->header();
    const QFontMetrics cellMetrics(view->font());
    const QFontMetrics titleMetrics(header->font());
    const int cellMargin
        = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int titleMargin
        = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header)
        + view->style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    const int slack = cellMetrics.averageCharWidth();

    int columns = header->sectionSize(0);
    for (int section = 1; section < header->count(); ++section) {
        const QString title = header->model()
            ? header->model()->headerData(section, Qt::Horizontal).toString()
            : QString();
        const int width = std::max(widestSample(cellMetrics, section) + cellMargin,
                              titleMetrics.horizontalAdvance(title) + titleMargin)
            + slack;
        header->resizeSection(section, std::max(header->sectionSize(section), width));
        columns += header->sectionSize(section);
    }
    const int listWidth
        = columns + view->verticalScrollBar()->sizeHint().width() + 2 * view->frameWidth();

    const QScreen* screen = dialog.screen();
    const int screenWidth = screen ? screen->availableGeometry().width() : dialog.width();
    // The side bar may take part of the added pixels, so grow in a few rounds.
    for (int round = 0; round < 4; ++round) {
        dialog.layout()->activate();
        const int missing = listWidth - view->width();
        if (missing <= 0 || dialog.width() >= screenWidth)
            break;
        dialog.resize(std::min(dialog.width() + missing, screenWidth), dialog.height());
    }
}

// Runs an action once, when the widget it filters is shown.
class ShowHook : public QObject {
public:
    explicit ShowHook(std::function<void()> action)
        : m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_action) {
            const std::function<void()> action = std::move(m_action);
            m_action = nullptr;
            action();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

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
    ShowHook hook([&dialog] { widenFileDialog(dialog); });
    dialog.installEventFilter(&hook);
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
