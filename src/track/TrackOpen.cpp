// The open command's reads: existence, recognition (or the question) and three time stamps.
#include "track/TrackOpen.h"

#include "track/Endian.h"
#include "track/FileName.h"
#include "track/TrackFile.h"
#include "track/TrlFormat.h"


#include <algorithm>
#include <array>
#include <span>

namespace ridgel {

namespace {

// The Time field at `offset`; bytes the file does not have read as zero.
std::uint32_t readTime(TrackFile& file, std::int64_t offset)
{
    std::array<unsigned char, FIELD_SIZE> bytes {};
    file.readAt(offset + TIME_OFFSET, bytes);
    return readU32LE(bytes.data());
}

} // namespace

TrackSummary summariseTrack(TrackFile& file, int recordSize)
{
    TrackSummary summary;
    summary.recordCount = recordSize > 0 ? file.size() / recordSize : 0;

    if (summary.recordCount == 0) {
        // No whole record (a short file accepted through the question): the first four
        // bytes, when there are four, stand for every time stamp.
        summary.firstTime = file.size() >= FIELD_SIZE ? readTime(file, 0) : 0;
        summary.thirdTime = summary.firstTime;
        summary.lastTime = summary.firstTime;
        return summary;
    }

    const std::int64_t lastOffset = (summary.recordCount - 1) * recordSize;
    summary.firstTime = readTime(file, 0);
    summary.lastTime = readTime(file, lastOffset);
    // With fewer than three records the last one stands in for the third, so two records
    // propose their distance apart and one record proposes 0.
    summary.thirdTime = summary.recordCount >= 3 ? readTime(file, 2 * std::int64_t { recordSize })
                                                 : summary.lastTime;

    // Time stamps are unsigned; their difference is taken as a wrapping signed 32-bit value,
    // so a third fix logged before the first proposes a negative mean.
    const auto difference = static_cast<std::int32_t>(summary.thirdTime - summary.firstTime);
    summary.proposedMean = std::min(difference, MAX_PROPOSED_MEAN);
    return summary;
}

OpenedTrack summariseLog(TrackFile& file, LogKind kind)
{
    OpenedTrack result;
    result.format = kind.format;
    TrackSummary& summary = result.summary;
    const LogRead read = readLog(file, kind, [&summary](const Fix& fix) {
        if (summary.recordCount == 0)
            summary.firstTime = fix.time;
        if (summary.recordCount == 2)
            summary.thirdTime = fix.time;
        summary.lastTime = fix.time;
        ++summary.recordCount;
        return true;
    });
    result.warnings = read.warnings;
    result.skippedPoints = read.skippedPoints;
    if (!read.ok || summary.recordCount == 0) {
        result.status = OpenStatus::Unreadable;
        result.message = read.ok ? noUsableFixMessage() : read.message;
        return result;
    }
    // As for a trl log: with fewer than three fixes the last stands in for the third.
    if (summary.recordCount < 3)
        summary.thirdTime = summary.lastTime;
    const auto difference = static_cast<std::int32_t>(summary.thirdTime - summary.firstTime);
    summary.proposedMean = std::min(difference, MAX_PROPOSED_MEAN);
    result.status = OpenStatus::Opened;
    return result;
}

OpenedTrack openTrack(const QString& path, const RecordSizeQuestion& ask)
{
    OpenedTrack result;
    if (!fileExists(path)) {
        result.status = OpenStatus::NotFound;
        result.message = notFoundMessage(path);
        return result;
    }

    TrackFile file; // closed on every way out
    if (!file.open(path)) {
        result.status = OpenStatus::OpenFailed;
        result.message = openErrorMessage(path, file.errorString());
        return result;
    }

    const LogKind kind = recogniseLog(file, path);
    if (kind.format != LogFormat::Trl || kind.gzip)
        return summariseLog(file, kind);

    std::array<unsigned char, RECOGNITION_HEAD_BYTES> head {};
    const std::int64_t wanted = std::min<std::int64_t>(file.size(), RECOGNITION_HEAD_BYTES);
    const std::int64_t got
        = file.readAt(0, std::span(head.data(), static_cast<std::size_t>(wanted)));
    const RecordSizeGuess guess
        = recogniseRecordSize(std::span(head.data(), static_cast<std::size_t>(got)));

    int recordSize = recordSizeOf(guess);
    if (recordSize == 0) {
        const int answer = ask ? ask(guess) : 0;
        if (answer != TRL16_RECORD_SIZE && answer != TRL20_RECORD_SIZE) {
            result.status = OpenStatus::Abandoned;
            return result;
        }
        recordSize = answer;
    }

    result.status = OpenStatus::Opened;
    result.recordSize = recordSize;
    result.summary = summariseTrack(file, recordSize);
    return result;
}

QString outOfMemoryMessage()
{
    return QStringLiteral("メモリが足りないため、処理を中止しました。");
}

QString fewRecordsMessage() { return QStringLiteral("ログデータが５件以下です。"); }

QString notFoundMessage(const QString& path)
{
    const QString name = displayFileName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
    return name + QStringLiteral("が見つかりません！");
}

QString recordSizeQuestionText()
{
    return QStringLiteral("trlファイルのバージョンが確認できませんでした。\r\n"
                          "TRL20形式は「はい」を、TRL16形式は「いいえ」を押して下さい。");
}

} // namespace ridgel
