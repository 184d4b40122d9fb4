// The FIT reader: headers, messages and CRCs of one or more chained FIT files, read as they
// stream in.
//
// A FIT stream is one or more files, each laid out as
//   header  12 bytes or more: header size, protocol, profile version, data size (u32 LE),
//           ".FIT", and from 14 bytes on a CRC of the first 12 bytes (0 when not written)
//   data    `data size` bytes of messages, each opened by a header byte:
//             bit 7 set   a data message with a compressed time stamp: local type in bits
//                         5-6, the low 5 bits of the time in bits 0-4
//             bit 6 set   a definition: reserved, architecture (0 little-, 1 big-endian),
//                         global number, N x {number, size, base type}, and with bit 5 set
//                         M x {number, size, developer index}
//             otherwise   a data message of local type bits 0-3: its fields in the order and
//                         sizes of the type's latest definition, then its developer fields
//   CRC     CRC-16/ARC of header and data, little-endian; run over header, data and the
//           stored CRC, the CRC comes out 0
//
// Positions come in semicircles (2^31 of them make 180 degrees), altitudes as metres plus
// 500 times 5, times as seconds since 1989-12-31 00:00:00 UTC.
#include "track/FitReader.h"

#include "track/Endian.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace ridgel {
namespace {

    // File header.
    constexpr std::size_t HEADER_SIZE_OFFSET = 0;
    constexpr std::size_t DATA_SIZE_OFFSET = 4;
    constexpr std::size_t SIGNATURE_OFFSET = 8;
    constexpr std::size_t HEADER_CRC_OFFSET = 12;
    constexpr std::size_t SHORT_HEADER_SIZE = 12; // the smallest header: no header CRC
    constexpr std::size_t HEADER_SIZE_WITH_CRC = 14;
    constexpr std::array<unsigned char, 4> SIGNATURE { '.', 'F', 'I', 'T' };
    constexpr std::size_t FILE_CRC_SIZE = 2;

    // Message header byte.
    constexpr unsigned COMPRESSED_TIMESTAMP_BIT = 0x80;
    constexpr unsigned DEFINITION_BIT = 0x40;
    constexpr unsigned DEVELOPER_FIELDS_BIT = 0x20;
    constexpr unsigned LOCAL_TYPE_MASK = 0x0F;
    constexpr unsigned COMPRESSED_LOCAL_TYPE_SHIFT = 5;
    constexpr unsigned COMPRESSED_LOCAL_TYPE_MASK = 0x03;
    constexpr unsigned TIME_OFFSET_MASK = 0x1F;
    constexpr std::size_t LOCAL_TYPES = 16;

    // Definition message, counted from its header byte.
    constexpr std::size_t ARCHITECTURE_OFFSET = 2;
    constexpr std::size_t GLOBAL_NUMBER_OFFSET = 3;
    constexpr std::size_t FIELD_COUNT_OFFSET = 5;
    constexpr std::size_t FIRST_FIELD_OFFSET = 6;
    constexpr std::size_t FIELD_ENTRY_SIZE = 3; // number, size, base type (or developer index)
    constexpr std::size_t FIELD_NUMBER_OFFSET = 0;
    constexpr std::size_t FIELD_SIZE_OFFSET = 1;
    constexpr unsigned LITTLE_ENDIAN_ARCHITECTURE = 0;
    constexpr unsigned BIG_ENDIAN_ARCHITECTURE = 1;

    // The record message and the fields a fix is made of.
    constexpr std::uint16_t RECORD_MESSAGE = 20;
    constexpr unsigned TIMESTAMP_FIELD = 253; // uint32, any message
    constexpr unsigned LATITUDE_FIELD = 0; // sint32 semicircles
    constexpr unsigned LONGITUDE_FIELD = 1; // sint32 semicircles
    constexpr unsigned ALTITUDE_FIELD = 2; // uint16, scale 5, offset 500
    constexpr unsigned ENHANCED_ALTITUDE_FIELD = 78; // uint32, scale 5, offset 500
    constexpr std::size_t TIMESTAMP_SIZE = 4;
    constexpr std::size_t POSITION_SIZE = 4;
    constexpr std::size_t ALTITUDE_SIZE = 2;
    constexpr std::size_t ENHANCED_ALTITUDE_SIZE = 4;

    constexpr std::uint32_t INVALID_UINT32 = 0xFFFFFFFF;
    constexpr std::uint16_t INVALID_UINT16 = 0xFFFF;
    constexpr std::int32_t INVALID_SINT32 = 0x7FFFFFFF;

    constexpr std::uint64_t FIT_EPOCH_UNIX_SECONDS = 631065600; // 1989-12-31 00:00:00 UTC
    constexpr std::uint64_t LAST_FIX_TIME = 0xFFFFFFFF; // 2106-02-07 06:28:15 UTC

    constexpr std::array<std::uint16_t, 256> makeCrcTable()
    {
        // CRC-16/ARC: reflected polynomial 0x8005, initial value 0, one table step per byte.
        std::array<std::uint16_t, 256> table {};
        for (unsigned byte = 0; byte < table.size(); ++byte) {
            unsigned crc = byte;
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
            table[byte] = static_cast<std::uint16_t>(crc);
        }
        return table;
    }

    constexpr std::array<std::uint16_t, 256> CRC_TABLE = makeCrcTable();

    std::uint16_t updateCrc(std::uint16_t crc, const unsigned char* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            crc = static_cast<std::uint16_t>((crc >> 8) ^ CRC_TABLE[(crc ^ bytes[i]) & 0xFF]);
        return crc;
    }

    enum class ByteOrder : std::uint8_t { Little, Big };

    // Every multi-byte field goes through these two, in the byte order of its definition.
    std::uint16_t readU16(const unsigned char* p, ByteOrder order)
    {
        return order == ByteOrder::Little ? readU16LE(p)
                                          : static_cast<std::uint16_t>((p[0] << 8) | p[1]);
    }

    std::uint32_t readU32(const unsigned char* p, ByteOrder order)
    {
        if (order == ByteOrder::Little)
            return readU32LE(p);
        return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16)
            | (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
    }

    constexpr std::int32_t NO_FIELD = -1;

    // What the reader keeps of a definition: the data message's length, and where the fields it
    // uses begin, counted from the byte after the header byte. A field whose size is not its
    // type's size is not read (NO_FIELD), only stepped over.
    struct Definition {
        bool defined = false;
        bool record = false;
        ByteOrder order = ByteOrder::Little;
        std::uint32_t contentSize = 0; // bytes after the header byte, developer fields included
        std::int32_t timestamp = NO_FIELD;
        std::int32_t latitude = NO_FIELD;
        std::int32_t longitude = NO_FIELD;
        std::int32_t altitude = NO_FIELD;
        std::int32_t enhancedAltitude = NO_FIELD;
    };

    QString truncatedWarning() { return QStringLiteral("FITファイルが途中で終わっています。"); }

    class FitReader final : public FixReader {
    public:
        explicit FitReader(FixSink sink)
            : m_sink(std::move(sink))
        {
        }

        bool feed(std::span<const unsigned char> bytes) override;
        bool finish() override;
        QString errorString() const override { return m_error; }
        QStringList warnings() const override { return m_warnings; }
        std::int64_t skippedPoints() const override { return m_skipped; }

    private:
        enum class Stage { Header, Messages, Crc, Ignoring, Failed };

        // Each reads from p and returns where it stopped: at end, or where the stage changed.
        const unsigned char* readHeader(const unsigned char* p, const unsigned char* end);
        const unsigned char* readMessages(const unsigned char* p, const unsigned char* end);
        const unsigned char* readCrc(const unsigned char* p, const unsigned char* end);

        // Moves up to count bytes into m_pending, through the CRC.
        const unsigned char* take(
            const unsigned char* p, const unsigned char* end, std::size_t count);
        void rejectHeader(const QString& reason);
        void startFile();
        // The message's full length once `have` bytes tell it, else more than `have`: the bytes
        // needed to learn more.
        std::size_t messageLength(const unsigned char* message, std::size_t have) const;
        // False after an error; start = the message's offset in the stream.
        bool readMessage(const unsigned char* message, std::uint64_t start);
        bool readDefinition(const unsigned char* message, std::uint64_t start);
        void readData(const unsigned char* message, const Definition& definition);
        void fail(std::uint64_t offset, const QString& reason);
        void warn(const QString& warning);

        FixSink m_sink;
        Stage m_stage = Stage::Header;
        std::uint64_t m_offset = 0; // bytes consumed so far, those in m_pending included
        std::uint64_t m_fileStart = 0; // offset of the current file's header
        std::uint64_t m_dataEnd = 0; // offset just past the current file's data
        std::uint16_t m_crc = 0; // of the current file up to m_offset
        std::int64_t m_files = 0; // files read to their CRC
        // The latest time of any message, as FIT seconds; compressed time stamps count on from
        // it. 64 bits, so that a count run past 2^32 stays out of range instead of wrapping.
        std::uint64_t m_lastTime = 0;
        std::array<Definition, LOCAL_TYPES> m_definitions {};
        // The header or message in progress when a chunk ends inside it. The longest is a data
        // message of 255 fields and 255 developer fields of 255 bytes: 130,051 bytes.
        std::vector<unsigned char> m_pending;
        std::int64_t m_skipped = 0;
        QString m_error;
        QStringList m_warnings;
    };

    bool FitReader::feed(std::span<const unsigned char> bytes)
    {
        const unsigned char* p = bytes.data();
        const unsigned char* const end = p + bytes.size();
        while (p != end) {
            switch (m_stage) {
            case Stage::Header:
                p = readHeader(p, end);
                break;
            case Stage::Messages:
                p = readMessages(p, end);
                break;
            case Stage::Crc:
                p = readCrc(p, end);
                break;
            case Stage::Ignoring:
                return true;
            case Stage::Failed:
                return false;
            }
        }
        return m_stage != Stage::Failed;
    }

    bool FitReader::finish()
    {
        switch (m_stage) {
        case Stage::Failed:
            return false;
        case Stage::Ignoring:
            return true;
        case Stage::Header:
            if (m_files > 0 && m_pending.empty())
                return true;
            break;
        case Stage::Messages:
        case Stage::Crc:
            break;
        }
        warn(truncatedWarning());
        m_pending = {};
        m_stage = Stage::Ignoring;
        return true;
    }

    const unsigned char* FitReader::take(
        const unsigned char* p, const unsigned char* end, std::size_t count)
    {
        count = std::min(count, static_cast<std::size_t>(end - p));
        m_pending.insert(m_pending.end(), p, p + count);
        m_crc = updateCrc(m_crc, p, count);
        m_offset += count;
        return p + count;
    }

    const unsigned char* FitReader::readHeader(const unsigned char* p, const unsigned char* end)
    {
        if (m_pending.empty()) {
            m_fileStart = m_offset;
            m_crc = 0;
        }
        const std::size_t have = m_pending.size();
        // The first 12 bytes tell whether this is a header at all and how long it is.
        const std::size_t need
            = have < SHORT_HEADER_SIZE ? SHORT_HEADER_SIZE : m_pending[HEADER_SIZE_OFFSET];
        p = take(p, end, need - have);
        const std::size_t headerSize = m_pending[HEADER_SIZE_OFFSET];
        if (headerSize < SHORT_HEADER_SIZE) {
            rejectHeader(
                QStringLiteral("ヘッダーの長さが%1バイトしかありません。").arg(headerSize));
            return end;
        }
        if (m_pending.size() < SHORT_HEADER_SIZE)
            return p;
        if (!isFitHeader(m_pending)) {
            rejectHeader(QStringLiteral("FITファイルのヘッダーがありません。"));
            return end;
        }
        if (m_pending.size() == headerSize)
            startFile();
        return p;
    }

    void FitReader::rejectHeader(const QString& reason)
    {
        if (m_files == 0) {
            fail(m_fileStart, reason);
            return;
        }
        // Devices have been seen to write bytes after the last file; what decoded stays.
        warn(QStringLiteral(
            "FITファイルの後に続く%1バイト目からはFITファイルではないため読み飛ばしました。")
                 .arg(m_fileStart + 1));
        m_pending = {};
        m_stage = Stage::Ignoring;
    }

    void FitReader::startFile()
    {
        if (m_pending.size() >= HEADER_SIZE_WITH_CRC) {
            const std::uint16_t stored = readU16LE(&m_pending[HEADER_CRC_OFFSET]);
            // 0 = the writer did not compute it.
            if (stored != 0 && stored != updateCrc(0, m_pending.data(), HEADER_CRC_OFFSET))
                warn(QStringLiteral("FITファイルのヘッダーのCRCが一致しません。"));
        }
        m_dataEnd = m_offset + readU32LE(&m_pending[DATA_SIZE_OFFSET]);
        m_definitions = {};
        m_lastTime = 0;
        m_pending.clear();
        m_stage = Stage::Messages;
    }

    const unsigned char* FitReader::readMessages(const unsigned char* p, const unsigned char* end)
    {
        if (m_offset == m_dataEnd) {
            m_stage = Stage::Crc;
            return p;
        }
        if (m_pending.empty()) {
            // Whole messages straight from the caller's bytes, up to the end of the data.
            const unsigned char* const stop = p
                + std::min<std::uint64_t>(
                    static_cast<std::uint64_t>(end - p), m_dataEnd - m_offset);
            while (p != stop) {
                const auto available = static_cast<std::size_t>(stop - p);
                const std::size_t length = messageLength(p, available);
                if (length > available)
                    break;
                const std::uint64_t start = m_offset;
                m_crc = updateCrc(m_crc, p, length);
                m_offset += length;
                if (!readMessage(p, start))
                    return end;
                p += length;
            }
            if (p == stop)
                return p;
        }
        // A message cut by the end of the chunk (or of the data): gathered in m_pending.
        for (;;) {
            const std::size_t have = m_pending.size();
            const std::size_t length = messageLength(m_pending.data(), have);
            const std::uint64_t start = m_offset - have;
            if (length == have) {
                const bool read = readMessage(m_pending.data(), start);
                m_pending.clear();
                return read ? p : end;
            }
            if (length - have > m_dataEnd - m_offset) {
                fail(start,
                    QStringLiteral("%1バイトのメッセージがデータの終わりを越えています。")
                        .arg(length));
                return end;
            }
            if (p == end)
                return p;
            p = take(p, end, length - have);
        }
    }

    const unsigned char* FitReader::readCrc(const unsigned char* p, const unsigned char* end)
    {
        p = take(p, end, FILE_CRC_SIZE - m_pending.size());
        if (m_pending.size() < FILE_CRC_SIZE)
            return p;
        if (m_crc != 0)
            warn(QStringLiteral("FITファイルのCRCが一致しません。"));
        ++m_files;
        m_pending.clear();
        m_stage = Stage::Header;
        return p;
    }

    std::size_t FitReader::messageLength(const unsigned char* message, std::size_t have) const
    {
        if (have == 0)
            return 1;
        const unsigned header = message[0];
        if (header & COMPRESSED_TIMESTAMP_BIT) {
            const Definition& definition = m_definitions[(header >> COMPRESSED_LOCAL_TYPE_SHIFT)
                & COMPRESSED_LOCAL_TYPE_MASK];
            return definition.defined ? 1 + definition.contentSize : 1;
        }
        if (!(header & DEFINITION_BIT)) {
            // An undefined type ends at its header byte; readMessage refuses it there.
            const Definition& definition = m_definitions[header & LOCAL_TYPE_MASK];
            return definition.defined ? 1 + definition.contentSize : 1;
        }
        if (have < FIELD_COUNT_OFFSET + 1)
            return FIELD_COUNT_OFFSET + 1;
        const std::size_t fieldsEnd
            = FIRST_FIELD_OFFSET + FIELD_ENTRY_SIZE * message[FIELD_COUNT_OFFSET];
        if (!(header & DEVELOPER_FIELDS_BIT))
            return fieldsEnd;
        if (have < fieldsEnd + 1)
            return fieldsEnd + 1;
        return fieldsEnd + 1 + FIELD_ENTRY_SIZE * message[fieldsEnd];
    }

    bool FitReader::readMessage(const unsigned char* message, std::uint64_t start)
    {
        const unsigned header = message[0];
        if (!(header & COMPRESSED_TIMESTAMP_BIT) && (header & DEFINITION_BIT))
            return readDefinition(message, start);
        const unsigned localType = (header & COMPRESSED_TIMESTAMP_BIT)
            ? (header >> COMPRESSED_LOCAL_TYPE_SHIFT) & COMPRESSED_LOCAL_TYPE_MASK
            : header & LOCAL_TYPE_MASK;
        const Definition& definition = m_definitions[localType];
        if (!definition.defined) {
            fail(start,
                QStringLiteral("ローカルメッセージ番号%1のデータが定義より前にあります。")
                    .arg(localType));
            return false;
        }
        readData(message, definition);
        return true;
    }

    bool FitReader::readDefinition(const unsigned char* message, std::uint64_t start)
    {
        const unsigned architecture = message[ARCHITECTURE_OFFSET];
        if (architecture != LITTLE_ENDIAN_ARCHITECTURE && architecture != BIG_ENDIAN_ARCHITECTURE) {
            fail(start,
                QStringLiteral("定義メッセージのバイト順（%1）が0でも1でもありません。")
                    .arg(architecture));
            return false;
        }
        Definition definition;
        definition.defined = true;
        definition.order
            = architecture == BIG_ENDIAN_ARCHITECTURE ? ByteOrder::Big : ByteOrder::Little;
        definition.record
            = readU16(message + GLOBAL_NUMBER_OFFSET, definition.order) == RECORD_MESSAGE;

        const std::size_t fieldCount = message[FIELD_COUNT_OFFSET];
        std::uint32_t offset = 0;
        for (std::size_t i = 0; i < fieldCount; ++i) {
            const unsigned char* entry = message + FIRST_FIELD_OFFSET + FIELD_ENTRY_SIZE * i;
            const unsigned number = entry[FIELD_NUMBER_OFFSET];
            const std::size_t size = entry[FIELD_SIZE_OFFSET];
            const auto at = static_cast<std::int32_t>(offset);
            if (number == TIMESTAMP_FIELD) {
                definition.timestamp = size == TIMESTAMP_SIZE ? at : NO_FIELD;
            } else if (definition.record) {
                if (number == LATITUDE_FIELD)
                    definition.latitude = size == POSITION_SIZE ? at : NO_FIELD;
                else if (number == LONGITUDE_FIELD)
                    definition.longitude = size == POSITION_SIZE ? at : NO_FIELD;
                else if (number == ALTITUDE_FIELD)
                    definition.altitude = size == ALTITUDE_SIZE ? at : NO_FIELD;
                else if (number == ENHANCED_ALTITUDE_FIELD)
                    definition.enhancedAltitude = size == ENHANCED_ALTITUDE_SIZE ? at : NO_FIELD;
            }
            offset += static_cast<std::uint32_t>(size);
        }
        if (message[0] & DEVELOPER_FIELDS_BIT) {
            // Developer fields are stepped over by their declared sizes; what they mean is
            // never needed.
            const std::size_t countAt = FIRST_FIELD_OFFSET + FIELD_ENTRY_SIZE * fieldCount;
            const std::size_t developerCount = message[countAt];
            for (std::size_t i = 0; i < developerCount; ++i)
                offset += message[countAt + 1 + FIELD_ENTRY_SIZE * i + FIELD_SIZE_OFFSET];
        }
        definition.contentSize = offset; // at most 2 x 255 x 255
        m_definitions[message[0] & LOCAL_TYPE_MASK] = definition;
        return true;
    }

    void FitReader::readData(const unsigned char* message, const Definition& definition)
    {
        const unsigned header = message[0];
        const unsigned char* content = message + 1;
        bool timed = false;
        std::uint64_t time = 0; // FIT seconds
        if (header & COMPRESSED_TIMESTAMP_BIT) {
            // The header holds the low 5 bits of the time; a value below the last time's low
            // bits means 32 seconds have rolled over.
            const unsigned low = header & TIME_OFFSET_MASK;
            time = (m_lastTime & ~std::uint64_t { TIME_OFFSET_MASK }) + low;
            if (low < (m_lastTime & TIME_OFFSET_MASK))
                time += TIME_OFFSET_MASK + 1;
            m_lastTime = time;
            timed = true;
        } else if (definition.timestamp != NO_FIELD) {
            const std::uint32_t value = readU32(content + definition.timestamp, definition.order);
            if (value != INVALID_UINT32) {
                time = value;
                m_lastTime = value;
                timed = true;
            }
        }
        if (!definition.record)
            return;

        bool placed = false;
        Fix fix;
        if (definition.latitude != NO_FIELD && definition.longitude != NO_FIELD) {
            const auto latitude = static_cast<std::int32_t>(
                readU32(content + definition.latitude, definition.order));
            const auto longitude = static_cast<std::int32_t>(
                readU32(content + definition.longitude, definition.order));
            if (latitude != INVALID_SINT32 && longitude != INVALID_SINT32) {
                fix.latitude = static_cast<float>(latitude * 180.0 / 2147483648.0);
                fix.longitude = static_cast<float>(longitude * 180.0 / 2147483648.0);
                placed = true;
            }
        }
        // enhanced_altitude when it holds a value, else altitude.
        std::uint32_t altitude = INVALID_UINT32;
        if (definition.enhancedAltitude != NO_FIELD)
            altitude = readU32(content + definition.enhancedAltitude, definition.order);
        if (altitude == INVALID_UINT32 && definition.altitude != NO_FIELD) {
            const std::uint16_t shortAltitude
                = readU16(content + definition.altitude, definition.order);
            if (shortAltitude != INVALID_UINT16)
                altitude = shortAltitude;
        }
        const std::uint64_t unixTime = time + FIT_EPOCH_UNIX_SECONDS;
        if (!timed || !placed || altitude == INVALID_UINT32 || unixTime > LAST_FIX_TIME) {
            ++m_skipped;
            return;
        }
        fix.time = static_cast<std::uint32_t>(unixTime);
        fix.altitude = static_cast<float>(altitude / 5.0 - 500.0);
        m_sink(fix);
    }

    void FitReader::fail(std::uint64_t offset, const QString& reason)
    {
        // Counted from 1, as "N バイト目" reads.
        m_error = QStringLiteral("FITファイルの読み込みに失敗しました（%1バイト目）：%2")
                      .arg(offset + 1)
                      .arg(reason);
        m_pending = {};
        m_stage = Stage::Failed;
    }

    void FitReader::warn(const QString& warning)
    {
        // Each warning once: a long chain of broken files must not grow the list.
        if (!m_warnings.contains(warning))
            m_warnings.append(warning);
    }

} // namespace

std::unique_ptr<FixReader> makeFitReader(FixSink sink)
{
    return std::make_unique<FitReader>(std::move(sink));
}

bool isFitHeader(std::span<const unsigned char> head)
{
    return head.size() >= SHORT_HEADER_SIZE && head[HEADER_SIZE_OFFSET] >= SHORT_HEADER_SIZE
        && std::equal(SIGNATURE.begin(), SIGNATURE.end(), head.begin() + SIGNATURE_OFFSET);
}

} // namespace ridgel
