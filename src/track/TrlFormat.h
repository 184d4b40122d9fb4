// The trl track-log format: a headerless run of fixed-size records, all little-endian.
//
//   offset  width  field
//        0      4  Time       unsigned 32-bit, UTC seconds since 1970-01-01
//        4      4  Latitude   IEEE single, degrees
//        8      4  Longitude  IEEE single, degrees
//       11      4  Altitude   IEEE single, metres
//       15   1|5   unused     (16-byte or 20-byte records)
//
// The logger keeps the altitude's three upper bytes at 12-14, so the float is read from
// byte 11, whose byte is also the longitude's highest. Nothing in the file says which
// record size it uses; the upper 16 bits of the first three time stamps tell (RecordSize.h).
#pragma once

#include "track/Endian.h"
#include "track/Fix.h"

#include <cstdint>

namespace ridgel {

inline constexpr int TRL16_RECORD_SIZE = 16;
inline constexpr int TRL20_RECORD_SIZE = 20;

inline constexpr int TIME_OFFSET = 0;
inline constexpr int LATITUDE_OFFSET = 4;
inline constexpr int LONGITUDE_OFFSET = 8;
inline constexpr int ALTITUDE_OFFSET = 11;
inline constexpr int FIELD_SIZE = 4;

// One fix as read from a record.
struct TrackRecord {
    std::uint32_t Time = 0; // seconds since 1970-01-01 00:00:00 UTC
    float Latitude = 0;     // degrees
    float Longitude = 0;    // degrees
    float Altitude = 0;     // metres
};

// The fix a record holds, its fields read at their offsets.
inline Fix decodeTrlRecord(const unsigned char* record)
{
    return Fix { readU32LE(record + TIME_OFFSET), readF32LE(record + LATITUDE_OFFSET),
        readF32LE(record + LONGITUDE_OFFSET), readF32LE(record + ALTITUDE_OFFSET) };
}

} // namespace ridgel
