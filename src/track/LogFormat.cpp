// Recognition by content, and the streaming of a non-trl log through its reader.
#include "track/LogFormat.h"

#include "track/FitReader.h"
#include "track/GpxReader.h"
#include "track/GzipSource.h"
#include "track/IgcReader.h"
#include "track/NmeaReader.h"
#include "track/TcxReader.h"
#include "track/TrackFile.h"

#include <QFileInfo>

#include <algorithm>
#include <string_view>
#include <vector>

namespace ridgel {

namespace {

    // readLog reads the file a chunk of this size at a time, compressed or not.
    constexpr std::int64_t READ_CHUNK_BYTES = 1 << 20;
    // At most this many bytes of the head are passed to isFitHeader.
    constexpr std::size_t FIT_HEADER_BYTES = 14;
    // Compressed bytes inflated to find the start of a gzip log.
    constexpr std::int64_t GZIP_HEAD_BYTES = 64 * 1024;

    // A view over the same bytes, without a copy.
    std::string_view asText(std::span<const unsigned char> bytes)
    {
        return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    // A UTF-8 byte order mark is dropped so that the XML, IGC and NMEA checks see the first real
    // character.
    std::string_view withoutBom(std::string_view text)
    {
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        return text;
    }

    bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // The local name of the first element of an XML text, past the declaration, comments,
    // processing instructions and a document type declaration.
    std::string_view xmlRootName(std::string_view text)
    {
        std::size_t pos = 0;
        while (pos < text.size()) {
            pos = text.find('<', pos);
            if (pos == std::string_view::npos || pos + 1 >= text.size())
                return {};
            const char next = text[pos + 1];
            if (next == '?' || next == '!') {
                const std::string_view close = text.substr(pos).starts_with("<!--") ? "-->" : ">";
                pos = text.find(close, pos + 2);
                if (pos == std::string_view::npos)
                    return {};
                continue;
            }
            std::size_t end = pos + 1;
            while (end < text.size() && !isBlank(text[end]) && text[end] != '>' && text[end] != '/')
                ++end;
            // A name that runs to the end of the head, with no blank, '>' or '/' after it, may be
            // cut short and gives an empty result.
            if (end >= text.size())
                return {};
            std::string_view name = text.substr(pos + 1, end - pos - 1);
            // A namespace prefix is dropped: "gpx:gpx" becomes "gpx".
            const std::size_t colon = name.rfind(':');
            if (colon != std::string_view::npos)
                name.remove_prefix(colon + 1);
            return name;
        }
        return {};
    }

    bool isHexDigit(char c)
    {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    }

    // One complete sentence "$ttsss,...*hh" whose checksum holds, anywhere in the start.
    bool hasNmeaSentence(std::string_view text)
    {
        std::size_t pos = 0;
        while ((pos = text.find('$', pos)) != std::string_view::npos) {
            // A '$' or line break met before '*' abandons this candidate; the search then goes on
            // from that character.
            const std::size_t star = text.find_first_of("*$\n", pos + 1);
            if (star == std::string_view::npos)
                return false;
            // star - pos >= 7 leaves room for '$', five letters and a comma. star + 2 < size keeps
            // both checksum digits inside the head.
            if (text[star] == '*' && star + 2 < text.size() && star - pos >= 7
                && isHexDigit(text[star + 1]) && isHexDigit(text[star + 2])) {
                bool letters = true;
                for (std::size_t i = pos + 1; i < pos + 6; ++i)
                    letters = letters && text[i] >= 'A' && text[i] <= 'Z';
                // The checksum is the XOR of every byte between '$' and '*', compared with the two
                // hex digits after '*'.
                unsigned sum = 0;
                for (std::size_t i = pos + 1; i < star; ++i)
                    sum ^= static_cast<unsigned char>(text[i]);
                const unsigned stated
                    = static_cast<unsigned>(std::stoul(std::string(text.substr(star + 1, 2)), nullptr, 16));
                if (letters && text[pos + 6] == ',' && sum == stated)
                    return true;
            }
            pos = star;
        }
        return false;
    }

    // An A record of printable characters on the first line, then an H or B record.
    bool isIgcStart(std::string_view text)
    {
        // The 'A' must be the very first character after a byte order mark, and the first line
        // must end within the head.
        if (text.empty() || text.front() != 'A')
            return false;
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos)
            return false;
        for (std::size_t i = 0; i < end; ++i) {
            const auto c = static_cast<unsigned char>(text[i]);
            if ((c < 0x20 || c > 0x7e) && c != '\r')
                return false;
        }
        return end + 1 < text.size() && (text[end + 1] == 'H' || text[end + 1] == 'B');
    }

    // No control bytes but line breaks and tabs: text that a text format may own.
    bool looksLikeText(std::string_view text)
    {
        // Bytes of 0x80 and above pass, so UTF-8 text counts as text.
        return std::none_of(text.begin(), text.end(), [](char c) {
            const auto b = static_cast<unsigned char>(c);
            return b < 0x20 && b != '\n' && b != '\r' && b != '\t';
        });
    }

    // ".gz" is stripped first, so "x.gpx.gz" gives Gpx; the comparison ignores case. FIT is never
    // chosen here, only by its header, and an unknown extension gives Trl.
    LogFormat formatOfExtension(QString fileName)
    {
        if (fileName.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive))
            fileName.chop(3);
        const QString suffix = QFileInfo(fileName).suffix().toLower();
        if (suffix == QLatin1String("gpx"))
            return LogFormat::Gpx;
        if (suffix == QLatin1String("tcx"))
            return LogFormat::Tcx;
        if (suffix == QLatin1String("nmea") || suffix == QLatin1String("nma"))
            return LogFormat::Nmea;
        if (suffix == QLatin1String("igc"))
            return LogFormat::Igc;
        return LogFormat::Trl;
    }

    // Takes the inflated bytes until the recognition has enough.
    std::vector<unsigned char> inflatedHead(TrackFile& file)
    {
        std::vector<unsigned char> head;
        std::vector<unsigned char> compressed(static_cast<std::size_t>(
            std::min<std::int64_t>(file.size(), GZIP_HEAD_BYTES)));
        const std::int64_t got = file.readAt(0, compressed);
        GzipSource gzip([&head](std::span<const unsigned char> bytes) {
            const std::size_t room = RECOGNITION_BYTES - head.size();
            head.insert(head.end(), bytes.begin(), bytes.begin() + std::min(room, bytes.size()));
            return head.size() < RECOGNITION_BYTES;
        });
        // The result is not checked: whatever inflated before an error or a stop is still used for
        // recognition.
        gzip.feed(std::span(compressed.data(), static_cast<std::size_t>(got)));
        return head;
    }

} // namespace

QString formatName(LogFormat format)
{
    switch (format) {
    case LogFormat::Trl:
        return QStringLiteral("trl");
    case LogFormat::Gpx:
        return QStringLiteral("gpx");
    case LogFormat::Tcx:
        return QStringLiteral("tcx");
    case LogFormat::Fit:
        return QStringLiteral("fit");
    case LogFormat::Nmea:
        return QStringLiteral("nmea");
    case LogFormat::Igc:
        return QStringLiteral("igc");
    }
    // Reached only for a value outside the enum.
    return {};
}

// Checks run in a fixed order: FIT header, XML root element, IGC start, NMEA sentence, then the
// extension.
LogFormat recogniseContent(std::span<const unsigned char> head, const QString& fileName)
{
    // FIT first: its header is binary and says what it is; a ".fit" name whose header is
    // not a FIT header is not a FIT file.
    if (isFitHeader(head.first(std::min<std::size_t>(head.size(), FIT_HEADER_BYTES))))
        return LogFormat::Fit;

    const std::string_view text = withoutBom(asText(head));
    std::string_view start = text;
    while (!start.empty() && isBlank(start.front()))
        start.remove_prefix(1);
    if (start.starts_with('<')) {
        const std::string_view root = xmlRootName(start);
        if (root == "gpx")
            return LogFormat::Gpx;
        if (root == "TrainingCenterDatabase")
            return LogFormat::Tcx;
    }
    // The IGC and NMEA checks see the text with its leading blanks; only the XML check skips them.
    if (isIgcStart(text))
        return LogFormat::Igc;
    if (hasNmeaSentence(text))
        return LogFormat::Nmea;

    // A tie: the start claims no format, but it is text and the name says which.
    const LogFormat byName = formatOfExtension(fileName);
    // A name is trusted only for text; a binary start that no format claims is a trl log.
    if (byName != LogFormat::Trl && looksLikeText(text))
        return byName;
    return LogFormat::Trl;
}

LogKind recogniseLog(TrackFile& file, const QString& fileName)
{
    std::vector<unsigned char> head(static_cast<std::size_t>(
        std::min<std::int64_t>(file.size(), static_cast<std::int64_t>(RECOGNITION_BYTES))));
    // readAt may return fewer bytes than asked for, so the head is cut to what was read.
    head.resize(static_cast<std::size_t>(file.readAt(0, head)));
    // When the file is gzip, recognition runs on the inflated start, and LogKind.gzip tells
    // readLog to inflate too.
    if (!isGzipHeader(head))
        return LogKind { recogniseContent(head, fileName), false };
    return LogKind { recogniseContent(inflatedHead(file), fileName), true };
}

std::unique_ptr<FixReader> makeFixReader(LogFormat format, FixSink sink)
{
    switch (format) {
    case LogFormat::Gpx:
        return makeGpxReader(std::move(sink));
    case LogFormat::Tcx:
        return makeTcxReader(std::move(sink));
    case LogFormat::Nmea:
        return makeNmeaReader(std::move(sink));
    case LogFormat::Igc:
        return makeIgcReader(std::move(sink));
    case LogFormat::Fit:
        return makeFitReader(std::move(sink));
    case LogFormat::Trl:
        break;
    }
    return nullptr;
}

// Every fix goes through the sink lambda, which counts it and passes it to take. Once take returns
// false, `stopped` drops further fixes and ends the read loop.
LogRead readLog(TrackFile& file, LogKind kind, const FixTaker& take)
{
    LogRead result;
    bool stopped = false;
    std::unique_ptr<FixReader> reader = makeFixReader(kind.format, [&](const Fix& fix) {
        if (stopped)
            return;
        ++result.fixCount;
        stopped = !take(fix);
    });
    // Only Trl has no reader here.
    if (!reader) {
        result.ok = false;
        result.message = QStringLiteral("gzipの中身が読める形式のログではありません。");
        return result;
    }

    QString gzipError;
    std::unique_ptr<GzipSource> gzip;
    if (kind.gzip) {
        // Returning false once the reader fails or the taker stopped makes GzipSource stop
        // inflating.
        gzip = std::make_unique<GzipSource>([&](std::span<const unsigned char> bytes) {
            return reader->feed(bytes) && !stopped;
        });
    }

    std::vector<unsigned char> buffer(static_cast<std::size_t>(READ_CHUNK_BYTES));
    std::int64_t offset = 0;
    bool fed = true;
    // The loop ends at end of file, on a read that returns nothing, when the reader or gzip
    // refuses input, or when the taker stopped.
    while (fed && !stopped && offset < file.size()) {
        const std::int64_t got = file.readAt(offset, buffer);
        if (got <= 0)
            break;
        offset += got;
        const std::span<const unsigned char> chunk(buffer.data(), static_cast<std::size_t>(got));
        fed = gzip ? gzip->feed(chunk) : reader->feed(chunk);
    }

    // After a stop by the taker, neither finish runs and result.ok stays true.
    if (!stopped) {
        // A reader's own error says where the file broke; gzip's only when the reader had none.
        bool ok = fed;
        // gzip is finished before the reader, and a failure there skips reader->finish.
        if (ok && gzip)
            ok = gzip->finish();
        if (ok)
            ok = reader->finish();
        if (!ok) {
            result.ok = false;
            result.message = !reader->errorString().isEmpty() ? reader->errorString()
                : gzip                                       ? gzip->errorString()
                                                             : QString();
        }
    }
    // Warnings and skipped points are reported in every case, including an early stop.
    result.warnings = reader->warnings();
    result.skippedPoints = reader->skippedPoints();
    return result;
}

QString noUsableFixMessage() { return QStringLiteral("時刻と位置と高度のそろった点がありません。"); }

} // namespace ridgel
