// Which format a log is in, told by its content, and the one way every non-trl log is read:
// the file, inflated when it is gzip, through its format's reader, front to back.
#pragma once

#include "track/Fix.h"
#include "track/FixReader.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace ridgel {

class TrackFile;

enum class LogFormat { Trl, Gpx, Tcx, Fit, Nmea, Igc };

// "trl", "gpx", "tcx", "fit", "nmea", "igc".
QString formatName(LogFormat format);

struct LogKind {
    LogFormat format = LogFormat::Trl;
    bool gzip = false;
};

// Bytes of the (inflated) start of a file that recognition looks at.
inline constexpr std::size_t RECOGNITION_BYTES = 4096;

// The content decides; the file name's extension (".gpx", ".tcx", ".nmea", ".igc", with or
// without ".gz") only breaks a tie, when the start is text that no format claims. Anything
// else is a trl log.
LogFormat recogniseContent(std::span<const unsigned char> head, const QString& fileName);

// Reads the start of an open file (inflating it when it is gzip) and recognises it.
LogKind recogniseLog(TrackFile& file, const QString& fileName);

// The reader of a non-trl format.
std::unique_ptr<FixReader> makeFixReader(LogFormat format, FixSink sink);

struct LogRead {
    bool ok = true;
    QString message; // why the file could not be read, where it broke
    QStringList warnings;
    std::int64_t skippedPoints = 0;
    std::int64_t fixCount = 0; // fixes handed to the sink
};

// Hands every fix to `take` in file order; reading stops early once `take` returns false.
using FixTaker = std::function<bool(const Fix& fix)>;

// Streams a non-trl log from its start through its reader, a large chunk at a time.
LogRead readLog(TrackFile& file, LogKind kind, const FixTaker& take);

// "時刻と位置と高度のそろった点がありません。"
QString noUsableFixMessage();

} // namespace ridgel
