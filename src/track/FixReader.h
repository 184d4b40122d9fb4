// The one small interface behind which every log format is read: bytes in, fixes out.
#pragma once

#include "track/Fix.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>

namespace ridgel {

// Receives every fix in file order.
using FixSink = std::function<void(const Fix& fix)>;

// A push reader: the caller feeds the (decompressed) file front to back in chunks of any
// size, then calls finish(). Memory follows what the reader is in the middle of, never the
// file.
class FixReader {
public:
    virtual ~FixReader() = default;
    // False once the file is malformed beyond recovery; errorString() then says where
    // (line and column for text, byte offset for binary). Fixes already sent stay valid.
    virtual bool feed(std::span<const unsigned char> bytes) = 0;
    // The end of the file: a last unterminated line is read, an unfinished document is an
    // error, a binary file that ends early gives a warning.
    virtual bool finish() = 0;
    virtual QString errorString() const = 0;
    // Problems that do not stop the read (a FIT file that ends early or whose CRC fails).
    virtual QStringList warnings() const = 0;
    // Points without time, position or altitude, or with a time outside 1970-01-01 00:00:00
    // to 2106-02-07 06:28:15 UTC.
    virtual std::int64_t skippedPoints() const = 0;
};

} // namespace ridgel
