// The zone list's 35 offsets and the choice of the entry that matches the system's zone.
#include "track/TimeZones.h"

#include <QDateTime>
#include <QTimeZone>

namespace ridgel {

const std::array<TimeZoneEntry, ZONE_COUNT> TimeZoneTable = { {
    { "+13:00", 46800 },
    { "+12:00", 43200 },
    { "+11:00", 39600 },
    { "+10:30", 37800 },
    { "+10:00", 36000 },
    { "+9:30", 34200 },
    { "+9:00", 32400 },
    { "+8:00", 28800 },
    { "+7:00", 25200 },
    { "+6:30", 23400 },
    { "+6:00", 21600 },
    { "+5:45", 20700 },
    { "+5:30", 19800 },
    { "+5:00", 18000 },
    { "+4:30", 16200 },
    { "+4:00", 14400 },
    { "+3:30", 12600 },
    { "+3:00", 10800 },
    { "+2:00", 7200 },
    { "+1:00", 3600 },
    { " 0", 0 }, // a blank before the zero, so typing "0" names no entry
    { "-1:00", -3600 },
    { "-2:00", -7200 },
    { "-3:00", -10800 },
    { "-3:30", -12600 },
    { "-4:00", -14400 },
    { "-4:30", -16200 },
    { "-5:00", -18000 },
    { "-6:00", -21600 },
    { "-7:00", -25200 },
    { "-8:00", -28800 },
    { "-9:00", -32400 },
    { "-10:00", -36000 },
    { "-11:00", -39600 },
    { "-12:00", -43200 },
} };

std::int32_t ZoneOffsetSeconds(int index)
{
    // An index outside the list names no zone; UTC is the harmless reading of it.
    if (index < 0 || index >= ZONE_COUNT)
        return 0;
    return TimeZoneTable[static_cast<std::size_t>(index)].offsetSeconds;
}

int zoneIndexForStandardBias(std::int32_t biasMinutes)
{
    // Quarter hours, truncated toward zero; the ranges below then pick the entry. They do
    // not always pick the nearer neighbour (a bias of -419 gives "+6:30"), and the choice
    // is kept as it is so a system's zone selects the same entry on every machine.
    const std::int32_t q = biasMinutes / 15;
    std::int32_t index = q;
    if (q >= -52 && q <= -43)
        index = 13 + q / 4;
    else if (q >= -42 && q <= -37)
        index = 24 + q / 2;
    else if (q >= -36 && q <= -27)
        index = 15 + q / 4;
    else if (q == -26 || q == -25)
        index = 9;
    else if (q == -24 || q == -23)
        index = q + 34;
    else if (q >= -22 && q <= -13)
        index = 23 + q / 2;
    else if (q >= -12 && q <= 13)
        index = 20 + q / 4;
    else if (q >= 14 && q <= 19)
        index = 17 + q / 2;
    else if (q >= 20 && q <= 50)
        index = 22 + q / 4;
    return index >= 0 && index < ZONE_COUNT ? index : NO_ZONE;
}

std::int32_t systemStandardBiasMinutes()
{
    // The standard offset, not the one in force: a system on summer time still selects
    // the entry of its standard time. Seconds east of UTC turn into a bias of minutes west.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const int offsetSeconds = zone.standardTimeOffset(QDateTime::currentDateTimeUtc());
    return -offsetSeconds / 60;
}

int zoneIndexForPrefix(const QString& prefix)
{
    if (prefix.isEmpty())
        return NO_ZONE;
    for (int i = 0; i < ZONE_COUNT; ++i) {
        if (QLatin1String(TimeZoneTable[static_cast<std::size_t>(i)].text).startsWith(prefix))
            return i;
    }
    return NO_ZONE;
}

int zoneIndexForText(const QString& text)
{
    for (int i = 0; i < ZONE_COUNT; ++i) {
        if (QLatin1String(TimeZoneTable[static_cast<std::size_t>(i)].text) == text)
            return i;
    }
    return NO_ZONE;
}

} // namespace ridgel
