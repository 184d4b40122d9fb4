// The PNG encoder: one deflate stream over Sub-filtered rows, cut into fixed-size IDAT chunks.
#include "export/PngWriter.h"

#include "export/SafeSave.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace ridgel {

namespace {

constexpr unsigned char PNG_SIGNATURE[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
constexpr unsigned char FILTER_SUB = 1;
constexpr int BYTES_PER_PIXEL = 3;
constexpr int ZLIB_WINDOW_BITS = 15;
constexpr int ZLIB_MEMORY_LEVEL = 8;

void putU32BE(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

bool writeBytes(QIODevice& device, const unsigned char* data, std::size_t size)
{
    return writeAll(device, reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

// Length, type, data, then the CRC over type and data, without copying the data.
bool writeChunk(QIODevice& device, const char (&type)[5], const unsigned char* data,
                std::size_t size)
{
    unsigned char head[8];
    putU32BE(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    unsigned char tail[4];
    putU32BE(tail, static_cast<std::uint32_t>(crc));
    return writeBytes(device, head, sizeof head) && (size == 0 || writeBytes(device, data, size))
        && writeBytes(device, tail, sizeof tail);
}

bool writeHeader(QIODevice& device, const QImage& image)
{
    unsigned char ihdr[13];
    putU32BE(ihdr, static_cast<std::uint32_t>(image.width()));
    putU32BE(ihdr + 4, static_cast<std::uint32_t>(image.height()));
    ihdr[8] = 8;  // bits per sample
    ihdr[9] = 2;  // truecolour, no alpha
    ihdr[10] = 0; // deflate
    ihdr[11] = 0; // the adaptive filter set
    ihdr[12] = 0; // not interlaced
    return writeBytes(device, PNG_SIGNATURE, sizeof PNG_SIGNATURE)
        && writeChunk(device, "IHDR", ihdr, sizeof ihdr);
}

// Turns one row of 0xAARRGGBB words into the filter byte and the Sub-filtered R, G, B bytes.
void filterRow(const QRgb* pixels, int width, unsigned char* out)
{
    *out++ = FILTER_SUB;
    unsigned previousRed = 0;
    unsigned previousGreen = 0;
    unsigned previousBlue = 0;
    for (int x = 0; x < width; ++x) {
        const QRgb pixel = pixels[x];
        const unsigned red = (pixel >> 16) & 0xFFu;
        const unsigned green = (pixel >> 8) & 0xFFu;
        const unsigned blue = pixel & 0xFFu;
        out[0] = static_cast<unsigned char>(red - previousRed);
        out[1] = static_cast<unsigned char>(green - previousGreen);
        out[2] = static_cast<unsigned char>(blue - previousBlue);
        out += BYTES_PER_PIXEL;
        previousRed = red;
        previousGreen = green;
        previousBlue = blue;
    }
}

// The compressed stream goes out in IDAT chunks of exactly PNG_IDAT_BYTES, the last one
// holding the rest.
class IdatStream {
public:
    explicit IdatStream(QIODevice& device)
        : m_device(device)
        , m_buffer(std::make_unique<unsigned char[]>(PNG_IDAT_BYTES))
    {
        m_ready = deflateInit2(&m_stream, PNG_DEFLATE_LEVEL, Z_DEFLATED, ZLIB_WINDOW_BITS,
                               ZLIB_MEMORY_LEVEL, Z_DEFAULT_STRATEGY)
            == Z_OK;
        m_stream.next_out = m_buffer.get();
        m_stream.avail_out = PNG_IDAT_BYTES;
    }
    ~IdatStream()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    bool isReady() const { return m_ready; }

    bool add(unsigned char* data, std::size_t size)
    {
        m_stream.next_in = data;
        m_stream.avail_in = static_cast<uInt>(size);
        while (m_stream.avail_in > 0) {
            // avail_out is never 0 here, so deflate always makes progress.
            if (deflate(&m_stream, Z_NO_FLUSH) != Z_OK)
                return false;
            if (m_stream.avail_out == 0 && !flushFull())
                return false;
        }
        return true;
    }

    bool finish()
    {
        for (;;) {
            const int result = deflate(&m_stream, Z_FINISH);
            if (result != Z_OK && result != Z_STREAM_END)
                return false;
            if (m_stream.avail_out == 0 && !flushFull())
                return false;
            if (result == Z_STREAM_END)
                break;
        }
        const std::size_t rest = PNG_IDAT_BYTES - m_stream.avail_out;
        // A stream that ended exactly on a chunk boundary needs no empty IDAT after it.
        return rest == 0 || writeChunk(m_device, "IDAT", m_buffer.get(), rest);
    }

private:
    bool flushFull()
    {
        m_stream.next_out = m_buffer.get();
        m_stream.avail_out = PNG_IDAT_BYTES;
        return writeChunk(m_device, "IDAT", m_buffer.get(), PNG_IDAT_BYTES);
    }

    QIODevice& m_device;
    std::unique_ptr<unsigned char[]> m_buffer;
    z_stream m_stream {};
    bool m_ready = false;
};

} // namespace

bool writePng(const QImage& image, QIODevice& device)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return false;
    // The chart is always RGB32; anything else is converted once.
    const bool isRgbWords
        = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage source = isRgbWords ? image : image.convertToFormat(QImage::Format_RGB32);

    IdatStream idat(device);
    if (!idat.isReady() || !writeHeader(device, source))
        return false;

    const int width = source.width();
    std::vector<unsigned char> row(1 + static_cast<std::size_t>(width) * BYTES_PER_PIXEL);
    for (int y = 0; y < source.height(); ++y) {
        // Format_RGB32 and ARGB32 keep each pixel as one native 0xAARRGGBB word.
        filterRow(reinterpret_cast<const QRgb*>(source.constScanLine(y)), width, row.data());
        if (!idat.add(row.data(), row.size()))
            return false;
    }
    return idat.finish() && writeChunk(device, "IEND", nullptr, 0);
}

} // namespace ridgel
