// Tests of the PNG writer: decoded pixels, chunk layout, the zlib stream and write failures.
#include "export/PngWriter.h"

#include "support/FailingDevice.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace ridgel {
namespace {

// A chunk as it appears in the file: its four-letter type, its data, and whether the stored CRC
// matches the one recomputed over the type and data.
struct Chunk {
    std::string type;
    QByteArray data;
    bool crcMatches = false;
};

// Reads four bytes as a big-endian unsigned number, the byte order PNG uses; for example 00 00 08
// 28 gives 0x828 = 2088. The caller must leave at least four bytes after `at`.
std::uint32_t readU32BE(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i]));
    };
    return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

// Splits a PNG file into its chunks; fails the test on a broken layout.
std::vector<Chunk> chunksOf(const QByteArray& png)
{
    // Every chunk is 12 bytes of framing (length, type, CRC) around its data, so a cursor walks
    // the file from just after the signature to its end.
    std::vector<Chunk> chunks;
    const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    EXPECT_TRUE(png.startsWith(signature)) << "no PNG signature";
    qsizetype at = signature.size();
    while (at < png.size()) {
        if (png.size() - at < 12) {
            ADD_FAILURE() << "truncated chunk at " << at;
            break;
        }
        const qsizetype length = readU32BE(png, at);
        // Subtracting from the remaining size, rather than adding `length` to `at`, keeps a huge
        // length read from a broken file from overflowing the comparison.
        if (png.size() - at - 12 < length) {
            ADD_FAILURE() << "chunk longer than the file at " << at;
            break;
        }
        Chunk chunk;
        chunk.type = png.mid(at + 4, 4).toStdString();
        chunk.data = png.mid(at + 8, length);
        const QByteArray typeAndData = png.mid(at + 4, 4 + length);
        // The CRC covers the type and the data but not the length field, so it is computed over
        // the slice that starts at the type.
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(typeAndData.constData()),
                                static_cast<uInt>(typeAndData.size()));
        chunk.crcMatches = crc == readU32BE(png, at + 8 + length);
        chunks.push_back(chunk);
        at += 12 + length;
    }
    return chunks;
}

// Encodes into memory; a failed writePng fails the test but still returns whatever bytes reached
// the buffer.
QByteArray encoded(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writePng(image, buffer));
    return bytes;
}

// Joins the data of all IDAT chunks in order, giving the one zlib stream they were cut from.
QByteArray idatData(const std::vector<Chunk>& chunks)
{
    QByteArray data;
    for (const Chunk& chunk : chunks) {
        if (chunk.type == "IDAT")
            data += chunk.data;
    }
    return data;
}

// Inflates a zlib stream that should hold exactly `size` bytes.
QByteArray inflated(const QByteArray& stream, qsizetype size)
{
    // The 16 spare bytes let a stream that inflates to a little more than `size` still return
    // Z_OK, so the caller's size check reports the difference instead of a bare Z_BUF_ERROR.
    QByteArray out(size + 16, '\0');
    uLongf outSize = static_cast<uLongf>(out.size());
    const int result = uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize,
                                  reinterpret_cast<const Bytef*>(stream.constData()),
                                  static_cast<uLong>(stream.size()));
    EXPECT_EQ(result, Z_OK);
    out.resize(static_cast<qsizetype>(outSize));
    return out;
}

// Deterministic noise: the same pixels on every run and every platform.
QImage noiseImage(int width, int height, std::uint32_t seed,
                  QImage::Format format = QImage::Format_RGB32)
{
    QImage image(width, height, format);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, static_cast<QRgb>(random()));
    }
    return image;
}

// Something like the chart: white, a grid, a filled profile, text-like specks.
QImage chartLikeImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    for (int x = 0; x < width; x += 50)
        painter.drawLine(x, 0, x, height - 1);
    for (int y = 0; y < height; y += 25)
        painter.drawLine(0, y, width - 1, y);
    QPolygonF profile;
    profile << QPointF(0, height);
    for (int x = 0; x <= width; x += 7)
        profile << QPointF(x, height * (0.5 + 0.3 * ((x * 37) % 101) / 101.0));
    profile << QPointF(width, height);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(0x33, 0x99, 0x66));
    painter.drawPolygon(profile);
    painter.end();
    return image;
}

// Reports at most five differing pixels, then the total count, so a wrong image does not flood the
// log.
void expectSamePixels(const QImage& actual, const QImage& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    const QImage rgb = expected.convertToFormat(QImage::Format_RGB32);
    int mismatches = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x) {
            // The writer drops alpha and the decoded file has no alpha channel, so each expected
            // pixel is compared as fully opaque; for example the stored 0x00123456 of the Argb32
            // case is expected back as 0xFF123456.
            const QRgb want = rgb.pixel(x, y) | 0xFF000000u;
            const QRgb got = actual.pixel(x, y);
            if (got != want && ++mismatches <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << got
                              << " != " << want;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Undoes the Sub filter of every scanline and compares with the image's R, G, B bytes.
void expectSubFilteredScanlines(const QByteArray& raw, const QImage& image)
{
    // Each scanline is one filter-type byte followed by three bytes a pixel; a width of 2088 gives
    // 1 + 6264 = 6265 bytes.
    const qsizetype stride = 1 + 3 * static_cast<qsizetype>(image.width());
    ASSERT_EQ(raw.size(), stride * image.height());
    for (int y = 0; y < image.height(); ++y) {
        const char* line = raw.constData() + y * stride;
        ASSERT_EQ(static_cast<unsigned char>(line[0]), 1) << "filter byte of scanline " << y;
        unsigned char left[3] = { 0, 0, 0 };
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const unsigned char want[3] = { static_cast<unsigned char>(qRed(pixel)),
                                            static_cast<unsigned char>(qGreen(pixel)),
                                            static_cast<unsigned char>(qBlue(pixel)) };
            for (int c = 0; c < 3; ++c) {
                const auto filtered = static_cast<unsigned char>(line[1 + 3 * x + c]);
                // The Sub filter stores each sample minus the one to its left, modulo 256, so a
                // running sum undoes it. Red samples 10, 250, 4 are stored as 10, 240, 10, and the
                // sums give back 10, 250, 260 mod 256 = 4.
                left[c] = static_cast<unsigned char>(left[c] + filtered);
                ASSERT_EQ(left[c], want[c]) << "sample " << c << " of pixel " << x << "," << y;
            }
        }
    }
}

struct ImageCase {
    const char* name;
    QImage image;
};

class PngWriterRoundTrip : public ::testing::TestWithParam<ImageCase> { };

TEST_P(PngWriterRoundTrip, QtReaderGivesBackEveryPixel)
{
    const QImage& image = GetParam().image;
    // Decodes with Qt's own PNG reader, which gives an independent check of the whole file.
    const QImage decoded = QImage::fromData(encoded(image), "PNG");
    ASSERT_FALSE(decoded.isNull()) << "Qt could not read the file";
    EXPECT_FALSE(decoded.hasAlphaChannel());
    expectSamePixels(decoded, image);
}

TEST_P(PngWriterRoundTrip, ScanlinesAreSubFilteredRgb)
{
    const QImage& image = GetParam().image;
    // Converting first makes `pixel()` give comparable RGB values whatever the case's format; the
    // Rgb16 case has already lost its low colour bits when it was made, so the file must match the
    // reduced colours.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const qsizetype rawSize = (1 + 3 * static_cast<qsizetype>(image.width())) * image.height();
    expectSubFilteredScanlines(inflated(idatData(chunksOf(encoded(image))), rawSize), rgb);
}

QImage withAlpha()
{
    // Alpha is dropped, the colour bytes are kept as stored (not blended with anything).
    QImage image = noiseImage(31, 7, 5, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x00123456u);
    image.setPixel(1, 0, 0x80FEDCBAu);
    return image;
}

// The cases cover one pixel, a single column, odd widths, the chart-like drawing, noise large
// enough for several IDATs, and three pixel formats other than RGB32; each case's name becomes the
// suffix of its test's name.
INSTANTIATE_TEST_SUITE_P(
    Images, PngWriterRoundTrip,
    ::testing::Values(ImageCase { "OnePixel", noiseImage(1, 1, 1) },
                      ImageCase { "OneColumn", noiseImage(1, 40, 2) },
                      ImageCase { "OddSizes", noiseImage(257, 13, 3) },
                      ImageCase { "Chart", chartLikeImage(640, 200) },
                      ImageCase { "SeveralChunks", noiseImage(300, 200, 4) },
                      ImageCase { "Argb32", withAlpha() },
                      ImageCase { "Rgb888", noiseImage(19, 5, 6, QImage::Format_RGB888) },
                      ImageCase { "Rgb16", noiseImage(23, 4, 7, QImage::Format_RGB16) }),
    [](const ::testing::TestParamInfo<ImageCase>& caseInfo) { return caseInfo.param.name; });

TEST(PngWriter, ChunksAreIhdrIdatsIendWithValidCrcs)
{
    const std::vector<Chunk> chunks = chunksOf(encoded(noiseImage(300, 200, 4)));
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_TRUE(chunks.back().data.isEmpty());
    // Every chunk between the first and the last must be an IDAT, whatever their number.
    for (std::size_t i = 1; i + 1 < chunks.size(); ++i)
        EXPECT_EQ(chunks[i].type, "IDAT") << "chunk " << i;
    for (const Chunk& chunk : chunks)
        EXPECT_TRUE(chunk.crcMatches) << chunk.type;
}

TEST(PngWriter, ChartOf2088By300HasItsHeaderAnd300ScanlinesOf6265Bytes)
{
    const QImage image = chartLikeImage(2088, 300);
    const std::vector<Chunk> chunks = chunksOf(encoded(image));
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ(chunks.front().type, "IHDR");
    const QByteArray& ihdr = chunks.front().data;
    ASSERT_EQ(ihdr.size(), 13);
    EXPECT_EQ(readU32BE(ihdr, 0), 2088u);
    EXPECT_EQ(readU32BE(ihdr, 4), 300u);
    EXPECT_EQ(ihdr.mid(8), QByteArray("\x08\x02\x00\x00\x00", 5))
        << "bit depth 8, truecolour, deflate, filter set 0, no interlace";

    // 300 scanlines of 6265 bytes each, 1,879,500 bytes in all.
    const QByteArray raw = inflated(idatData(chunks), 300 * 6265);
    EXPECT_EQ(raw.size(), 300 * 6265);
    expectSubFilteredScanlines(raw, image);
}

TEST(PngWriter, LargeStreamIsCutIntoFullIdatsAndOneRest)
{
    const std::vector<Chunk> chunks = chunksOf(encoded(noiseImage(300, 200, 4)));
    std::vector<qsizetype> sizes;
    for (const Chunk& chunk : chunks) {
        if (chunk.type == "IDAT")
            sizes.push_back(chunk.data.size());
    }
    // Noise hardly compresses: 180,600 bytes of scanlines need three chunks.
    ASSERT_EQ(sizes.size(), 3u);
    EXPECT_EQ(sizes[0], PNG_IDAT_BYTES);
    EXPECT_EQ(sizes[1], PNG_IDAT_BYTES);
    // The last IDAT holds what is left of the stream: at least one byte and no more than a full
    // chunk.
    EXPECT_GE(sizes[2], 1);
    EXPECT_LE(sizes[2], PNG_IDAT_BYTES);
}

// Noise with a calm tail, found by search so that zlib 1.2.13 ends the stream after exactly
// 65,535 bytes: the full buffer is the last chunk, with no empty IDAT after it.
TEST(PngWriter, StreamEndingOnAChunkBoundaryHasNoEmptyIdat)
{
    // Only the last row is changed, from x = 15 on, which gives the calm tail that puts the
    // stream's end on the boundary.
    QImage image = noiseImage(64, 340, 1);
    for (int x = 15; x < image.width(); ++x)
        image.setPixel(x, image.height() - 1, 0xFF000000u);
    const std::vector<Chunk> chunks = chunksOf(encoded(image));
    const qsizetype streamSize = idatData(chunks).size();
    // Another zlib can compress the same pixels to another size, and then the boundary case cannot
    // be tested; the test is skipped rather than failed.
    if (streamSize != PNG_IDAT_BYTES)
        GTEST_SKIP() << "this zlib compresses the image to " << streamSize
                     << " bytes, not to a chunk boundary";
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[1].data.size(), PNG_IDAT_BYTES);
    EXPECT_EQ(chunks[2].type, "IEND");
}

TEST(PngWriter, SmallImageNeedsOneIdat)
{
    const std::vector<Chunk> chunks = chunksOf(encoded(chartLikeImage(64, 32)));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_GE(chunks[1].data.size(), 1);
    EXPECT_LT(chunks[1].data.size(), PNG_IDAT_BYTES);
}

// The filtered scanlines, made here independently of the writer.
QByteArray subFiltered(const QImage& image)
{
    // Computed here without the writer so that an error in its filter cannot hide in both sides:
    // each row starts with filter type 1 and each sample minus its left neighbour wraps as an
    // unsigned byte.
    QByteArray raw;
    for (int y = 0; y < image.height(); ++y) {
        raw += '\x01';
        QRgb left = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            raw += static_cast<char>(qRed(pixel) - qRed(left));
            raw += static_cast<char>(qGreen(pixel) - qGreen(left));
            raw += static_cast<char>(qBlue(pixel) - qBlue(left));
            left = pixel;
        }
    }
    return raw;
}

QByteArray deflated(const QByteArray& raw, int level, int windowBits, int memLevel, int strategy)
{
    z_stream stream {};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, windowBits, memLevel, strategy), Z_OK);
    // deflateBound gives an output size large enough for any input of this length, so a single
    // Z_FINISH call must finish the stream.
    const uLong bound = deflateBound(&stream, static_cast<uLong>(raw.size()));
    QByteArray out(static_cast<qsizetype>(bound), '\0');
    // zlib's input pointer is not const, though deflate only reads from it.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    stream.avail_in = static_cast<uInt>(raw.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

TEST(PngWriter, ZlibHeaderNamesA32KiBWindowAndTheSlowLevels)
{
    const QByteArray stream = idatData(chunksOf(encoded(chartLikeImage(200, 100))));
    ASSERT_GE(stream.size(), 2);
    const auto cmf = static_cast<unsigned char>(stream[0]);
    const auto flg = static_cast<unsigned char>(stream[1]);
    EXPECT_EQ(cmf, 0x78) << "deflate with a 32 KiB window";
    // The two header bytes, read as one big-endian number, must be a multiple of 31; zlib checks
    // this when it reads the header.
    EXPECT_EQ((cmf * 256 + flg) % 31, 0);
    EXPECT_EQ(flg & 0x20, 0) << "no preset dictionary";
    // zlib marks levels 7 to 9 as "slowest" (3); level 6 would be 2.
    EXPECT_EQ(flg >> 6, 3);
}

// The compressed bytes follow from the stream's settings alone, however the rows are fed.
TEST(PngWriter, StreamIsLevel7Window15MemLevel8DefaultStrategy)
{
    const QImage image = chartLikeImage(900, 120);
    const QByteArray stream = idatData(chunksOf(encoded(image)));
    const QByteArray raw = subFiltered(image);
    EXPECT_EQ(stream, deflated(raw, 7, 15, 8, Z_DEFAULT_STRATEGY));
    // The settings are visible in the bytes: another level gives another stream.
    EXPECT_NE(stream, deflated(raw, 6, 15, 8, Z_DEFAULT_STRATEGY));
}

// A null image, a zero width and a zero height are each refused before anything is written, not
// even the signature.
TEST(PngWriter, ImageWithoutPixelsIsRefusedAndWritesNothing)
{
    for (const QImage& image : { QImage(), QImage(0, 5, QImage::Format_RGB32),
                                 QImage(5, 0, QImage::Format_RGB32) }) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_FALSE(writePng(image, buffer));
        EXPECT_TRUE(bytes.isEmpty());
    }
}

class PngWriterFailure : public ::testing::TestWithParam<qint64> { };

// Every write is checked: wherever the device gives out, the writer says so.
TEST_P(PngWriterFailure, WriteFailingPartWayReturnsFalse)
{
    const QImage image = noiseImage(300, 200, 4);
    // The writer's output is the same on every run, so the full size of an unhindered write fixes
    // where the negative limits fall.
    const qint64 fullSize = encoded(image).size();
    // A negative parameter counts back from the end: -1 lets through every byte but the last.
    const qint64 limit = GetParam() >= 0 ? GetParam() : fullSize + GetParam();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    test::FailingDevice device(buffer, limit);
    EXPECT_FALSE(writePng(image, device));
    EXPECT_TRUE(device.hasFailed());
    // Exactly `limit` bytes reach the buffer before the device refuses the rest.
    EXPECT_EQ(bytes.size(), limit);
}

// Byte limits: in the signature, the IHDR, the first IDAT's head and data, the second
// IDAT, and (negative: counted from the end) the last IDAT, the IEND and its very last byte.
INSTANTIATE_TEST_SUITE_P(Limits, PngWriterFailure,
                         ::testing::Values(0, 5, 20, 36, 1000, 70000, -200, -10, -1));

} // namespace
} // namespace ridgel
