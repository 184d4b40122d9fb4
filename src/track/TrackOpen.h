// The open command's work on the file: recognition, the three time stamps, the proposals.
#pragma once

#include "track/LogFormat.h"
#include "track/RecordSize.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace ridgel {

class TrackFile;

// A log of this many records or fewer gets "ログデータが５件以下です。".
inline constexpr std::int64_t FEW_RECORDS_LIMIT = 5;
inline constexpr std::int32_t MAX_PROPOSED_MEAN = 9999;

struct TrackSummary {
    std::int64_t recordCount = 0; // whole records; a trailing partial one is not counted
    // With fewer than three records the third time is the last one; with no whole record
    // all three are the file's first four bytes (0 when it has fewer).
    std::uint32_t firstTime = 0;  // Time of record 0
    std::uint32_t thirdTime = 0;  // Time of record 2
    std::uint32_t lastTime = 0;   // Time of the last whole record
    std::int32_t proposedMean = 0; // third minus first, at most 9999, may be negative
    bool hasFewRecords() const { return recordCount <= FEW_RECORDS_LIMIT; }
};

// Reads only the time stamps it needs, whatever the file's size.
TrackSummary summariseTrack(TrackFile& file, int recordSize);


// Unreadable: a log in another format that is malformed or holds no usable fix.
enum class OpenStatus { Opened, NotFound, OpenFailed, Abandoned, Unreadable };

struct OpenedTrack {
    OpenStatus status = OpenStatus::Abandoned;
    int recordSize = 0; // 16 or 20 once a trl log is opened, 0 otherwise
    TrackSummary summary; // of the fixes, whatever the format
    QString message; // the text to show for NotFound, OpenFailed and Unreadable
    LogFormat format = LogFormat::Trl;
    QStringList warnings; // problems that did not stop the read
    std::int64_t skippedPoints = 0; // points without time, position or altitude
};

// Asked when the probes do not settle the size: returns 20, 16, or 0 to abandon the file.
using RecordSizeQuestion = std::function<int(RecordSizeGuess)>;

// Any other log: one streaming pass for the count and the first, third and last fix.
OpenedTrack summariseLog(TrackFile& file, LogKind kind);

// The format is recognised by content; only a trl log has a record size. `ask` is called
// only when the probes leave the size open; any answer but 16 or 20 abandons the file. The
// file is closed again before this returns.
OpenedTrack openTrack(const QString& path, const RecordSizeQuestion& ask);

// "メモリが足りないため、処理を中止しました。": a command that ran out of memory ends
// with this, and changes no file.
QString outOfMemoryMessage();
QString fewRecordsMessage();                      // "ログデータが５件以下です。"
QString notFoundMessage(const QString& path);     // "<name>が見つかりません！"
QString recordSizeQuestionText();

} // namespace ridgel
