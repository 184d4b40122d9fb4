// gzip-compressing test logs in memory, as bulk exports of activity sites hand them out.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <zlib.h>

namespace ridgel::test {

// One gzip member holding `text` (window bits 16 + 15 ask zlib for the gzip wrapper).
inline QByteArray gzipped(QByteArrayView text)
{
    z_stream stream {};
    if (deflateInit2(&stream, 6, Z_DEFLATED, 16 + 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out(
        static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(text.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(status == Z_STREAM_END ? static_cast<qsizetype>(stream.total_out) : 0);
    deflateEnd(&stream);
    return out;
}

} // namespace ridgel::test
