// The pickers' value conversions and their fixed date.
#include "app/DateTimePicker.h"

#include "track/SerialDateTime.h"

namespace ridgel {

DateTimePicker::DateTimePicker(QWidget* parent)
    : QDateTimeEdit(parent)
{
    // With a UTC spec, no zone or daylight-saving rule on this machine shifts the shown wall time.
    setTimeSpec(Qt::UTC);
    setCalendarPopup(false);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Wide enough for any logged time shifted by any zone (1969 to 2106).
    setDateTimeRange(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2200, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // Every change, whether typed, stepped or set in code, passes through keepDate.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, &DateTimePicker::keepDate);
}

double DateTimePicker::serialValue() const
{
    // The shown time is read as UTC seconds, so the wall time reaches the serial value without any
    // zone shift.
    return serialFromSeconds(dateTime().toSecsSinceEpoch());
}

void DateTimePicker::setSerialValue(double serial)
{
    setDateTimeValue(QDateTime::fromSecsSinceEpoch(secondsFromSerial(serial), Qt::UTC));
}

void DateTimePicker::setDateTimeValue(const QDateTime& localWallTime)
{
    // m_date is set before setDateTime, so the dateTimeChanged signal it emits finds the new date
    // and keepDate leaves it alone.
    m_date = localWallTime.date();
    setDateTime(localWallTime);
}

// This calls QWidget's version and skips QDateTimeEdit's own, which uses Tab to move between
// sections.
bool DateTimePicker::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void DateTimePicker::keepDate(const QDateTime& changed)
{
    // Until a value is set, m_date is invalid and every change is kept. Restoring the date emits
    // the signal again, but the date then matches, so the calls stop.
    if (m_date.isValid() && changed.date() != m_date)
        setDateTime(QDateTime(m_date, changed.time(), Qt::UTC));
}

} // namespace ridgel
