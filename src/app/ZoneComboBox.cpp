// Completion and selection rules of the zone list's edit field.
#include "app/ZoneComboBox.h"

#include "track/TimeZones.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace ridgel {

// How the text of the field came to change: which rule applies depends on the key.
enum class ZoneEdit { Other, TypedCharacter, Backspace };

class ZoneLineEdit final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    ZoneEdit currentEdit() const { return m_edit; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString typed = event->text();
        if (event->key() == Qt::Key_Backspace)
            m_edit = ZoneEdit::Backspace;
        else if (!typed.isEmpty() && typed.front().isPrint())
            m_edit = ZoneEdit::TypedCharacter;
        QLineEdit::keyPressEvent(event);
        m_edit = ZoneEdit::Other;
    }

private:
    ZoneEdit m_edit = ZoneEdit::Other;
};

ZoneComboBox::ZoneComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_edit(new ZoneLineEdit(this))
{
    setEditable(true);
    setLineEdit(m_edit);
    // Completion is ours; Qt's inline completer would select nothing while typing.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(ZONE_COUNT);
    for (const TimeZoneEntry& entry : TimeZoneTable)
        addItem(QString::fromUtf8(entry.text));
    setCurrentIndex(NO_ZONE);
    connect(m_edit, &QLineEdit::textEdited, this, &ZoneComboBox::zoneTextEdited);
}

void ZoneComboBox::zoneTextEdited(const QString& text)
{
    switch (m_edit->currentEdit()) {
    case ZoneEdit::TypedCharacter: {
        const int index = zoneIndexForPrefix(text);
        if (index == NO_ZONE)
            break;
        setCurrentIndex(index);
        const QString whole = itemText(index);
        // The index may not have changed ("+9:" typed over "+9:30"), so the text is set anew.
        m_edit->setText(whole);
        m_edit->setSelection(text.size(), whole.size() - text.size());
        return;
    }
    case ZoneEdit::Backspace:
        break;
    case ZoneEdit::Other: {
        // Delete, cut or paste: the text names an entry only when it is that entry's text.
        const int index = zoneIndexForText(text);
        if (index == NO_ZONE)
            break;
        setCurrentIndex(index);
        return;
    }
    }
    keepTextWithoutEntry(text);
}

void ZoneComboBox::keepTextWithoutEntry(const QString& text)
{
    const int caret = m_edit->cursorPosition();
    // Deselecting the entry empties the field; the user's text is put back.
    setCurrentIndex(NO_ZONE);
    m_edit->setText(text);
    m_edit->setCursorPosition(caret);
}

} // namespace ridgel
