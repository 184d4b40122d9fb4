// A field of a fixed number of digit positions, typed over in place (edMean, edMH).
#pragma once

#include <QLineEdit>
#include <QString>

namespace ridgel {

// The character an empty position shows.
inline constexpr char16_t EMPTY_POSITION = u'_';

// The value of a shown text: empty positions read as blanks, blanks at both ends removed
// ("_12_" reads "12", "1_2_" reads "1 2", "____" reads "").
QString maskedFieldValue(const QString& shownText);

// How a written text shows in `positions` positions: right-aligned, empty positions to its
// left, only its rightmost characters when it is longer ("120" in four shows "_120").
QString maskedFieldText(const QString& value, int positions);

// Every position holds one ASCII digit or is empty. Typing a digit replaces the character at
// the caret and moves the caret on; any other character beeps and changes nothing; Delete
// and Backspace empty positions; Escape brings back the text the field had when it took the
// focus. Commands write any short text (a minus sign included) through writeValue().
class MaskedNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    MaskedNumberEdit(int positions, QWidget* parent = nullptr);

    int positions() const { return m_positions; }
    QString value() const { return maskedFieldValue(text()); }
    void writeValue(const QString& value) { setText(maskedFieldText(value, m_positions)); }

signals:
    // The focus went to another control of the same window (not to another window).
    void left();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void typeDigits(const QString& digits);
    void emptyPositions(int from, int count);
    // The selected positions, or none; the caret moves to their start.
    bool emptySelection();

    int m_positions;
    QString m_enteredText; // what Escape brings back
};

} // namespace ridgel
