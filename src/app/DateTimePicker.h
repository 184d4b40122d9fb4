// The start and end pickers: a local wall time whose date only the commands may change.
#pragma once

#include <QDate>
#include <QDateTimeEdit>

namespace ridgel {

// The shown value is local wall time held as UTC, so nothing on this machine shifts it; the
// user may change the time of day, while a change of a date field keeps the date it had.
class DateTimePicker : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DateTimePicker(QWidget* parent = nullptr);

    // The shown local time as a SerialDateTime.
    double serialValue() const;
    void setSerialValue(double serial);
    void setDateTimeValue(const QDateTime& localWallTime);

protected:
    // Tab leaves the picker; the arrow keys move between its fields.
    bool focusNextPrevChild(bool next) override;

private:
    void keepDate(const QDateTime& changed);

    QDate m_date;
};

} // namespace ridgel
