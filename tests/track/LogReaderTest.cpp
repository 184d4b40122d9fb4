// The log readers: the conversion rules per format, chunking, and what each reader skips.
#include "support/Gzip.h"
#include "track/FixConversion.h"
#include "track/GpxReader.h"
#include "track/GzipSource.h"
#include "track/IgcReader.h"
#include "track/LogFormat.h"
#include "track/NmeaReader.h"
#include "track/TcxReader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>
#include <zlib.h>

namespace ridgel {
namespace {

    // Gathers everything one read produces, so a single test can check the result, the message,
    // the fixes and the skipped count together. ok stays false unless feeding and finish() both
    // succeeded.
    struct ReadOutcome {
        bool ok = false;
        QString error;
        std::vector<Fix> fixes;
        std::int64_t skipped = 0;
    };

    // The whole text in chunks of `chunk` bytes (0: all at once), then finish().
    ReadOutcome readWith(LogFormat format, const std::string& text, std::size_t chunk = 0)
    {
        ReadOutcome outcome;
        // Declared after outcome, so the reader is destroyed first while the sink lambda's
        // reference to outcome is still valid.
        std::unique_ptr<FixReader> reader
            = makeFixReader(format, [&outcome](const Fix& fix) { outcome.fixes.push_back(fix); });
        // The bytes are viewed as unsigned char, so values above 0x7F, such as a byte order mark,
        // reach the reader unchanged.
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        bool ok = true;
        if (chunk == 0) {
            ok = reader->feed(std::span(bytes, text.size()));
        } else {
            // Stops at the first feed that returns false. The last chunk is cut short by std::min,
            // so 10 bytes with chunk 7 are fed as 7 and then 3.
            for (std::size_t at = 0; ok && at < text.size(); at += chunk)
                ok = reader->feed(std::span(bytes + at, std::min(chunk, text.size() - at)));
        }
        // Because of the && short-circuit, finish() is called only when every feed succeeded.
        // After a failed feed, the error text comes from that feed and not from finish().
        outcome.ok = ok && reader->finish();
        // The error text and skipped count are read even on success, so a case can also check that
        // a good read reports the expected skips.
        outcome.error = reader->errorString();
        outcome.skipped = reader->skippedPoints();
        return outcome;
    }

    // The points are pasted in verbatim inside a single trkseg, so a caller can add raw or
    // malformed elements alongside the helper's points.
    std::string gpx(const std::string& points)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gpx version=\"1.1\" creator=\"test\" xmlns=\"urn:example:gpx:1.1\">\n"
               "<trk><trkseg>\n"
            + points + "</trkseg></trk></gpx>\n";
    }

    // Values are inserted without escaping or checking, so cases can pass empty, non-numeric or
    // badly formed text straight to the reader's validation.
    std::string gpxPoint(const std::string& lat, const std::string& lon, const std::string& ele,
        const std::string& time)
    {
        return "<trkpt lat=\"" + lat + "\" lon=\"" + lon + "\"><ele>" + ele + "</ele><time>" + time
            + "</time></trkpt>\n";
    }

    // Trackpoints are appended verbatim inside one Track of one Lap, which sits in one Activity.
    std::string tcx(const std::string& points)
    {
        return "<?xml version=\"1.0\"?>\n<TrainingCenterDatabase "
               "xmlns=\"urn:example:tcx:2\">"
               "<Activities><Activity Sport=\"Biking\"><Lap StartTime=\"2013-09-04T08:05:09Z\">"
               "<Track>\n"
            + points + "</Track></Lap></Activity></Activities></TrainingCenterDatabase>\n";
    }

    // Each point also carries a heart rate element, so the reader must pass over children it does
    // not convert.
    std::string tcxPoint(const std::string& lat, const std::string& lon, const std::string& ele,
        const std::string& time)
    {
        return "<Trackpoint><Time>" + time + "</Time><Position><LatitudeDegrees>" + lat
            + "</LatitudeDegrees><LongitudeDegrees>" + lon
            + "</LongitudeDegrees></Position><AltitudeMeters>" + ele
            + "</AltitudeMeters><HeartRateBpm><Value>120</Value></HeartRateBpm></Trackpoint>\n";
    }

    // The checksum is the XOR of every byte between '$' and '*', written as two uppercase hex
    // digits; for example, body "A" gives "*41". An XOR of bytes never exceeds 0xFF, so two digits
    // plus the terminator always fit in hex.
    std::string nmeaSentence(const std::string& body)
    {
        unsigned sum = 0;
        for (char c : body)
            sum ^= static_cast<unsigned char>(c);
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", sum);
        return "$" + body + "*" + hex + "\r\n";
    }

    // A decimal literal is first rounded to the nearest double by the compiler, and this cast then
    // rounds it to a float. Expected values are built by that same route, which is the route the
    // readers must follow.
    float nearestFloatOf(double value) { return static_cast<float>(value); }

    // 2013-09-04 08:05:09 UTC
    constexpr std::uint32_t T0 = 1378281909;

    // One input text together with the exact fixes, in order, and the skipped count that it must
    // give.
    struct RuleCase {
        const char* name;
        LogFormat format;
        std::string text;
        std::vector<Fix> expected;
        std::int64_t skipped;
    };

    // GoogleTest calls this to print a parameter; printing only the name keeps long log texts out
    // of failure output.
    void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

    std::vector<RuleCase> ruleCases()
    {
        // The same instant as T0.
        const std::string t = "2013-09-04T08:05:09Z";
        // A valid RMC sentence with status A and date 040913 at 08:05:09, so the GGA sentences
        // that follow it in a case have a date.
        const std::string rmc = nmeaSentence("GPRMC,080509.00,A,3500.000,N,13900.000,E,0.0,0.0,040913,,,A");
        // Some traced expectations. 2106-02-07T06:28:15Z is 4294967295, the largest uint32 value,
        // and is kept. One second later, or one second before 1970, the point is skipped.
        // 09:00+09:00 on 1970-01-01 is 0 and is kept. In the midnight cases, 1999-12-31T23:59:59Z
        // is 946684799, so the next 000000 gives 946684800 and IGC 000001 gives 946684801. In the
        // NMEA garbage case, only the last GGA yields a fix (T0 + 5), and exactly two inputs are
        // counted as skipped.
        return {
            // Nearest double, then nearest float: 35.123456789 is not the float nearest to
            // the decimal through any shorter route.
            { "GpxDecimalsNearestDoubleThenFloat", LogFormat::Gpx,
                gpx(gpxPoint("35.123456789", "-139.987654321", "1234.56789", t)),
                { Fix { T0, nearestFloatOf(35.123456789), nearestFloatOf(-139.987654321),
                    nearestFloatOf(1234.56789) } },
                0 },
            { "GpxFractionDroppedTowardThePast", LogFormat::Gpx,
                gpx(gpxPoint("35", "139", "10", "2013-09-04T08:05:09.999Z")),
                { Fix { T0, 35, 139, 10 } }, 0 },
            { "GpxZoneOffsetHonoured", LogFormat::Gpx,
                gpx(gpxPoint("35", "139", "10", "2013-09-04T17:05:09+09:00")),
                { Fix { T0, 35, 139, 10 } }, 0 },
            { "GpxNegativeOffsetWithoutColon", LogFormat::Gpx,
                gpx(gpxPoint("35", "139", "10", "2013-09-04T01:05:09-0700")),
                { Fix { T0, 35, 139, 10 } }, 0 },
            { "GpxNoZoneIsUtc", LogFormat::Gpx, gpx(gpxPoint("35", "139", "10", "2013-09-04T08:05:09")),
                { Fix { T0, 35, 139, 10 } }, 0 },
            { "GpxLastTrlSecondKept", LogFormat::Gpx,
                gpx(gpxPoint("35", "139", "10", "2106-02-07T06:28:15Z")),
                { Fix { 4294967295u, 35, 139, 10 } }, 0 },
            { "GpxTimesATrlCannotHoldSkipped", LogFormat::Gpx,
                gpx(gpxPoint("35", "139", "10", "2106-02-07T06:28:16Z")
                    + gpxPoint("35", "139", "10", "1969-12-31T23:59:59Z")
                    + gpxPoint("35", "139", "10", "1970-01-01T09:00:00+09:00")),
                { Fix { 0, 35, 139, 10 } }, 2 },
            { "GpxMissingOrBadValuesSkipped", LogFormat::Gpx,
                gpx(gpxPoint("35", "139", "", t) + gpxPoint("35", "139", "nan", t)
                    + gpxPoint("35", "139", "1e39", t) + gpxPoint("35", "inf", "1", t)
                    + gpxPoint("35", "139", "12 m", t) + gpxPoint("35", "139", "1", "yesterday")
                    + "<trkpt lat=\"35\" lon=\"139\"><ele>1</ele></trkpt>\n"
                    + "<trkpt lon=\"139\"><ele>1</ele><time>" + t + "</time></trkpt>\n"),
                {}, 8 },
            { "GpxRoutesWaypointsAndExtensionsAreNotTheTrack", LogFormat::Gpx,
                "<?xml version=\"1.0\"?><gpx version=\"1.0\" xmlns=\"urn:example:gpx:1.0\">"
                "<wpt lat=\"1\" lon=\"1\"><ele>1</ele><time>"
                    + t + "</time></wpt><rte><rtept lat=\"2\" lon=\"2\"><ele>2</ele><time>" + t
                    + "</time></rtept></rte><trk><trkseg><trkpt lat=\"35\" lon=\"139\"><ele>10</ele>"
                      "<time>"
                    + t
                    + "</time><extensions><x:ele xmlns:x=\"urn:x\">99</x:ele></extensions>"
                      "<!-- a comment --></trkpt></trkseg></trk></gpx>",
                { Fix { T0, 35, 139, 10 } }, 0 },
            { "GpxWithByteOrderMarkAndPrefixes", LogFormat::Gpx,
                "\xEF\xBB\xBF<?xml version=\"1.0\"?><g:gpx xmlns:g=\"urn:example:gpx:1.1\">"
                "<g:trk><g:trkseg><g:trkpt lat=\"35\" lon=\"139\"><g:ele>10</g:ele><g:time>"
                    + t + "</g:time></g:trkpt></g:trkseg></g:trk></g:gpx>",
                { Fix { T0, 35, 139, 10 } }, 0 },
            { "TcxDecimalsAndZone", LogFormat::Tcx,
                tcx(tcxPoint("35.123456789", "139.5", "-12.25", "2013-09-04T10:05:09.5+02:00")),
                { Fix { T0, nearestFloatOf(35.123456789), 139.5f, -12.25f } }, 0 },
            { "TcxPointWithoutPositionSkipped", LogFormat::Tcx,
                tcx("<Trackpoint><Time>" + t + "</Time><AltitudeMeters>5</AltitudeMeters></Trackpoint>\n"
                    + tcxPoint("35", "139", "10", t)),
                { Fix { T0, 35, 139, 10 } }, 1 },
            // 48° 07.038' = 48 + 7.038 / 60 in double, then float.
            { "NmeaDegreesAndMinutes", LogFormat::Nmea,
                rmc + nmeaSentence("GPGGA,080509.75,4807.038,S,01131.000,W,1,08,0.9,545.4,M,46.9,M,,"),
                { Fix { T0, nearestFloatOf(-(48 + 7.038 / 60)), nearestFloatOf(-(11 + 31.0 / 60)),
                    nearestFloatOf(545.4) } },
                0 },
            { "NmeaTalkersAndDateFromRmc", LogFormat::Nmea,
                nmeaSentence("GNGGA,080508,3500.000,N,13900.000,E,1,08,0.9,10,M,,M,,")
                    + nmeaSentence("GNRMC,080509,A,3500.000,N,13900.000,E,0.0,0.0,040913,,,A")
                    + nmeaSentence("BDGGA,080510,3500.000,N,13900.000,E,2,08,0.9,11,M,,M,,")
                    + nmeaSentence("GAGGA,080511,3500.000,N,13900.000,E,2,08,0.9,12,M,,M,,")
                    + nmeaSentence("GLGGA,080512,3500.000,N,13900.000,E,2,08,0.9,13,M,,M,,"),
                { Fix { T0 - 1, 35, 139, 10 }, Fix { T0 + 1, 35, 139, 11 },
                    Fix { T0 + 2, 35, 139, 12 }, Fix { T0 + 3, 35, 139, 13 } },
                0 },
            { "NmeaBadChecksumQualityZeroStatusVAndGarbage", LogFormat::Nmea,
                "garbage line\r\n\x01\x02\x03\n---,"
                    + nmeaSentence("GPRMC,080509,V,3500.000,N,13900.000,E,0.0,0.0,010101,,,N")
                    + rmc
                    + "$GPGGA,080510,3500.000,N,13900.000,E,1,08,0.9,10,M,,M,,*00\r\n"
                    + nmeaSentence("GPGGA,080511,3500.000,N,13900.000,E,0,08,0.9,10,M,,M,,")
                    + nmeaSentence("GPGGA,080512,3500.000,N,13900.000,E,1,08,0.9,,M,,M,,")
                    + nmeaSentence("XXGGA,080513,3500.000,N,13900.000,E,1,08,0.9,10,M,,M,,")
                    + "---," + nmeaSentence("GPGGA,080514,3500.000,N,13900.000,E,1,08,0.9,14,M,,M,,"),
                { Fix { T0 + 5, 35, 139, 14 } }, 2 },
            { "NmeaMidnightTakesTheNextDay", LogFormat::Nmea,
                nmeaSentence("GPRMC,235959,A,3500.000,N,13900.000,E,0.0,0.0,311299,,,A")
                    + nmeaSentence("GPGGA,235959,3500.000,N,13900.000,E,1,08,0.9,1,M,,M,,")
                    + nmeaSentence("GPGGA,000000,3500.000,N,13900.000,E,1,08,0.9,2,M,,M,,"),
                { Fix { 946684799, 35, 139, 1 }, Fix { 946684800, 35, 139, 2 } }, 0 },
            { "NmeaWithoutAnyDateHasNoFix", LogFormat::Nmea,
                nmeaSentence("GPGGA,080509,3500.000,N,13900.000,E,1,08,0.9,10,M,,M,,"), {}, 1 },
            // DDMMmmm: 48 + 07.038 / 60; the GNSS altitude.
            { "IgcDegreesMinutesAndGnssAltitude", LogFormat::Igc,
                "AXXX001\r\nHFDTE040913\r\nB0805094807038N01131000WA0050000545\r\n",
                { Fix { T0, nearestFloatOf(48 + 7.038 / 60), nearestFloatOf(-(11 + 31.0 / 60)), 545 } }, 0 },
            { "IgcPressureAltitudeWhenGnssIsAllZero", LogFormat::Igc,
                "AXXX001\nHFDTEDATE:040913,01\nB0805094807038N01131000WA00500-0000\n"
                "B0805104807038N01131000WA-001200000\n",
                { Fix { T0, nearestFloatOf(48 + 7.038 / 60), nearestFloatOf(-(11 + 31.0 / 60)), 500 },
                    Fix { T0 + 1, nearestFloatOf(48 + 7.038 / 60), nearestFloatOf(-(11 + 31.0 / 60)), -12 } },
                0 },
            { "IgcGnssZeroIsKeptOnceAnyIsNot", LogFormat::Igc,
                "AXXX001\nHFDTE040913\nB0805093500000N13900000EA0050000000\n"
                "B0805103500000N13900000EA0050000123\n",
                { Fix { T0, 35, 139, 0 }, Fix { T0 + 1, 35, 139, 123 } }, 0 },
            { "IgcRollsToTheNextDayAndSkipsVoidFixes", LogFormat::Igc,
                "AXXX001\nHFDTE311299\nB2359593500000N13900000EA0000000010\n"
                "B0000000000000N00000000EV0000000000\n"
                "B0000013500000N13900000EA0000000011\n",
                { Fix { 946684799, 35, 139, 10 }, Fix { 946684801, 35, 139, 11 } }, 1 },
        };
    }

    class ConversionRules : public ::testing::TestWithParam<RuleCase> {};

    // Compares bit patterns rather than using ==, so 0.0f against -0.0f, or a difference of one
    // unit in the last place from another rounding route, fails.
    bool sameBits(const Fix& a, const Fix& b)
    {
        return a.time == b.time && std::bit_cast<std::uint32_t>(a.latitude) == std::bit_cast<std::uint32_t>(b.latitude)
            && std::bit_cast<std::uint32_t>(a.longitude) == std::bit_cast<std::uint32_t>(b.longitude)
            && std::bit_cast<std::uint32_t>(a.altitude) == std::bit_cast<std::uint32_t>(b.altitude);
    }

    TEST_P(ConversionRules, GiveTheseFixesBitForBitInAnyChunking)
    {
        const RuleCase& c = GetParam();
        // 0 feeds the whole text at once. 1 splits every token, the multibyte byte order mark and
        // each CRLF. 7 puts the boundaries at irregular places. All three must give identical
        // results.
        for (const std::size_t chunk : { std::size_t { 0 }, std::size_t { 1 }, std::size_t { 7 } }) {
            const ReadOutcome outcome = readWith(c.format, c.text, chunk);
            ASSERT_TRUE(outcome.ok) << outcome.error.toStdString() << " chunk " << chunk;
            // This is an ASSERT, so a size mismatch ends the case before the loop below indexes
            // outcome.fixes past its end.
            ASSERT_EQ(outcome.fixes.size(), c.expected.size()) << "chunk " << chunk;
            for (std::size_t i = 0; i < c.expected.size(); ++i) {
                EXPECT_TRUE(sameBits(outcome.fixes[i], c.expected[i]))
                    << "fix " << i << " chunk " << chunk << ": " << outcome.fixes[i].time << " "
                    << outcome.fixes[i].latitude << " " << outcome.fixes[i].longitude << " "
                    << outcome.fixes[i].altitude;
            }
            EXPECT_EQ(outcome.skipped, c.skipped) << "chunk " << chunk;
        }
    }

    // Test names come from the case names, so each name must be unique and usable as a GoogleTest
    // identifier.
    INSTANTIATE_TEST_SUITE_P(Formats, ConversionRules, ::testing::ValuesIn(ruleCases()),
        [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

    // The message is compared whole with ==, so any change in wording, position or punctuation
    // breaks the case.
    struct MalformedCase {
        const char* name;
        LogFormat format;
        std::string text;
        const char* message; // the whole error text
    };

    void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

    class MalformedLogs : public ::testing::TestWithParam<MalformedCase> {};

    TEST_P(MalformedLogs, FailWithWhereTheyBroke)
    {
        const MalformedCase& c = GetParam();
        // Chunk 3 checks that the whole message, including the position it reports, is the same
        // however the text was split.
        for (const std::size_t chunk : { std::size_t { 0 }, std::size_t { 3 } }) {
            const ReadOutcome outcome = readWith(c.format, c.text, chunk);
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.error.toStdString(), c.message) << "chunk " << chunk;
        }
    }

    // The entity b expands to ten copies of a, 100 characters. The case expects the read to fail
    // on a document that declares entities.
    const std::string BOMB = "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n <!ENTITY a \"aaaaaaaaaa\">\n"
                             " <!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n]>\n<gpx>&b;</gpx>\n";

    INSTANTIATE_TEST_SUITE_P(Formats, MalformedLogs,
        ::testing::Values(
            MalformedCase { "UnclosedGpx", LogFormat::Gpx,
                "<?xml version=\"1.0\"?>\n<gpx>\n<trk><trkseg>\n    <trkpt lat=\"1\" lon=\"2\">\n",
                "GPXファイルの読み込みに失敗しました（5行 1桁）：no element found" },
            MalformedCase { "MismatchedTag", LogFormat::Tcx,
                "<TrainingCenterDatabase>\n  <Activities></Activity>\n</TrainingCenterDatabase>",
                "TCXファイルの読み込みに失敗しました（2行 17桁）：mismatched tag" },
            MalformedCase { "WrongEncoding", LogFormat::Gpx,
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx><trk>\xff\xfe</trk></gpx>",
                "GPXファイルの読み込みに失敗しました（2行 11桁）：not well-formed (invalid token)" },
            MalformedCase { "UnknownEncoding", LogFormat::Gpx,
                "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<gpx></gpx>",
                "GPXファイルの読み込みに失敗しました（1行 31桁）：unknown encoding" },
            MalformedCase { "EntityBomb", LogFormat::Gpx, BOMB,
                "GPXファイルの読み込みに失敗しました（3行）：実体宣言のある文書は読み込みません" },
            MalformedCase { "IgcWithoutDate", LogFormat::Igc,
                "AXXX001\nHFPLTPILOT:x\nB0805093500000N13900000EA0000000010\n",
                "IGCファイルの読み込みに失敗しました（3行）：日付（HFDTE）より前にBレコードがあります" }),
        [](const ::testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

    TEST(XmlReader, AHugeTextNodeCostsNoMemoryAndIsNoValue)
    {
        // 100 MB of digits in an ele, fed a megabyte at a time: the reader keeps only a few
        // hundred bytes of it, and the point has no altitude.
        ReadOutcome outcome;
        // This reader is built directly rather than through makeFixReader, and is fed by hand so
        // the huge text never exists in one piece.
        std::unique_ptr<FixReader> reader
            = makeGpxReader([&outcome](const Fix& fix) { outcome.fixes.push_back(fix); });
        const std::string head = "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><time>2013-09-04T08:05:09Z</time><ele>";
        // 1 << 20 is 1,048,576 bytes; fed 100 times this is 104,857,600 digits inside a single
        // ele.
        const std::string digits(1 << 20, '7');
        const std::string tail = "</ele></trkpt></trkseg></trk></gpx>";
        // Makes a byte view of the string without copying; the string must outlive the feed call.
        auto bytes = [](const std::string& s) {
            return std::span(reinterpret_cast<const unsigned char*>(s.data()), s.size());
        };
        ASSERT_TRUE(reader->feed(bytes(head)));
        for (int i = 0; i < 100; ++i)
            ASSERT_TRUE(reader->feed(bytes(digits)));
        ASSERT_TRUE(reader->feed(bytes(tail)));
        ASSERT_TRUE(reader->finish());
        EXPECT_TRUE(outcome.fixes.empty());
        // The point has a position and time but its altitude counts as no value, so it is skipped
        // rather than reported.
        EXPECT_EQ(reader->skippedPoints(), 1);
    }

    // head holds the first bytes of a file. fileName is passed along with it, and the cases show
    // it matters only when the content decides nothing.
    struct RecogniseCase {
        const char* name;
        std::string head;
        const char* fileName;
        LogFormat expected;
    };

    void PrintTo(const RecogniseCase& c, std::ostream* os) { *os << c.name; }

    class Recognition : public ::testing::TestWithParam<RecogniseCase> {};

    TEST_P(Recognition, GoesByContentAndTheNameOnlyBreaksATie)
    {
        const RecogniseCase& c = GetParam();
        const auto* bytes = reinterpret_cast<const unsigned char*>(c.head.data());
        // QString::fromLatin1 is enough here because every case name is plain ASCII.
        EXPECT_EQ(recogniseContent(std::span(bytes, c.head.size()), QString::fromLatin1(c.fileName)),
            c.expected);
    }

    // The binary heads are built with an explicit length of 8 because they contain NUL bytes,
    // which would otherwise end the string early. A commented-out TrainingCenterDatabase tag must
    // not count. A sentence with a wrong checksum is not NMEA, and with no usable extension the
    // result is Trl. "walk.GPX" shows that extension matching ignores case.
    INSTANTIATE_TEST_SUITE_P(Logs, Recognition,
        ::testing::Values(
            RecogniseCase { "GpxByContentWhateverTheName",
                "\xEF\xBB\xBF  <?xml version=\"1.0\"?>\n<!-- <TrainingCenterDatabase> -->\n<gpx version=\"1.1\">",
                "walk.trl", LogFormat::Gpx },
            RecogniseCase { "TcxWithPrefix", "<?xml version=\"1.0\"?><t:TrainingCenterDatabase xmlns:t=\"x\">",
                "walk.gpx", LogFormat::Tcx },
            RecogniseCase { "NmeaAfterGarbage", "noise\r\n" + nmeaSentence("GPGSV,1,1,00"), "log.txt",
                LogFormat::Nmea },
            RecogniseCase { "IgcARecordThenHeader", "AXXXABC\r\nHFDTE040913\r\n", "flight", LogFormat::Igc },
            RecogniseCase { "BrokenChecksumIsNotNmea", "$GPGGA,1,2*00\r\n", "log", LogFormat::Trl },
            // A start that no format claims: the extension decides for text, never for bytes.
            RecogniseCase { "TextTieGoesToTheExtension", "garbage only\n", "walk.nmea.gz",
                LogFormat::Nmea },
            RecogniseCase { "EmptyGpxByName", "", "walk.GPX", LogFormat::Gpx },
            RecogniseCase { "BinaryIsTrlWhateverTheName", std::string("\x35\x3c\x27\x52\x00\x00\x0c\x42", 8),
                "walk.gpx", LogFormat::Trl },
            RecogniseCase { "TrlStartingWithXmlBytesStaysTrl", std::string("<?xm\x00\x00\x0c\x42", 8),
                "walk.trl", LogFormat::Trl }),
        [](const ::testing::TestParamInfo<RecogniseCase>& param) { return std::string(param.param.name); });

    // Each call gives one complete gzip member, so joining two results builds a multi-member
    // stream.
    std::string gzipOf(const std::string& text) { return test::gzipped(text).toStdString(); }

    struct Inflated {
        bool ok = false;
        std::string text;
        QString error;
    };

    // chunk must be nonzero; with 0, `at` never advances and the loop never ends. Empty input
    // feeds nothing and only calls finish().
    Inflated inflateAll(const std::string& compressed, std::size_t chunk)
    {
        Inflated result;
        // The sink appends the inflated bytes in the order they arrive and returns true so
        // inflation continues. It holds result by reference, which stays valid because gzip is
        // destroyed before result.
        GzipSource gzip([&result](std::span<const unsigned char> bytes) {
            result.text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            return true;
        });
        const auto* bytes = reinterpret_cast<const unsigned char*>(compressed.data());
        bool ok = true;
        for (std::size_t at = 0; ok && at < compressed.size(); at += chunk)
            ok = gzip.feed(std::span(bytes + at, std::min(chunk, compressed.size() - at)));
        result.ok = ok && gzip.finish();
        result.error = gzip.errorString();
        return result;
    }

    TEST(Gzip, MembersBackToBackInAnyChunkingAndPaddingAfterThem)
    {
        const std::string first(300000, 'a');
        const std::string second = "second member\n";
        // Sixteen zero bytes follow the two members; the output must still be exactly first +
        // second, so that padding is accepted.
        const std::string both = gzipOf(first) + gzipOf(second) + std::string(16, '\0');
        // Chunk sizes of 1 byte, 4096 bytes and the whole stream in a single feed.
        for (const std::size_t chunk : { std::size_t { 1 }, std::size_t { 4096 }, both.size() }) {
            const Inflated result = inflateAll(both, chunk);
            ASSERT_TRUE(result.ok) << result.error.toStdString();
            EXPECT_EQ(result.text, first + second);
        }
    }

    TEST(Gzip, ACutStreamAndCorruptDataAreReported)
    {
        const std::string whole = gzipOf(std::string(100000, 'x') + "end");
        // A gzip member ends with an 8-byte trailer (CRC-32 and length), so cutting 9 bytes also
        // removes the last byte of compressed data. The message reports the number of bytes that
        // were received.
        const Inflated cut = inflateAll(whole.substr(0, whole.size() - 9), 512);
        EXPECT_FALSE(cut.ok);
        EXPECT_EQ(cut.error,
            QStringLiteral("gzipファイルが途中で切れています（%1バイト）。").arg(whole.size() - 9));

        std::string corrupt = whole;
        // Inverts every bit of two bytes. Only the opening of the message is compared, so the
        // detail text after it is not pinned.
        corrupt[12] = static_cast<char>(corrupt[12] ^ 0xff);
        corrupt[13] = static_cast<char>(corrupt[13] ^ 0xff);
        const Inflated broken = inflateAll(corrupt, 512);
        EXPECT_FALSE(broken.ok);
        EXPECT_TRUE(broken.error.startsWith(QStringLiteral("gzipファイルの展開に失敗しました（")))
            << broken.error.toStdString();
    }

    TEST(IsoDateTime, RejectsWhatIsNoTime)
    {
        // Each of these must be refused: February 29 in 2013, which is not a leap year, hour 25, a
        // date without a time, a one-digit offset, trailing text, a decimal point with no digits,
        // and a plain number.
        for (const char* text : { "2013-02-29T00:00:00Z", "2013-09-04T25:00:00Z", "2013-09-04", "2013-09-04T08:05:09+9",
                 "2013-09-04T08:05:09Zjunk", "2013-09-04T08:05:09.Z", "0.000000" })
            EXPECT_FALSE(parseIsoDateTime(text)) << text;
        // Surrounding spaces are accepted, and hour 24 means the end of that day. 2000 is a leap
        // year, so 2000-02-29T24:00:00Z is 2000-03-01T00:00:00Z, which is 946684800 + 60 × 86400 =
        // 951868800.
        EXPECT_EQ(parseIsoDateTime(" 2000-02-29T24:00:00Z "), 951868800);
    }

} // namespace
} // namespace ridgel
