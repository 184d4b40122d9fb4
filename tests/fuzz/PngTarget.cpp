// Fuzz target: the PNG writer on small images, read back and taken apart.
#include "FuzzTargets.h"

#include "export/PngWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace ridgel::fuzz {
namespace {

// The first bytes of an input:
//   0      width in pixels (0 makes an image without pixels)
//   1      height in pixels
//   2      flags: bit 0 = ARGB32, else RGB32; bit 1 = pixels from a generator seeded by
//                 the rest (noise that deflate cannot shrink, for several IDAT chunks)
// then the pixels' 32-bit words, repeated as often as the image needs.
constexpr std::size_t HEADER_BYTES = 3;

// Missing header bytes count as zero, and a zero width or height gives a null image, so images run
// up to 255 by 255. Without bit 1 the body's bytes are taken four at a time, the first byte
// highest, e.g. 01 02 03 04 gives 0x01020304, wrapping round the body as often as needed; an empty
// body leaves every pixel 0.
QImage decodeImage(Input bytes)
{
    std::array<unsigned char, HEADER_BYTES> head {};
    std::copy_n(bytes.begin(), std::min(bytes.size(), head.size()), head.begin());
    const int width = head[0];
    const int height = head[1];
    if (width == 0 || height == 0)
        return QImage();
    QImage image(width, height, (head[2] & 1) ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const Input body = bytes.size() > HEADER_BYTES ? bytes.subspan(HEADER_BYTES) : Input {};
    // The state starts from a fixed value and mixes in every body byte, so different bodies seed
    // different noise.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (const std::uint8_t b : body)
        state = (state ^ b) * 0x100000001B3ull;
    std::size_t next = 0;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb word = 0;
            if (head[2] & 2) {
                // A xorshift step with shifts 13, 7 and 17; its low 32 bits become the pixel.
                state ^= state << 13;
                state ^= state >> 7;
                state ^= state << 17;
                word = static_cast<QRgb>(state);
            } else if (!body.empty()) {
                // next keeps running across pixels and rows, so the body is read in one continuous
                // cycle.
                for (int k = 0; k < 4; ++k, ++next)
                    word = (word << 8) | body[next % body.size()];
            }
            row[x] = word;
        }
    }
    return image;
}

// PNG stores lengths, sizes and CRCs big-endian.
std::uint32_t readU32BE(const unsigned char* p)
{
    return (std::uint32_t {p[0]} << 24) | (std::uint32_t {p[1]} << 16) | (std::uint32_t {p[2]} << 8) | p[3];
}

// data points into the QByteArray being split and stays valid only while it lives; size counts the
// data alone, without the 12 bytes of length, type and CRC.
struct Chunk {
    std::string type;
    const unsigned char* data = nullptr;
    std::uint32_t size = 0;
};

// Splits the file into chunks, checking each CRC; an empty result means a broken file,
// with the reason in `failure`.
std::vector<Chunk> splitChunks(const QByteArray& file, std::string& failure)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto* p = reinterpret_cast<const unsigned char*>(file.constData());
    const auto size = static_cast<std::size_t>(file.size());
    if (size < 8 || std::memcmp(p, signature, 8) != 0) {
        failure = "no PNG signature";
        return {};
    }
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    while (at < size) {
        // Even a chunk without data needs 4 bytes of length, 4 of type and 4 of CRC.
        if (size - at < 12) {
            failure = "a chunk cut short at byte " + std::to_string(at);
            return {};
        }
        Chunk chunk;
        chunk.size = readU32BE(p + at);
        chunk.type.assign(reinterpret_cast<const char*>(p + at + 4), 4);
        // The earlier check guarantees size - at >= 12, so this subtraction cannot wrap, and the
        // 32-bit length is never added to an offset before it is known to fit.
        if (chunk.size > size - at - 12) {
            failure = "chunk " + chunk.type + " runs past the end of the file";
            return {};
        }
        chunk.data = p + at + 8;
        // The CRC covers the type and the data, chunk.size + 4 bytes, but not the length field.
        const uLong crc = crc32(crc32(0, nullptr, 0), p + at + 4, chunk.size + 4);
        if (crc != readU32BE(p + at + 8 + chunk.size)) {
            failure = "chunk " + chunk.type + " has a wrong CRC";
            return {};
        }
        chunks.push_back(chunk);
        at += 12 + chunk.size;
    }
    return chunks;
}

std::string checkLayoutAndData(const QImage& image, const QByteArray& file)
{
    std::string failure;
    const std::vector<Chunk> chunks = splitChunks(file, failure);
    if (chunks.empty())
        return failure.empty() ? "no chunks" : failure;
    // The shortest valid layout is IHDR, one IDAT and an empty IEND.
    if (chunks.size() < 3 || chunks.front().type != "IHDR" || chunks.back().type != "IEND" || chunks.back().size != 0)
        return "chunks are not IHDR, IDAT..., IEND";
    const Chunk& header = chunks.front();
    // Bit depth 8, colour type 2 (truecolour without alpha), then compression, filter and
    // interlace methods all 0.
    const unsigned char expectedHeader[5] = {8, 2, 0, 0, 0};
    // IHDR is 13 bytes: width and height as 4 bytes each, then the five single bytes above.
    if (header.size != 13 || readU32BE(header.data) != static_cast<std::uint32_t>(image.width())
        || readU32BE(header.data + 4) != static_cast<std::uint32_t>(image.height())
        || std::memcmp(header.data + 8, expectedHeader, 5) != 0)
        return "IHDR is not width, height, 8-bit truecolour, no interlace";
    std::vector<unsigned char> stream;
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i) {
        const Chunk& chunk = chunks[i];
        if (chunk.type != "IDAT")
            return "a " + chunk.type + " chunk between IHDR and IEND";
        // IEND is the last chunk, so the last IDAT sits at index chunks.size() - 2.
        const bool last = i + 2 == chunks.size();
        // Every IDAT but the last is exactly PNG_IDAT_BYTES long and the last holds 1 to
        // PNG_IDAT_BYTES, e.g. a stream of 2.5 times PNG_IDAT_BYTES comes as two full chunks and
        // one half chunk.
        if (chunk.size == 0 || chunk.size > PNG_IDAT_BYTES || (!last && chunk.size != PNG_IDAT_BYTES))
            return "IDAT " + std::to_string(i) + " holds " + std::to_string(chunk.size) + " bytes";
        stream.insert(stream.end(), chunk.data, chunk.data + chunk.size);
    }
    // zlib header: deflate with a 32 KiB window (0x78); zlib marks levels 7 to 9 with
    // level bits 3 (0xDA).
    if (stream.size() < 2 || stream[0] != 0x78 || (stream[1] >> 6) != 3)
        return "the zlib header is not that of a level-7 stream with a 32 KiB window";

    // Each scanline is a filter byte then 3 bytes per pixel, with no alpha even for an ARGB32
    // image, e.g. width 10 gives 31 bytes.
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(image.width());
    // One spare byte: a stream one byte too long fills it and fails the size check below, and a
    // longer one makes uncompress fail for want of room.
    std::vector<unsigned char> raw(rowBytes * static_cast<std::size_t>(image.height()) + 1);
    uLongf rawSize = static_cast<uLongf>(raw.size());
    if (uncompress(raw.data(), &rawSize, stream.data(), static_cast<uLong>(stream.size())) != Z_OK)
        return "the IDAT data does not inflate";
    if (rawSize != raw.size() - 1)
        return "the IDAT data inflate to " + std::to_string(rawSize) + " bytes, not "
            + std::to_string(raw.size() - 1);
    for (int y = 0; y < image.height(); ++y) {
        const unsigned char* row = raw.data() + static_cast<std::size_t>(y) * rowBytes;
        // Every row must use filter type 1, Sub.
        if (row[0] != 1)
            return "scanline " + std::to_string(y) + " has filter type " + std::to_string(row[0]);
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // Sub adds the byte of the same colour one pixel to the left, zero before the first pixel,
        // modulo 256, e.g. left 250 plus filtered 10 gives 4.
        unsigned char left[3] = {0, 0, 0};
        for (int x = 0; x < image.width(); ++x) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(qRed(pixels[x])),
                                          static_cast<unsigned char>(qGreen(pixels[x])),
                                          static_cast<unsigned char>(qBlue(pixels[x]))};
            for (int c = 0; c < 3; ++c) {
                if (static_cast<unsigned char>(left[c] + row[1 + 3 * x + c]) != rgb[c])
                    return "the Sub filter does not give back pixel (" + std::to_string(x) + ", "
                        + std::to_string(y) + ")";
                left[c] = rgb[c];
            }
        }
    }
    return {};
}

} // namespace

std::string checkPngWriter(Input input)
{
    const QImage image = decodeImage(input);
    QByteArray file;
    QBuffer buffer(&file);
    buffer.open(QIODevice::WriteOnly);
    const bool written = writePng(image, buffer);
    // A null image has to be refused; when it is, the input passes.
    if (image.isNull())
        return written ? "an image without pixels was written" : std::string();
    if (!written)
        return "writePng failed on a " + std::to_string(image.width()) + " x " + std::to_string(image.height())
            + " image";
    if (std::string failure = checkLayoutAndData(image, file); !failure.empty())
        return failure;

    // Another reader must see the same picture.
    const QImage read = QImage::fromData(file, "PNG");
    // Only red, green and blue are compared below, since the file is written without alpha and an
    // ARGB32 image's alpha is not kept.
    if (read.size() != image.size())
        return "Qt reads the PNG back as " + std::to_string(read.width()) + " x " + std::to_string(read.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(read.pixel(x, y)) != qRed(image.pixel(x, y)) || qGreen(read.pixel(x, y)) != qGreen(image.pixel(x, y))
                || qBlue(read.pixel(x, y)) != qBlue(image.pixel(x, y)))
                return "Qt reads pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") back differently";
        }
    }
    return {};
}

} // namespace ridgel::fuzz
