// The zone list: the 35 fixed offsets, picked from the list or typed with completion.
#pragma once

#include <QComboBox>

namespace ridgel {

class ZoneLineEdit;

// Typing a character that makes the text the beginning of an entry selects the first such
// entry and shows its whole text, the completed part highlighted so the next key replaces
// it. Backspace leaves no entry selected; other text stands in the field and names no entry
// (currentIndex() is -1 while the text names none).
class ZoneComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ZoneComboBox(QWidget* parent = nullptr);

private:
    void zoneTextEdited(const QString& text);
    void keepTextWithoutEntry(const QString& text);

    ZoneLineEdit* m_edit;
};

} // namespace ridgel
