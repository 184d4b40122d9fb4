// The FIT reader on files built byte by byte here and on files written by real devices.
#include "track/FitReader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace ridgel {

// Exact float comparison on all four fields, so every expected value below must be the very float
// the reader gives, not a near one.
bool operator==(const Fix& a, const Fix& b)
{
    return a.time == b.time && a.latitude == b.latitude && a.longitude == b.longitude
        && a.altitude == b.altitude;
}

// Lets gtest print a failing Fix; %.9g shows enough digits to tell any two distinct floats apart.
void PrintTo(const Fix& fix, std::ostream* os)
{
    char text[120];
    std::snprintf(text, sizeof text, "{%u, %.9g, %.9g, %.9g}", fix.time,
        static_cast<double>(fix.latitude), static_cast<double>(fix.longitude),
        static_cast<double>(fix.altitude));
    *os << text;
}

namespace {

    using Bytes = std::vector<unsigned char>;

    constexpr std::uint32_t FIT_EPOCH = 631065600; // 1989-12-31 00:00:00 UTC in Unix seconds
    // Markers of an unset field: the cases below expect a record whose time, latitude or longitude
    // holds one of them to be skipped, not read as a value.
    constexpr std::uint32_t INVALID_U32 = 0xFFFFFFFF;
    constexpr std::uint16_t INVALID_U16 = 0xFFFF;
    constexpr std::int32_t INVALID_S32 = 0x7FFFFFFF;
    // Global message numbers. Only RECORD messages become fixes, while the time stamp of an EVENT
    // message still sets the time that compressed headers count from.
    constexpr unsigned RECORD = 20;
    constexpr unsigned EVENT = 21;

    // CRC-16/ARC nibble by nibble, written apart from the reader's byte table.
    std::uint16_t crc16(const Bytes& bytes, std::size_t count)
    {
        static const std::uint16_t table[16] = { 0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00,
            0x2800, 0xE401, 0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400 };
        std::uint16_t crc = 0;
        // Only the first count bytes are covered, so file() can take the header CRC over bytes
        // 0-11 and the file CRC over everything written.
        for (std::size_t i = 0; i < count; ++i) {
            // Each byte goes in as its low nibble, then its high one. The four low bits of crc are
            // folded out through the table while crc shifts right four places, then the new nibble
            // is folded in.
            for (const unsigned nibble :
                { bytes[i] & 0xFu, static_cast<unsigned>(bytes[i] >> 4) }) {
                const std::uint16_t t = table[crc & 0xF];
                crc = (crc >> 4) & 0x0FFF;
                crc = static_cast<std::uint16_t>(crc ^ t ^ table[nibble]);
            }
        }
        return crc;
    }

    enum class Order { Little, Big };

    // Writes the low size bytes of value, least significant first for Little and most significant
    // first for Big; for example, put(out, 20, 2, Order::Big) appends 0x00 0x14.
    void put(Bytes& out, std::uint64_t value, unsigned size, Order order = Order::Little)
    {
        for (unsigned i = 0; i < size; ++i) {
            const unsigned shift = 8 * (order == Order::Little ? i : size - 1 - i);
            out.push_back(static_cast<unsigned char>(value >> shift));
        }
    }

    // One field of a definition, written as three bytes: number, size in bytes and base type.
    struct Field {
        unsigned number;
        unsigned size;
        unsigned baseType;
    };

    // timestamp, position_lat, position_long, altitude, enhanced_altitude, heart_rate
    const std::vector<Field> RECORD_FIELDS = { { 253, 4, 0x86 }, { 0, 4, 0x85 }, { 1, 4, 0x85 },
        { 2, 2, 0x84 }, { 78, 4, 0x86 }, { 3, 1, 0x02 } };

    // The defaults make the plain case: 1000 s after the FIT epoch, 45 and -90 degrees, and 100 m.
    // enhancedAltitude is unset, so the two-byte altitude decides.
    struct Record {
        std::uint32_t time = 1000;
        std::int32_t latitude = 0x20000000; // 45 degrees
        std::int32_t longitude = -0x40000000; // -90 degrees
        std::uint16_t altitude = 3000; // 100 m
        std::uint32_t enhancedAltitude = INVALID_U32;
        unsigned char heartRate = 120;
    };

    // The fields of RECORD_FIELDS in their order.
    Bytes content(const Record& r, Order order = Order::Little)
    {
        // Every field follows the definition's byte order except heartRate, whose single byte has
        // no order.
        Bytes out;
        put(out, r.time, 4, order);
        put(out, static_cast<std::uint32_t>(r.latitude), 4, order);
        put(out, static_cast<std::uint32_t>(r.longitude), 4, order);
        put(out, r.altitude, 2, order);
        put(out, r.enhancedAltitude, 4, order);
        out.push_back(r.heartRate);
        return out;
    }

    // WithCrc is a 14-byte header with its CRC, ZeroCrc is 14 bytes with 0 where the CRC goes, and
    // Short is a 12-byte header with no CRC field.
    enum class Header { WithCrc, ZeroCrc, Short };

    // Writes FIT files message by message: header, definitions, data, CRC.
    class FitWriter {
    public:
        FitWriter& define(unsigned local, unsigned global, const std::vector<Field>& fields,
            Order order = Order::Little, const std::vector<unsigned>& developerSizes = {})
        {
            // 0x40 marks a definition, 0x20 announces developer fields and the low four bits hold
            // the local type. Then come a zero byte, the architecture byte (1 for big-endian) and
            // the global number in the chosen order.
            m_data.push_back(
                static_cast<unsigned char>(0x40 | (developerSizes.empty() ? 0 : 0x20) | local));
            m_data.push_back(0);
            m_data.push_back(order == Order::Big ? 1 : 0);
            put(m_data, global, 2, order);
            m_data.push_back(static_cast<unsigned char>(fields.size()));
            for (const Field& field : fields) {
                m_data.push_back(static_cast<unsigned char>(field.number));
                m_data.push_back(static_cast<unsigned char>(field.size));
                m_data.push_back(static_cast<unsigned char>(field.baseType));
            }
            // Developer fields follow as a count and then triples of field number i, size and
            // developer index 0. Data messages must then carry the sum of these sizes after the
            // regular fields.
            if (!developerSizes.empty()) {
                m_data.push_back(static_cast<unsigned char>(developerSizes.size()));
                for (std::size_t i = 0; i < developerSizes.size(); ++i) {
                    m_data.push_back(static_cast<unsigned char>(i));
                    m_data.push_back(static_cast<unsigned char>(developerSizes[i]));
                    m_data.push_back(0);
                }
            }
            return *this;
        }

        // A data message of local type 0-15.
        FitWriter& data(unsigned local, const Bytes& fields)
        {
            // The local type is masked to four bits, so a local of 16 would write type 0.
            return message(local & 0xF, fields);
        }

        // A data message with a compressed time stamp: local type 0-3, time offset 0-31.
        FitWriter& compressed(unsigned local, unsigned offset, const Bytes& fields)
        {
            // Nothing is masked: the caller keeps local at 0-3 and offset at 0-31, or the bits run
            // into each other. For example, compressed(1, 5, ...) writes 0x80 | 0x20 | 5 = 0xA5.
            return message(0x80 | (local << 5) | offset, fields);
        }

        // Takes any header byte unchecked; the lying files below use it to write messages the
        // reader must refuse.
        FitWriter& message(unsigned header, const Bytes& fields)
        {
            m_data.push_back(static_cast<unsigned char>(header));
            m_data.insert(m_data.end(), fields.begin(), fields.end());
            return *this;
        }

        // Appends bytes with no header of their own, such as a definition built by hand.
        FitWriter& raw(const Bytes& bytes)
        {
            m_data.insert(m_data.end(), bytes.begin(), bytes.end());
            return *this;
        }

        // Builds a fresh copy on each call and leaves m_data alone, so a test can call it after
        // each message to learn where that message ends.
        Bytes file(Header header = Header::WithCrc) const
        {
            Bytes out;
            out.push_back(header == Header::Short ? 12 : 14);
            out.push_back(0x20); // protocol 2.0
            put(out, 2132, 2); // profile 21.32
            // The data size counts only the messages, not the header or the trailing CRC.
            put(out, m_data.size(), 4);
            out.insert(out.end(), { '.', 'F', 'I', 'T' });
            if (header == Header::WithCrc)
                put(out, crc16(out, 12), 2);
            else if (header == Header::ZeroCrc)
                put(out, 0, 2);
            out.insert(out.end(), m_data.begin(), m_data.end());
            // The file CRC covers the header, its CRC included, and every message.
            put(out, crc16(out, out.size()), 2);
            return out;
        }

    private:
        Bytes m_data;
    };

    // Takes a by value and appends b to that copy, so the caller's operands stay as they were.
    Bytes operator+(Bytes a, const Bytes& b)
    {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    struct ReadResult {
        // fed holds the result of the last feed call made and finished that of finish(); skipped
        // is what skippedPoints() reports.
        bool fed = false;
        bool finished = false;
        std::vector<Fix> fixes;
        QString error;
        QStringList warnings;
        std::int64_t skipped = 0;
    };

    // Feeds the bytes in chunks of `chunk`, stopping at the first refused one, then finishes.
    ReadResult readFit(
        const Bytes& bytes, std::size_t chunk = std::numeric_limits<std::size_t>::max())
    {
        ReadResult result;
        auto reader = makeFitReader([&](const Fix& fix) { result.fixes.push_back(fix); });
        result.fed = true;
        // The loop stops at the first feed that returns false, so later chunks never reach a
        // reader that has refused. With the default chunk the whole file goes in one call.
        for (std::size_t at = 0; at < bytes.size() && result.fed; at += chunk) {
            const std::size_t count = std::min(chunk, bytes.size() - at);
            result.fed = reader->feed(std::span<const unsigned char>(bytes.data() + at, count));
        }
        // An empty file still gets one feed, with an empty span, so fed reports the reader's
        // answer rather than the initial true.
        if (bytes.empty())
            result.fed = reader->feed({});
        // finish() is called even after a refused feed; the lying-file cases expect it to return
        // false then.
        result.finished = reader->finish();
        result.error = reader->errorString();
        result.warnings = reader->warnings();
        result.skipped = reader->skippedPoints();
        return result;
    }

    Fix fixAt(std::uint32_t fitTime, float latitude, float longitude, float altitude)
    {
        // Adds the FIT epoch, so fixAt(1000, ...) holds Unix time 631066600.
        return Fix { fitTime + FIT_EPOCH, latitude, longitude, altitude };
    }

    // The exact warning texts the reader gives for a file cut short, a failed file CRC and a
    // failed header CRC.
    const QString TRUNCATED = QStringLiteral("FITファイルが途中で終わっています。");
    const QString CRC_FAILED = QStringLiteral("FITファイルのCRCが一致しません。");
    const QString HEADER_CRC_FAILED = QStringLiteral("FITファイルのヘッダーのCRCが一致しません。");

    // ---------------------------------------------------------------------------------------

    TEST(FitHeaderTest, RecognisesTheHeaderByItsSizeAndSignature)
    {
        // An empty writer gives a bare header followed by its CRC, which is enough to test the
        // first 12 or 14 bytes.
        const Bytes good = FitWriter().file();
        const Bytes shortForm = FitWriter().file(Header::Short);
        struct Case {
            const char* name;
            Bytes head;
            bool fit;
        };
        // Byte 0 is the header size: 12 and above pass, even 255 with only 14 bytes present, while
        // 11 fails.
        Bytes tooSmall = good;
        tooSmall[0] = 11;
        Bytes large = good;
        large[0] = 255;
        // Bytes 8-11 hold ".FIT"; a lowercase f at byte 9 must fail, so the signature is matched
        // case-sensitively.
        Bytes lowercase = good;
        lowercase[9] = 'f';
        // Fewer than 12 bytes fail, and the text log fails because its .FIT sits at bytes 4-7, not
        // 8-11.
        const Case cases[] = {
            { "14-byte header", Bytes(good.begin(), good.begin() + 14), true },
            { "12-byte header", Bytes(shortForm.begin(), shortForm.begin() + 12), true },
            { "header size 255", Bytes(large.begin(), large.begin() + 14), true },
            { "header size 11", Bytes(tooSmall.begin(), tooSmall.begin() + 14), false },
            { "wrong signature", Bytes(lowercase.begin(), lowercase.begin() + 14), false },
            { "only 11 bytes", Bytes(good.begin(), good.begin() + 11), false },
            { "empty", Bytes(), false },
            { "a text log", Bytes({ 'T', 'Y', 'P', 'E', '.', 'F', 'I', 'T', 'x', 'x', 'x', 'x' }),
                false },
        };
        for (const Case& c : cases)
            EXPECT_EQ(isFitHeader(c.head), c.fit) << c.name;
    }

    // One record per case through the full record layout: which values make a fix, and the fix.
    struct ConversionCase {
        const char* name;
        Record record;
        // kept says whether the record yields a fix; expected is compared only when it does.
        bool kept;
        Fix expected;
    };

    void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

    class FitConversionTest : public ::testing::TestWithParam<ConversionCase> { };

    // Builds a default Record and applies a captureless lambda to it, which converts to this
    // function pointer.
    Record with(void (*change)(Record&))
    {
        Record r;
        change(r);
        return r;
    }

    // Altitude is raw / 5 - 500: 0 gives -500 and 0xFFFE gives 12606.8, while 0xFFFF means unset.
    // Times up to 0xFFFFFFFF - FIT_EPOCH still fit a 32-bit Unix time; the next one is skipped.
    const ConversionCase CONVERSION_CASES[] = {
        { "plain", Record(), true, fixAt(1000, 45.0f, -90.0f, 100.0f) },
        // Computed in double, then rounded: in float the latitude would be 38.2297897f.
        { "real semicircles", with([](Record& r) {
             r.latitude = 456099128;
             r.longitude = -1463077077;
         }),
            true, fixAt(1000, 38.2297859f, -122.633705f, 100.0f) },
        { "extreme semicircles", with([](Record& r) {
             // 0x7FFFFFFE is the largest latitude short of INVALID_S32. 2147483646 x 180 / 2^31 is
             // 179.9999998, which rounds to 180.0f, and -2^31 gives exactly -180.
             r.latitude = 0x7FFFFFFE;
             r.longitude = -0x7FFFFFFF - 1;
         }),
            true, fixAt(1000, 180.0f, -180.0f, 100.0f) },
        // 2507 / 5 - 500 in float would be 1.39999390f.
        { "altitude", with([](Record& r) { r.altitude = 2507; }), true,
            fixAt(1000, 45, -90, 1.4f) },
        { "lowest altitude", with([](Record& r) { r.altitude = 0; }), true,
            fixAt(1000, 45, -90, -500.0f) },
        { "highest altitude", with([](Record& r) { r.altitude = 0xFFFE; }), true,
            fixAt(1000, 45, -90, 12606.8f) },
        { "enhanced altitude preferred", with([](Record& r) {
             // When both are set, the enhanced altitude wins over the two-byte field: 2521 / 5 -
             // 500 = 4.2, not 100.
             r.altitude = 3000;
             r.enhancedAltitude = 2521;
         }),
            true, fixAt(1000, 45, -90, 4.2f) },
        { "enhanced altitude alone", with([](Record& r) {
             // With the two-byte altitude unset, an enhanced 0xFFFFFFFE is kept: 4294967294 / 5 -
             // 500 = 858992958.8, and the nearest float is 858992960.
             r.altitude = INVALID_U16;
             r.enhancedAltitude = 0xFFFFFFFE;
         }),
            true, fixAt(1000, 45, -90, 858992960.0f) },
        { "earliest time", with([](Record& r) { r.time = 0; }), true, fixAt(0, 45, -90, 100) },
        { "latest time", with([](Record& r) { r.time = 0xFFFFFFFFu - FIT_EPOCH; }), true,
            Fix { 0xFFFFFFFF, 45, -90, 100 } },
        { "after 2106", with([](Record& r) { r.time = 0xFFFFFFFFu - FIT_EPOCH + 1; }), false, {} },
        { "invalid time", with([](Record& r) { r.time = INVALID_U32; }), false, {} },
        { "invalid latitude", with([](Record& r) { r.latitude = INVALID_S32; }), false, {} },
        { "invalid longitude", with([](Record& r) { r.longitude = INVALID_S32; }), false, {} },
        { "no altitude", with([](Record& r) {
             // With both altitudes unset the record is skipped, not given an altitude of 0.
             r.altitude = INVALID_U16;
             r.enhancedAltitude = INVALID_U32;
         }),
            false, {} },
    };

    TEST_P(FitConversionTest, TurnsARecordIntoAFixOrSkipsIt)
    {
        const ConversionCase& c = GetParam();
        // Every case runs in both byte orders, with the definition and the data in the same order.
        for (Order order : { Order::Little, Order::Big }) {
            const Bytes file = FitWriter()
                                   .define(0, RECORD, RECORD_FIELDS, order)
                                   .data(0, content(c.record, order))
                                   .file();
            const ReadResult result = readFit(file);
            // A skipped record is neither an error nor a warning; the file still reads to its end.
            EXPECT_TRUE(result.fed && result.finished) << result.error.toStdString();
            EXPECT_TRUE(result.warnings.isEmpty());
            if (c.kept) {
                ASSERT_EQ(result.fixes.size(), 1u);
                EXPECT_EQ(result.fixes[0], c.expected);
                EXPECT_EQ(result.skipped, 0);
            } else {
                EXPECT_TRUE(result.fixes.empty());
                EXPECT_EQ(result.skipped, 1);
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P(Cases, FitConversionTest, ::testing::ValuesIn(CONVERSION_CASES));

    TEST(FitReaderTest, FieldsMissingOrOfTheWrongSizeAreSteppedOverAndNotRead)
    {
        // altitude declared 4 bytes wide, a position array of two values, a zero-size field:
        // the reader must step over each by its declared size and not take it for the field.
        const std::vector<Field> odd = { { 2, 4, 0x84 }, { 7, 0, 0x02 }, { 253, 4, 0x86 },
            { 0, 4, 0x85 }, { 1, 4, 0x85 }, { 78, 4, 0x86 } };
        // A latitude 8 bytes wide is not read as the latitude, so that record has no position and
        // is skipped.
        const std::vector<Field> arrayPosition
            = { { 253, 4, 0x86 }, { 0, 8, 0x85 }, { 1, 4, 0x85 }, { 2, 2, 0x84 } };
        // A record with no time field is skipped even though the record before it set a time; only
        // compressed headers count from the latest time.
        const std::vector<Field> noTime = { { 0, 4, 0x85 }, { 1, 4, 0x85 }, { 2, 2, 0x84 } };
        Bytes oddData, arrayData, noTimeData;
        // oddData follows odd: 2600 in the 4-byte altitude slot, nothing for the zero-size field,
        // time 1234, both positions at 45 degrees, then enhanced altitude 2505, that is 501 - 500
        // = 1 m.
        put(oddData, 2600, 4);
        put(oddData, 1234, 4);
        put(oddData, 0x20000000, 4);
        put(oddData, 0x20000000, 4);
        put(oddData, 2505, 4);
        put(arrayData, 1234, 4);
        put(arrayData, 0x20000000, 4);
        put(arrayData, 0x20000000, 4);
        put(arrayData, 0x20000000, 4);
        put(arrayData, 3000, 2);
        put(noTimeData, 0x20000000, 4);
        put(noTimeData, 0x20000000, 4);
        put(noTimeData, 3000, 2);

        const Bytes file = FitWriter()
                               .define(0, RECORD, odd)
                               .data(0, oddData)
                               .define(1, RECORD, arrayPosition)
                               .data(1, arrayData)
                               .define(2, RECORD, noTime)
                               .data(2, noTimeData)
                               .file();
        const ReadResult result = readFit(file);
        EXPECT_TRUE(result.finished);
        // The single fix shows that the 4-byte altitude was stepped over and the enhanced altitude
        // used.
        EXPECT_EQ(result.fixes, std::vector<Fix>({ fixAt(1234, 45, 45, 1.0f) }));
        EXPECT_EQ(result.skipped, 2);
    }

    TEST(FitReaderTest, CompressedTimeStampsCountOnFromTheLatestTime)
    {
        Record r;
        Bytes position; // a record without its own time stamp
        put(position, 0x20000000, 4);
        put(position, 0x20000000, 4);
        put(position, 3000, 2);
        const std::vector<Field> untimed = { { 0, 4, 0x85 }, { 1, 4, 0x85 }, { 2, 2, 0x84 } };
        Bytes event;
        put(event, 2000, 4); // 2000 = 62 x 32 + 16
        event.push_back(0);

        r.time = 1000; // 1000 = 31 x 32 + 8
        const Bytes file = FitWriter()
                               .define(1, RECORD, untimed)
                               .compressed(1, 5, position) // nothing before: counts from 0
                               .define(0, RECORD, RECORD_FIELDS)
                               .data(0, content(r))
                               .compressed(1, 10, position) // 992 + 10
                               .compressed(1, 31, position) // 992 + 31
                               .compressed(1, 3, position) // 3 < 31: rolls over to 1024 + 3
                               .compressed(1, 3, position) // 3 is not below 3: the same second
                               .define(2, EVENT, { { 253, 4, 0x86 }, { 0, 1, 0x00 } })
                               .data(2, event) // any message's time stamp counts
                               .compressed(1, 0, position) // 0 < 16: 1984 + 32 + 0
                               .compressed(1, 16, position) // 2016 + 16
                               .file();
        // Each compressed stamp also becomes the latest time, so the 3 after offset 31 counts from
        // 1023 and lands on 1027.
        const ReadResult result = readFit(file);
        EXPECT_TRUE(result.finished);
        std::vector<std::uint32_t> times;
        // Converted back to FIT seconds to compare with the arithmetic in the comments above.
        for (const Fix& fix : result.fixes)
            times.push_back(fix.time - FIT_EPOCH);
        EXPECT_EQ(
            times, std::vector<std::uint32_t>({ 5, 1000, 1002, 1023, 1027, 1027, 2016, 2032 }));
    }

    TEST(FitReaderTest, CompressedTimeStampsNeverWrapPastTheLastRepresentableTime)
    {
        Record r;
        r.time = 0xFFFFFFFE; // the largest valid FIT time, beyond 2106 as Unix time
        Bytes position;
        put(position, 0x20000000, 4);
        put(position, 0x20000000, 4);
        put(position, 3000, 2);
        const Bytes file
            = FitWriter()
                  .define(0, RECORD, RECORD_FIELDS)
                  .data(0, content(r))
                  .define(1, RECORD, { { 0, 4, 0x85 }, { 1, 4, 0x85 }, { 2, 2, 0x84 } })
                  .compressed(1, 2, position) // 2^32 + 2 s: still out of range
                  .compressed(1, 3, position)
                  .file();
        // Time 0xFFFFFFFE has 30 in its low five bits, so offsets 2 and 3 roll over past 2^32.
        // Such times must stay out of range rather than wrap to small ones, so all three records
        // are skipped.
        const ReadResult result = readFit(file);
        EXPECT_TRUE(result.fixes.empty());
        EXPECT_EQ(result.skipped, 3);
    }

    TEST(FitReaderTest, ReadsBigEndianDefinitionsBesideLittleEndianOnes)
    {
        Record r;
        r.latitude = 456099128;
        r.longitude = -1463077077;
        // 0x01020304 is 16909060, and 16909060 / 5 - 500 = 3381312, the altitude expected from
        // every definition.
        r.enhancedAltitude = 0x01020304;
        const Bytes file = FitWriter()
                               .define(0, RECORD, RECORD_FIELDS, Order::Big)
                               .data(0, content(r, Order::Big))
                               .define(1, RECORD, RECORD_FIELDS, Order::Little)
                               .data(1, content(r, Order::Little))
                               // 20 written little-endian in a big-endian definition: 0x1400
                               .define(2, RECORD << 8, RECORD_FIELDS, Order::Big)
                               .data(2, content(r, Order::Big))
                               .file();
        const ReadResult result = readFit(file);
        EXPECT_TRUE(result.finished);
        const Fix expected = fixAt(1000, 38.2297859f, -122.633705f, 3381312.0f);
        // Two fixes and no skips: the third message, with global number 0x1400 read in its own
        // order, is not a record at all.
        EXPECT_EQ(result.fixes, std::vector<Fix>({ expected, expected }));
        EXPECT_EQ(result.skipped, 0);
    }

    TEST(FitReaderTest, SkipsDeveloperFieldsByTheirDeclaredSizes)
    {
        Record first, second;
        second.time = 1001;
        second.altitude = 3005;
        // 3 + 255 + 0 = 258 filler bytes follow the 19 regular ones; the zero-size developer field
        // takes no bytes.
        const Bytes developer(3 + 255 + 0, 0x5A); // three, 255 and zero bytes of developer data
        const Bytes file = FitWriter()
                               .define(0, RECORD, RECORD_FIELDS, Order::Little, { 3, 255, 0 })
                               .data(0, content(first) + developer)
                               .data(0, content(second) + developer)
                               .file();
        const ReadResult result = readFit(file);
        EXPECT_TRUE(result.finished);
        EXPECT_TRUE(result.warnings.isEmpty());
        // The second record's 3005 gives 101 m, which shows its fields were found after the first
        // record's developer bytes.
        EXPECT_EQ(result.fixes,
            std::vector<Fix>({ fixAt(1000, 45, -90, 100.0f), fixAt(1001, 45, -90, 101.0f) }));
    }

    TEST(FitReaderTest, ReadsTheLongestPossibleMessage)
    {
        // 255 fields and 255 developer fields, all but one of 255 bytes: 129,800 bytes in one
        // message, next to the longest a definition allows.
        std::vector<Field> fields(255, Field { 250, 255, 0x0D });
        // Field 200 starts after 200 fields of 255 bytes, at byte 51000 of the message. 254 x 255
        // + 4 regular bytes plus 255 x 255 developer bytes make 129799, the size of huge.
        fields[200] = { 253, 4, 0x86 }; // a time stamp in the middle, after 200 x 255 bytes
        Bytes huge(2 * 255 * 255 - 251, 0xEE);
        Bytes time;
        put(time, 3000, 4);
        std::copy(time.begin(), time.end(), huge.begin() + 200 * 255);
        Bytes position;
        put(position, 0x20000000, 4);
        put(position, 0x20000000, 4);
        put(position, 3000, 2);
        // Time 3000 = 93 x 32 + 24; offset 1 is below 24, so the compressed record rolls over to
        // 2976 + 32 + 1 = 3009.
        const Bytes file
            = FitWriter()
                  .define(3, EVENT, fields, Order::Little, std::vector<unsigned>(255, 255))
                  .data(3, huge)
                  .define(0, RECORD, { { 0, 4, 0x85 }, { 1, 4, 0x85 }, { 2, 2, 0x84 } })
                  .compressed(0, 1, position)
                  .file();
        // Whole, in 4096-byte chunks and byte by byte: the reader must hold a message longer than
        // any chunk.
        for (std::size_t chunk : { file.size(), std::size_t { 4096 }, std::size_t { 1 } }) {
            const ReadResult result = readFit(file, chunk);
            EXPECT_TRUE(result.finished && result.warnings.isEmpty()) << chunk;
            EXPECT_EQ(result.fixes, std::vector<Fix>({ fixAt(3009, 45, 45, 100) })) << chunk;
        }
    }

    TEST(FitReaderTest, ReadsChainedFilesEachWithItsOwnDefinitionsAndTime)
    {
        Record a;
        a.time = 5000;
        Bytes position;
        put(position, 0x20000000, 4);
        put(position, 0x20000000, 4);
        put(position, 3000, 2);
        const std::vector<Field> untimed = { { 0, 4, 0x85 }, { 1, 4, 0x85 }, { 2, 2, 0x84 } };
        const Bytes first = FitWriter()
                                .define(0, RECORD, RECORD_FIELDS)
                                .data(0, content(a))
                                .define(1, RECORD, untimed)
                                .compressed(1, 9, position) // 4992 + 9 = 5001
                                .file();
        // The time starts from 0 again in each file, definitions are forgotten.
        const Bytes second
            = FitWriter().define(1, RECORD, untimed).compressed(1, 7, position).file(Header::Short);
        // A file with only a global message 0 and no records; chained after the others, it adds no
        // fix and no warning.
        const Bytes settings = FitWriter().define(0, 0, { { 0, 1, 0x00 } }).data(0, { 4 }).file();

        // The second file's compressed record counts from 0 and gives 7, so time does not carry
        // over from the first file.
        const ReadResult result = readFit(first + second + settings);
        EXPECT_TRUE(result.fed && result.finished) << result.error.toStdString();
        EXPECT_TRUE(result.warnings.isEmpty());
        EXPECT_EQ(result.fixes,
            std::vector<Fix>(
                { fixAt(5000, 45, -90, 100), fixAt(5001, 45, 45, 100), fixAt(7, 45, 45, 100) }));

        // A file whose only message is compressed data for local 1 with no definition of its own;
        // local 1 from the first file no longer counts.
        const Bytes stale = FitWriter().compressed(1, 7, position).file();
        const ReadResult refused = readFit(first + stale);
        EXPECT_FALSE(refused.fed);
        EXPECT_FALSE(refused.finished);
        EXPECT_EQ(refused.fixes.size(), 2u);
        // The error gives the 1-based position of the refused message's header byte, the first
        // byte after the second file's 14-byte header.
        EXPECT_EQ(refused.error,
            QStringLiteral(
                "FITファイルの読み込みに失敗しました（%1バイト目）：ローカルメッセージ番号1の"
                "データが定義より前にあります。")
                .arg(first.size() + 14 + 1));
    }

    TEST(FitReaderTest, BytesAfterTheLastFileAreLeftWithAWarning)
    {
        const Bytes file
            = FitWriter().define(0, RECORD, RECORD_FIELDS).data(0, content(Record())).file();
        // Eight zero bytes, then a 12-byte lookalike with header size 14 but no .FIT signature.
        // Either way the bytes are left unread, and the warning names the first of them, 1-based.
        for (const Bytes& tail :
            { Bytes(8, 0), Bytes({ 14, 0, 0, 0, 0, 0, 0, 0, 'J', 'U', 'N', 'K' }) }) {
            const ReadResult result = readFit(file + tail);
            EXPECT_TRUE(result.fed && result.finished);
            EXPECT_EQ(result.fixes.size(), 1u);
            EXPECT_EQ(result.warnings,
                QStringList(
                    QStringLiteral("FITファイルの後に続く%"
                                   "1バイト目からはFITファイルではないため読み飛ばしました。")
                        .arg(file.size() + 1)));
        }
    }

    // A file of three records, cut after every byte: the fixes of the records wholly before
    // the cut, and a warning.
    TEST(FitReaderTest, AFileThatEndsEarlyKeepsTheRecordsBeforeTheCut)
    {
        FitWriter writer;
        // One developer field of 2 bytes, so each data message is 1 + 19 + 2 = 22 bytes.
        writer.define(0, RECORD, RECORD_FIELDS, Order::Little, { 2 });
        std::vector<std::size_t> recordEnds;
        std::vector<Fix> all;
        for (std::uint32_t i = 0; i < 3; ++i) {
            Record r;
            r.time = 1000 + i;
            writer.data(0, content(r) + Bytes({ 1, 2 }));
            // file() minus its 2-byte CRC: the offset where this record's message ends.
            recordEnds.push_back(writer.file().size() - 2);
            all.push_back(fixAt(1000 + i, 45, -90, 100));
        }
        const Bytes file = writer.file();
        for (std::size_t cut = 0; cut < file.size(); ++cut) {
            const Bytes head(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
            // A record counts only when its last byte lies before the cut. Cut 0 is an empty file
            // and still gives the warning, with no fixes.
            const auto complete = static_cast<std::size_t>(std::count_if(
                recordEnds.begin(), recordEnds.end(), [&](std::size_t end) { return end <= cut; }));
            // cut + 1 exceeds the head's size, so the first pass feeds it whole and the second
            // feeds it byte by byte.
            for (std::size_t chunk : { cut + 1, std::size_t { 1 } }) {
                const ReadResult result = readFit(head, chunk);
                // A cut file is not an error: the reader finishes and warns.
                ASSERT_TRUE(result.fed && result.finished)
                    << cut << ": " << result.error.toStdString();
                EXPECT_EQ(result.fixes,
                    std::vector<Fix>(
                        all.begin(), all.begin() + static_cast<std::ptrdiff_t>(complete)))
                    << cut;
                EXPECT_EQ(result.warnings, QStringList(TRUNCATED)) << cut;
            }
        }
    }

    struct CrcCase {
        const char* name;
        std::ptrdiff_t flipped; // the byte XORed with 0x01; negative counts from the end
        QStringList warnings;
    };

    TEST(FitReaderTest, ACrcThatFailsKeepsTheFixesWithAWarning)
    {
        Record r;
        const Bytes file = FitWriter()
                               .define(0, RECORD, RECORD_FIELDS)
                               .data(0, content(r))
                               .data(0, content(r))
                               .file();
        // The last byte before the 2-byte CRC, which is the second record's heart rate.
        const std::ptrdiff_t heartRate = static_cast<std::ptrdiff_t>(file.size()) - 3;
        // -1000 marks the intact case, since the flips below skip any index at or under it. Bytes
        // 2 and 12 lie in the header, which the file CRC covers too, so both CRCs fail. A data
        // byte or the stored file CRC fails only the file CRC, and the fixes survive every time.
        const CrcCase cases[] = {
            { "intact", -1000, {} },
            { "a heart rate", heartRate, { CRC_FAILED } },
            { "the stored CRC", -1, { CRC_FAILED } },
            { "the profile version", 2, { HEADER_CRC_FAILED, CRC_FAILED } },
            { "the header's CRC", 12, { HEADER_CRC_FAILED, CRC_FAILED } },
        };
        for (const CrcCase& c : cases) {
            Bytes broken = file;
            if (c.flipped >= 0)
                broken[static_cast<std::size_t>(c.flipped)] ^= 1;
            else if (c.flipped > -1000)
                broken[broken.size() - static_cast<std::size_t>(-c.flipped)] ^= 1;
            const ReadResult result = readFit(broken);
            EXPECT_TRUE(result.fed && result.finished) << c.name;
            EXPECT_EQ(result.fixes.size(), 2u) << c.name;
            EXPECT_EQ(result.warnings, c.warnings) << c.name;
        }

        // A header CRC of 0 was not computed; a 12-byte header has none.
        for (Header header : { Header::ZeroCrc, Header::Short }) {
            // A header CRC of 0, or a 12-byte header, means no header check; the file CRC still
            // matches, so there is no warning.
            const ReadResult result = readFit(
                FitWriter().define(0, RECORD, RECORD_FIELDS).data(0, content(r)).file(header));
            EXPECT_TRUE(result.finished && result.warnings.isEmpty());
            EXPECT_EQ(result.fixes.size(), 1u);
        }
    }

    // Files whose headers or definitions lie: an error that says where, the fixes before it.
    struct LyingCase {
        const char* name;
        Bytes file;
        // The number of fixes that must come out before the error.
        std::size_t fixes;
        QString error;
    };

    void PrintTo(const LyingCase& c, std::ostream* os) { *os << c.name; }

    // Builds the reader's error text from a 1-based byte position and a reason.
    QString failure(std::size_t byte, const char* reason)
    {
        return QStringLiteral("FITファイルの読み込みに失敗しました（%1バイト目）：%2")
            .arg(byte)
            .arg(QString::fromUtf8(reason));
    }

    // A record message of local type 0, already defined, then the lie.
    FitWriter oneRecord()
    {
        FitWriter writer;
        writer.define(0, RECORD, RECORD_FIELDS).data(0, content(Record()));
        return writer;
    }

    // A 14-byte header, a 24-byte definition (6 + 3 x 6), then a 1-byte header and 19 bytes of
    // data make 58 bytes, so ONE_RECORD_END + 1 is the 1-based position of whatever follows.
    const std::size_t ONE_RECORD_END = 14 + 6 + 3 * RECORD_FIELDS.size() + 1 + 19;

    // Overwrites bytes 4-7, the declared data size, and leaves everything else as written.
    Bytes withDataSize(Bytes file, std::uint32_t size)
    {
        Bytes sizeBytes;
        put(sizeBytes, size, 4);
        std::copy(sizeBytes.begin(), sizeBytes.end(), file.begin() + 4);
        return file;
    }

    std::vector<LyingCase> lyingCases()
    {
        Bytes smallHeader = FitWriter().file();
        // A header size of 11, below the 12 that isFitHeader requires.
        smallHeader[0] = 11;
        Bytes notFit = FitWriter().file();
        // Byte 11 is the T of .FIT.
        notFit[11] = 'X';
        // A second definition of local 0, 6 + 255 x 3 = 771 bytes, makes each data message 1 + 255
        // x 255 = 65026 bytes long, but only 1 + 100 bytes follow.
        Bytes wideDefinition; // the record defined as 255 fields of 255 bytes, and data too short
        wideDefinition = oneRecord()
                             .define(0, RECORD, std::vector<Field>(255, Field { 0, 255, 0x85 }))
                             .data(0, Bytes(100, 0))
                             .file();
        // The declared size ends right after those 100 bytes, so the message is refused at its
        // header byte, ONE_RECORD_END + 6 + 765 + 1.
        const Bytes tooLongMessage = withDataSize(
            wideDefinition, static_cast<std::uint32_t>(ONE_RECORD_END - 14 + 6 + 765 + 101));
        Bytes cutDefinition = oneRecord().define(1, RECORD, RECORD_FIELDS).file();
        // Only 10 of the second definition's 24 bytes lie inside the declared data, so the
        // definition itself crosses the end.
        cutDefinition
            = withDataSize(cutDefinition, static_cast<std::uint32_t>(ONE_RECORD_END - 14 + 10));
        // Header faults are reported at byte 1, and faults in the message after the first record
        // at ONE_RECORD_END + 1. compressed(2, 0, {}) writes 0xC0, local 2, and the raw definition
        // declares architecture 2.
        return {
            { "header size below 12", smallHeader, 0,
                failure(1, "ヘッダーの長さが11バイトしかありません。") },
            { "no .FIT", notFit, 0, failure(1, "FITファイルのヘッダーがありません。") },
            { "undefined local type", oneRecord().data(5, content(Record())).file(), 1,
                failure(ONE_RECORD_END + 1,
                    "ローカルメッセージ番号5のデータが定義より前にあります。") },
            { "undefined compressed local type", oneRecord().compressed(2, 0, {}).file(), 1,
                failure(ONE_RECORD_END + 1,
                    "ローカルメッセージ番号2のデータが定義より前にあります。") },
            { "architecture 2", oneRecord().raw({ 0x41, 0, 2, 20, 0, 1, 253, 4, 0x86 }).file(), 1,
                failure(
                    ONE_RECORD_END + 1, "定義メッセージのバイト順（2）が0でも1でもありません。") },
            { "a message past the end of the data", tooLongMessage, 1,
                failure(ONE_RECORD_END + 6 + 765 + 1,
                    "65026バイトのメッセージがデータの終わりを越えています。") },
            { "a definition past the end of the data", cutDefinition, 1,
                failure(
                    ONE_RECORD_END + 1, "24バイトのメッセージがデータの終わりを越えています。") },
        };
    }

    class FitLyingFileTest : public ::testing::TestWithParam<LyingCase> { };

    TEST_P(FitLyingFileTest, StopsWithTheOffsetAndKeepsWhatCameBefore)
    {
        const LyingCase& c = GetParam();
        // Whole, in 7-byte chunks and byte by byte: the error and its position must not depend on
        // how the bytes arrive.
        for (std::size_t chunk : { c.file.size(), std::size_t { 7 }, std::size_t { 1 } }) {
            const ReadResult result = readFit(c.file, chunk);
            EXPECT_FALSE(result.fed) << chunk;
            EXPECT_FALSE(result.finished) << chunk;
            EXPECT_EQ(result.fixes.size(), c.fixes) << chunk;
            EXPECT_EQ(result.error, c.error) << chunk;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Cases, FitLyingFileTest, ::testing::ValuesIn(lyingCases()));

    TEST(FitReaderTest, ChunksOfAnySizeGiveTheSameResult)
    {
        Bytes position;
        put(position, 0x12345678, 4);
        put(position, 0x07654321, 4);
        put(position, 2600, 2);
        FitWriter writer;
        // Local 0 uses big-endian order with developer fields of 3 and 1 bytes, hence the four 9s;
        // local 1 is an untimed position for compressed headers.
        writer.define(0, RECORD, RECORD_FIELDS, Order::Big, { 3, 1 })
            .define(1, RECORD, { { 0, 4, 0x85 }, { 1, 4, 0x85 }, { 2, 2, 0x84 } });
        for (std::uint32_t i = 0; i < 40; ++i) {
            Record r;
            r.time = 7000 + 40 * i;
            r.latitude += static_cast<std::int32_t>(i * 1000);
            // Each i with i % 7 == 3 (3, 10, 17, 24, 31 and 38) leaves both altitudes unset,
            // giving six skipped records.
            r.altitude = i % 7 == 3 ? INVALID_U16 : static_cast<std::uint16_t>(2500 + i);
            writer.data(0, content(r, Order::Big) + Bytes({ 9, 9, 9, 9 }));
            // The offsets (i x 11) % 32 vary. With i 0 the offset 0 is below 24, the low bits of
            // 7000, and rolls over; with i 1 the offset 11 is not below 0, the low bits of 7040,
            // and does not.
            writer.compressed(1, (i * 11) % 32, position);
        }
        // A chained short-header file whose single record has no fields adds one more skipped
        // record. Cutting the last byte leaves its CRC incomplete, so the reader warns of
        // truncation.
        Bytes file
            = writer.file() + FitWriter().define(1, RECORD, {}).data(1, {}).file(Header::Short);
        file.resize(file.size() - 1); // ends early, inside the second file's CRC

        const ReadResult whole = readFit(file);
        ASSERT_TRUE(whole.finished);
        // 34 timed records plus 40 compressed ones.
        EXPECT_EQ(whole.fixes.size(), 74u);
        EXPECT_EQ(whole.skipped, 6 + 1);
        EXPECT_EQ(whole.warnings, QStringList(TRUNCATED));
        // Every chunk size from 1 to 64 must give exactly the fixes, skips and warnings of the
        // single feed.
        for (std::size_t chunk = 1; chunk <= 64; ++chunk) {
            const ReadResult result = readFit(file, chunk);
            EXPECT_TRUE(result.finished) << chunk;
            EXPECT_EQ(result.fixes, whole.fixes) << chunk;
            EXPECT_EQ(result.skipped, whole.skipped) << chunk;
            EXPECT_EQ(result.warnings, whole.warnings) << chunk;
        }
    }

    // ---------------------------------------------------------------------------------------
    // Files written by real devices, beside the repository.

    QString samplesFolder() { return QStringLiteral(RIDGEL_SOURCE_DIR "/../shared/samples"); }

    // Returns an empty vector when the file cannot be opened; the tests assert that it is not
    // empty.
    Bytes readSample(const QString& name)
    {
        QFile file(samplesFolder() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return Bytes(bytes.begin(), bytes.end());
    }

    // The maker's tool's dump: local times (UTC-7), semicircles, altitudes as doubles.
    std::vector<Fix> recordsFromCsv(const QString& name)
    {
        QFile file(samplesFolder() + QLatin1Char('/') + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
        std::vector<Fix> fixes;
        // The first line names the columns and is dropped.
        file.readLine(); // column names
        static const char* const months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
            "Aug", "Sep", "Oct", "Nov", "Dec" };
        while (!file.atEnd()) {
            const QList<QByteArray> cells = file.readLine().trimmed().split(',');
            // Shorter lines are skipped before any parsing.
            if (cells.size() < 8)
                continue;
            char month[4] = {};
            int day = 0, hour = 0, minute = 0, second = 0, year = 0;
            // Cell 0 reads as a skipped weekday, a month name, the day, the time, PDT and the
            // year; exactly six values must be found.
            EXPECT_EQ(std::sscanf(cells[0].constData(), "%*s %3s %d %d:%d:%d PDT %d", month, &day,
                          &hour, &minute, &second, &year),
                6);
            // The index of the month name plus one, so Jan gives 1.
            const int monthNumber
                = static_cast<int>(std::find_if(std::begin(months), std::end(months),
                                       [&](const char* m) { return std::string(m) == month; })
                      - std::begin(months))
                + 1;
            // Times are fixed at UTC-7, the PDT of the dump, and turned into Unix seconds.
            const QDateTime local(
                QDate(year, monthNumber, day), QTime(hour, minute, second), QTimeZone(-7 * 3600));
            // Rows lacking latitude, longitude or altitude give no fix, though their date is
            // parsed first all the same.
            if (cells[5].isEmpty() || cells[6].isEmpty() || cells[7].isEmpty())
                continue;
            Fix fix;
            fix.time = static_cast<std::uint32_t>(local.toSecsSinceEpoch());
            // Converts semicircles to degrees in double and then to float, the same rounding the
            // conversion cases expect of the reader.
            fix.latitude = static_cast<float>(cells[5].toInt() * 180.0 / 2147483648.0);
            fix.longitude = static_cast<float>(cells[6].toInt() * 180.0 / 2147483648.0);
            // The dump prints raw / 5 - 500 as the shortest text of that double.
            fix.altitude = static_cast<float>(cells[7].toDouble());
            fixes.push_back(fix);
        }
        return fixes;
    }

    struct SampleCase {
        const char* fit;
        const char* csv;
    };

    class FitSampleTest : public ::testing::TestWithParam<SampleCase> { };

    void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.fit; }

    TEST_P(FitSampleTest, GivesTheRecordsTheMakersToolDecoded)
    {
        // These tests are skipped, not failed, when the samples folder is absent.
        if (!QDir(samplesFolder()).exists())
            GTEST_SKIP() << "no sample files in " << samplesFolder().toStdString();
        const Bytes file = readSample(QLatin1String(GetParam().fit));
        ASSERT_FALSE(file.empty());
        const std::vector<Fix> expected = recordsFromCsv(QLatin1String(GetParam().csv));
        ASSERT_FALSE(expected.empty());
        // Fed whole and byte by byte, the fixes must equal the dump exactly, with no warning.
        for (std::size_t chunk : { file.size(), std::size_t { 1 } }) {
            const ReadResult result = readFit(file, chunk);
            EXPECT_TRUE(result.fed && result.finished) << result.error.toStdString();
            EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(u' ').toStdString();
            EXPECT_EQ(result.fixes, expected);
        }
    }

    INSTANTIATE_TEST_SUITE_P(Devices, FitSampleTest,
        ::testing::Values(SampleCase { "garmin-fenix-5-run.fit", "garmin-fenix-5-run-records.csv" },
            SampleCase { "garmin-edge-820-bike.fit", "garmin-edge-820-bike-records.csv" }));

    TEST(FitSampleFilesTest, ChainedAndShortHeaderFilesReadWithoutComplaint)
    {
        if (!QDir(samplesFolder()).exists())
            GTEST_SKIP() << "no sample files in " << samplesFolder().toStdString();
        // Counts, first and last fixes as a separate decoder printed them (degrees to 6 places,
        // altitudes to 0.1 m).
        struct Case {
            const char* name;
            std::size_t fixes;
            Fix first;
            Fix last;
        };
        const Case cases[] = {
            { "Activity.fit", 14, { 1334006546, 41.513926f, -73.148591f, 278.2f },
                { 1334006559, 41.513924f, -73.148639f, 278.2f } },
            { "activity-settings.fit", 14, { 1334006546, 41.513926f, -73.148591f, 278.2f },
                { 1334006559, 41.513924f, -73.148639f, 278.2f } },
            { "activity-small-fenix2-run.fit", 2809, { 1439649908, 58.959183f, 5.728839f, 55.0f },
                { 1439652741, 58.958815f, 5.729834f, 58.6f } },
        };
        // The tolerances match the decoder's printed precision, six decimals of a degree and a
        // tenth of a metre, while times must be equal.
        const auto near = [](const Fix& a, const Fix& b) {
            return a.time == b.time && std::abs(a.latitude - b.latitude) < 1e-5f
                && std::abs(a.longitude - b.longitude) < 1e-5f
                && std::abs(a.altitude - b.altitude) < 0.01f;
        };
        for (const Case& c : cases) {
            const Bytes file = readSample(QLatin1String(c.name));
            ASSERT_FALSE(file.empty()) << c.name;
            // Read in 4096-byte chunks; each file must read with no error and no warning.
            const ReadResult result = readFit(file, 4096);
            EXPECT_TRUE(result.fed && result.finished)
                << c.name << ": " << result.error.toStdString();
            EXPECT_TRUE(result.warnings.isEmpty())
                << c.name << ": " << result.warnings.join(u' ').toStdString();
            ASSERT_EQ(result.fixes.size(), c.fixes) << c.name;
            EXPECT_PRED2(near, result.fixes.front(), c.first) << c.name;
            EXPECT_PRED2(near, result.fixes.back(), c.last) << c.name;
        }
    }

} // namespace
} // namespace ridgel
