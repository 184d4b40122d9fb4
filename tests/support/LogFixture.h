// Writes the same fixes as GPX, TCX, NMEA and IGC text, for the tests of the log readers.
#pragma once

#include "support/TrlFixture.h"
#include "track/FixConversion.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace ridgel::test {

// The shortest decimal that reads back as the same float.
inline std::string floatText(float value)
{
    // to_chars without a format writes the shortest text that reads back as the same float, with
    // no terminator, so the string is cut at end.ptr; 32 bytes hold any float.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end.ptr);
}

// Turns Unix seconds into UTC text with no fraction. Time 0 traces as: days 0, z 719468, era 4,
// dayOfEra 135080, yearOfEra 369, dayOfYear 306 and mp 10, which gives month 1 and day 1.
inline std::string isoTime(std::uint32_t time)
{
    const std::int64_t days = time / 86400;
    const int secondOfDay = static_cast<int>(time % 86400);
    // Civil date from days since 1970 (the inverse of daysFromCivil).
    const std::int64_t z = days + 719468;
    const std::int64_t era = z / 146097;
    const std::int64_t dayOfEra = z - era * 146097;
    const std::int64_t yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    // mp counts months from March: 0-9 are March to December, and 10 and 11 are January and
    // February, which belong to the next year, hence the one added on the next line.
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    // A 32-bit time keeps the year to four digits, so the text is always 20 characters. Callers
    // cut hour, minute and second at 11, 14 and 17, and day, month and two-digit year at 8, 5 and
    // 2.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", year, month, day,
        secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60);
    return buffer;
}

// Each fix becomes one trkpt in a single segment. Its numbers come from floatText, so a parser
// gets back the very same floats.
inline std::string gpxText(const std::vector<Fix>& fixes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<gpx version=\"1.1\" creator=\"ridgel tests\" "
                       "xmlns=\"urn:example:gpx:1.1\">\n<trk><trkseg>\n";
    for (const Fix& fix : fixes) {
        text += "<trkpt lat=\"" + floatText(fix.latitude) + "\" lon=\"" + floatText(fix.longitude)
            + "\"><ele>" + floatText(fix.altitude) + "</ele><time>" + isoTime(fix.time)
            + "</time></trkpt>\n";
    }
    return text + "</trkseg></trk>\n</gpx>\n";
}

// Writes the same fixes as Trackpoints; unlike GPX, the time comes first and latitude and
// longitude are child elements.
inline std::string tcxText(const std::vector<Fix>& fixes)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TrainingCenterDatabase "
                       "xmlns=\"urn:example:tcx:2\">\n"
                       "<Activities><Activity Sport=\"Other\"><Lap><Track>\n";
    for (const Fix& fix : fixes) {
        text += "<Trackpoint><Time>" + isoTime(fix.time) + "</Time><Position><LatitudeDegrees>"
            + floatText(fix.latitude) + "</LatitudeDegrees><LongitudeDegrees>"
            + floatText(fix.longitude) + "</LongitudeDegrees></Position><AltitudeMeters>"
            + floatText(fix.altitude) + "</AltitudeMeters></Trackpoint>\n";
    }
    return text + "</Track></Lap></Activity></Activities>\n</TrainingCenterDatabase>\n";
}

// Degrees as whole degrees and minutes with `decimals` decimals, e.g. "03507.123456".
inline std::string degreesMinutesText(float value, int degreeDigits, int decimals, bool igc)
{
    // The sign is dropped, and callers append the hemisphere letter. For example, 35.5 with three
    // degree digits and six decimals gives degrees 35, minuteUnits 30000000 and the text
    // 03530.000000.
    const double magnitude = std::fabs(static_cast<double>(value));
    int degrees = static_cast<int>(magnitude);
    const double scale = std::pow(10.0, decimals);
    long long minuteUnits = std::llround((magnitude - degrees) * 60.0 * scale);
    // Rounding can reach a full 60 minutes when the fraction lies just under a whole degree; that
    // carries into the degrees with zero minutes.
    if (minuteUnits >= static_cast<long long>(60 * scale)) {
        ++degrees;
        minuteUnits = 0;
    }
    char buffer[40];
    if (igc) {
        // IGC packs minutes and thousandths into five digits with no point, which matches only
        // three decimals, the value igcText passes.
        std::snprintf(buffer, sizeof buffer, "%0*d%05lld", degreeDigits, degrees, minuteUnits);
    } else {
        std::snprintf(buffer, sizeof buffer, "%0*d%02lld.%0*lld", degreeDigits, degrees,
            minuteUnits / static_cast<long long>(scale), decimals,
            minuteUnits % static_cast<long long>(scale));
    }
    return buffer;
}

// XOR of every body byte, written as two uppercase hex digits after '*' and framed by '$' and
// CRLF. An XOR of bytes stays below 256, so hex[4] holds the digits and the terminator.
inline std::string nmeaChecked(const std::string& body)
{
    unsigned sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", sum);
    return "$" + body + "*" + hex + "\r\n";
}

// GGA then RMC for every fix: minutes with six decimals, altitude with one.
inline std::string nmeaText(const std::vector<Fix>& fixes)
{
    std::string text;
    for (const Fix& fix : fixes) {
        const std::string iso = isoTime(fix.time);
        // hhmmss and ddmmyy, cut from isoTime's text at fixed offsets.
        const std::string hms = iso.substr(11, 2) + iso.substr(14, 2) + iso.substr(17, 2);
        const std::string date = iso.substr(8, 2) + iso.substr(5, 2) + iso.substr(2, 2);
        const std::string lat = degreesMinutesText(fix.latitude, 2, 6, false) + (fix.latitude < 0 ? ",S" : ",N");
        const std::string lon = degreesMinutesText(fix.longitude, 3, 6, false) + (fix.longitude < 0 ? ",W" : ",E");
        char altitude[32];
        std::snprintf(altitude, sizeof altitude, "%.1f", static_cast<double>(fix.altitude));
        text += nmeaChecked("GPGGA," + hms + ".00," + lat + "," + lon + ",1,08,0.9," + altitude + ",M,39.0,M,,");
        // RMC repeats the time and position and is the only sentence that carries the date.
        text += nmeaChecked("GPRMC," + hms + ".00,A," + lat + "," + lon + ",0.0,0.0," + date + ",,,A");
    }
    return text;
}

// B records with the GNSS altitude in whole metres.
inline std::string igcText(const std::vector<Fix>& fixes)
{
    // The date header comes from the first fix only, so every B record is placed on that day.
    std::string text = "AXXX001 ridgel tests\r\n";
    if (!fixes.empty()) {
        const std::string iso = isoTime(fixes.front().time);
        text += "HFDTE" + iso.substr(8, 2) + iso.substr(5, 2) + iso.substr(2, 2) + "\r\n";
    }
    for (const Fix& fix : fixes) {
        const std::string iso = isoTime(fix.time);
        char altitude[16];
        // Altitude rounded to whole metres and zero-padded to five characters.
        std::snprintf(altitude, sizeof altitude, "%05ld", std::lround(fix.altitude));
        // B, then hhmmss, DDMMmmm with N or S, DDDMMmmm with E or W, validity A, five zeros before
        // the GNSS altitude, and CRLF.
        text += "B" + iso.substr(11, 2) + iso.substr(14, 2) + iso.substr(17, 2)
            + degreesMinutesText(fix.latitude, 2, 3, true) + (fix.latitude < 0 ? "S" : "N")
            + degreesMinutesText(fix.longitude, 3, 3, true) + (fix.longitude < 0 ? "W" : "E") + "A"
            + "00000" + altitude + "\r\n";
    }
    return text;
}

// CRC-16 of the FIT file: reflected polynomial 0xA001, starting at 0.
inline std::uint16_t fitCrc(const std::string& bytes)
{
    // Feeds each byte in low bit first. fitBytes uses it for the header CRC over the first 12
    // bytes and for the file CRC over everything before it.
    std::uint16_t crc = 0;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

// Appends the low `bytes` bytes of value, least significant first; anything above them is dropped.
inline void putLE(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// One FIT file: a 14-byte header, a definition of the record message (timestamp,
// position_lat, position_long, enhanced_altitude) and a record per fix, then the CRC.
// Positions are rounded to semicircles, altitudes to fifths of a metre.
inline std::string fitBytes(const std::vector<Fix>& fixes)
{
    // The messages are built first because the header must carry their size.
    std::string records;
    records += '\x40'; // definition, local type 0
    records += '\0';
    records += '\0'; // little-endian
    putLE(records, 20, 2); // record
    // Four field triples follow, each as number, size and base type.
    records += '\4';
    const unsigned char fields[4][3] = { { 253, 4, 0x86 }, { 0, 4, 0x85 }, { 1, 4, 0x85 }, { 78, 4, 0x86 } };
    for (const auto& field : fields)
        records.append(reinterpret_cast<const char*>(field), 3);
    for (const Fix& fix : fixes) {
        // Header byte 0 marks a data message of local type 0.
        records += '\0';
        // FIT counts seconds from Unix time 631065600, the same value as FIT_EPOCH in the reader
        // tests.
        putLE(records, fix.time - 631065600u, 4);
        // Degrees times 2^31 / 180, rounded in double; passing through int32 keeps negative values
        // as two's complement. For example, 45 gives 0x20000000.
        const auto semicircles = [](float degrees) {
            return static_cast<std::uint32_t>(static_cast<std::int32_t>(
                std::llround(static_cast<double>(degrees) * 2147483648.0 / 180.0)));
        };
        putLE(records, semicircles(fix.latitude), 4);
        putLE(records, semicircles(fix.longitude), 4);
        // Stores (altitude + 500) x 5, so 100 m becomes 3000.
        putLE(records, static_cast<std::uint32_t>(std::llround((static_cast<double>(fix.altitude) + 500.0) * 5.0)), 4);
    }
    std::string header;
    header += '\x0e';
    header += '\x20';
    putLE(header, 2132, 2);
    // The data size counts the message bytes only.
    putLE(header, static_cast<std::uint32_t>(records.size()), 4);
    header += ".FIT";
    // The header CRC covers its first 12 bytes; the file CRC below covers the header and all the
    // messages.
    putLE(header, fitCrc(header), 2);
    std::string file = header + records;
    putLE(file, fitCrc(file), 2);
    return file;
}

} // namespace ridgel::test
