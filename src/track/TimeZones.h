// The 35 fixed UTC offsets of the zone list and the start-up choice among them.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

namespace ridgel {

struct TimeZoneEntry {
    const char* text;
    std::int32_t offsetSeconds; // local time = UTC + offset
};

inline constexpr int ZONE_COUNT = 35;
inline constexpr int NO_ZONE = -1;

extern const std::array<TimeZoneEntry, ZONE_COUNT> TimeZoneTable;

// The offset of entry `index` (0..34); 0 for an index outside the list, which names no zone.
std::int32_t ZoneOffsetSeconds(int index);

// The entry selected at start-up for a standard bias in minutes (UTC = local + bias);
// NO_ZONE when the bias lies outside the list.
int zoneIndexForStandardBias(std::int32_t biasMinutes);

// This system's standard (not daylight) bias in minutes, honouring TZ.
std::int32_t systemStandardBiasMinutes();

// The first entry whose text begins with `prefix`; NO_ZONE when none does.
int zoneIndexForPrefix(const QString& prefix);

// The entry whose text is exactly `text`; NO_ZONE when none is.
int zoneIndexForText(const QString& text);

} // namespace ridgel
