// The digit-position fields: every key is handled here, so no other text can get in.
#include "app/MaskedNumberEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace ridgel {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Focus changes that come from a window's activation or a popup are no move between controls.
bool isMoveInsideWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

} // namespace

QString maskedFieldValue(const QString& shownText)
{
    QString value = shownText;
    value.replace(QChar(EMPTY_POSITION), QLatin1Char(' '));
    return value.trimmed();
}

QString maskedFieldText(const QString& value, int positions)
{
    QString shown = value.right(positions);
    shown.replace(QLatin1Char(' '), QChar(EMPTY_POSITION));
    return QString(positions - shown.size(), QChar(EMPTY_POSITION)) + shown;
}

MaskedNumberEdit::MaskedNumberEdit(int positions, QWidget* parent)
    : QLineEdit(parent)
    , m_positions(positions)
{
    setMaxLength(positions);
    // No way in for text that bypasses the keys: no menu, no drops, no input method.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    writeValue(QString());
    m_enteredText = text();
}

void MaskedNumberEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Cut)) {
        copy();
        emptySelection();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        typeDigits(QApplication::clipboard()->text());
        return;
    }

    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_Backspace:
        if (!emptySelection() && cursorPosition() > 0) {
            const int at = cursorPosition() - 1;
            emptyPositions(at, 1);
            setCursorPosition(at);
        }
        return;
    case Qt::Key_Delete:
        if (!emptySelection() && cursorPosition() < m_positions) {
            const int at = cursorPosition();
            emptyPositions(at, 1);
            setCursorPosition(at);
        }
        return;
    case Qt::Key_Escape:
        if (text() != m_enteredText) {
            setText(m_enteredText);
            return;
        }
        break;
    default:
        break;
    }

    const QString typed = event->text();
    const bool isCommand
        = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
    if (!isCommand && !typed.isEmpty() && typed.front().isPrint()) {
        typeDigits(typed);
        return;
    }
    event->ignore();
}

void MaskedNumberEdit::typeDigits(const QString& digits)
{
    if (digits.isEmpty())
        return;
    if (!std::all_of(digits.begin(), digits.end(), isAsciiDigit)) {
        QApplication::beep();
        return;
    }
    emptySelection();
    QString shown = text();
    int at = cursorPosition();
    for (const QChar digit : digits) {
        if (at >= m_positions) {
            QApplication::beep();
            break;
        }
        shown[at] = digit;
        ++at;
    }
    setText(shown);
    setCursorPosition(at);
}

void MaskedNumberEdit::emptyPositions(int from, int count)
{
    QString shown = text();
    for (int i = from; i < from + count && i < shown.size(); ++i)
        shown[i] = QChar(EMPTY_POSITION);
    setText(shown);
}

bool MaskedNumberEdit::emptySelection()
{
    if (!hasSelectedText())
        return false;
    const int start = selectionStart();
    emptyPositions(start, selectionLength());
    setCursorPosition(start);
    return true;
}

void MaskedNumberEdit::focusInEvent(QFocusEvent* event)
{
    if (isMoveInsideWindow(event->reason()))
        m_enteredText = text();
    QLineEdit::focusInEvent(event);
}

void MaskedNumberEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The focus has already moved when this arrives; a field losing it to nothing (the
    // window going away) or to another window has not been left by the user.
    const QWidget* next = QApplication::focusWidget();
    if (isMoveInsideWindow(event->reason()) && next != nullptr && next != this
        && next->window() == window())
        emit left();
}

void MaskedNumberEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button would paste the X11 selection past the key checks.
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace ridgel
