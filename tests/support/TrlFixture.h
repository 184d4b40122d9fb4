// Builds small trl logs for tests, laid out as the logger writes them.
#pragma once

#include "track/Endian.h"
#include "track/TrlFormat.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ridgel::test {

struct Fix {
    std::uint32_t time = 0;
    float latitude = 0;
    float longitude = 0;
    float altitude = 0;
};

inline void putU32LE(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// One record: longitude at 8-11, the altitude's three upper bytes at 12-14, the rest zero.
inline QByteArray trlRecord(const Fix& fix, int recordSize)
{
    QByteArray bytes(recordSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    putU32LE(p + TIME_OFFSET, fix.time);
    putU32LE(p + LATITUDE_OFFSET, std::bit_cast<std::uint32_t>(fix.latitude));
    putU32LE(p + LONGITUDE_OFFSET, std::bit_cast<std::uint32_t>(fix.longitude));
    unsigned char altitude[4];
    putU32LE(altitude, std::bit_cast<std::uint32_t>(fix.altitude));
    std::memcpy(p + 12, altitude + 1, 3);
    return bytes;
}

inline QByteArray trlBytes(const std::vector<Fix>& fixes, int recordSize)
{
    QByteArray bytes;
    for (const Fix& fix : fixes)
        bytes += trlRecord(fix, recordSize);
    return bytes;
}

// The altitude a reader gets back from such a record: its lowest mantissa byte is the
// longitude's highest byte.
inline float storedAltitude(const Fix& fix)
{
    const QByteArray record = trlRecord(fix, TRL16_RECORD_SIZE);
    return readF32LE(reinterpret_cast<const unsigned char*>(record.constData()) + ALTITUDE_OFFSET);
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

} // namespace ridgel::test
