// The read-only trl file and its record stream: refusals, reads at the end, chunking.
#include "track/TrackFile.h"

#include "support/TrlFixture.h"

#include <QDir>
#include <QTemporaryDir>

#include <array>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ridgel {
namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

class TrackFileTest : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return m_dir.filePath(name); }

    QString fileWith(const QByteArray& bytes, const QString& name = QStringLiteral("log.trl"))
    {
        const QString path = pathOf(name);
        EXPECT_TRUE(test::writeFile(path, bytes));
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(TrackFileTest, ReadsAtOffsetsAndStopsAtTheEnd)
{
    TrackFile file;
    ASSERT_TRUE(file.open(fileWith("0123456789")));
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 10);

    std::array<unsigned char, 4> bytes {};
    EXPECT_EQ(file.readAt(3, bytes), 4);
    EXPECT_EQ(std::memcmp(bytes.data(), "3456", 4), 0);

    bytes.fill('x');
    EXPECT_EQ(file.readAt(8, bytes), 2); // only what the file still has
    EXPECT_EQ(std::memcmp(bytes.data(), "89xx", 4), 0);
    EXPECT_EQ(file.readAt(10, bytes), 0);
    EXPECT_EQ(file.readAt(1000, bytes), 0);

    // Reads do not depend on one another: no shared position moves.
    EXPECT_EQ(file.readAt(0, bytes), 4);
    EXPECT_EQ(std::memcmp(bytes.data(), "0123", 4), 0);

    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(file.readAt(0, bytes), 0);
}

TEST_F(TrackFileTest, RefusesWhatIsNotARegularFile)
{
    const QString fifo = pathOf(QStringLiteral("pipe.trl"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.trl")));

    struct Case {
        QString path;
        QString reason;
    };
    const Case cases[] = {
        // A FIFO without a writer would block a plain open; it must be refused at once.
        { fifo, QStringLiteral("Not a regular file") },
        { pathOf(QStringLiteral("folder.trl")), systemReason(EISDIR) },
        { pathOf(QStringLiteral("missing.trl")), systemReason(ENOENT) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TrackFile file;
        EXPECT_FALSE(file.open(c.path));
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.errorString(), c.reason);
    }
}

TEST_F(TrackFileTest, ReportsAnUnreadableFile)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads files whatever their mode";
    const QString path = fileWith("0123456789");
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    TrackFile file;
    EXPECT_FALSE(file.open(path));
    EXPECT_EQ(file.errorString(), systemReason(EACCES));
}

TEST_F(TrackFileTest, OpeningAgainReplacesTheFirstFile)
{
    TrackFile file;
    ASSERT_TRUE(file.open(fileWith("0123456789", QStringLiteral("a.trl"))));
    ASSERT_TRUE(file.open(fileWith("abc", QStringLiteral("b.trl"))));
    EXPECT_EQ(file.size(), 3);
    std::array<unsigned char, 3> bytes {};
    EXPECT_EQ(file.readAt(0, bytes), 3);
    EXPECT_EQ(std::memcmp(bytes.data(), "abc", 3), 0);
}

TEST(OpenErrorMessage, PutsPathAndReasonInPlace)
{
    EXPECT_EQ(
        openErrorMessage(QStringLiteral("/data/trip.trl"), QStringLiteral("Permission denied")),
        QStringLiteral("ファイル /data/trip.trl は開けません。 Permission denied "));
    // A path that looks like a placeholder is shown as it is.
    EXPECT_EQ(openErrorMessage(QStringLiteral("/data/%2 %1.trl"), QStringLiteral("Busy")),
        QStringLiteral("ファイル /data/%2 %1.trl は開けません。 Busy "));
}

// Record i carries the time i, so the order and completeness of the stream show.
QByteArray numberedRecords(std::int64_t count, int recordSize)
{
    QByteArray bytes(static_cast<qsizetype>(count * recordSize), '\x5A');
    auto* p = reinterpret_cast<unsigned char*>(bytes.data());
    for (std::int64_t i = 0; i < count; ++i)
        test::putU32LE(p + i * recordSize, static_cast<std::uint32_t>(i));
    return bytes;
}

struct StreamCase {
    int recordSize;
    std::int64_t records;
    int trailingBytes; // an incomplete record at the end
};

class RecordStreamTest : public TrackFileTest, public ::testing::WithParamInterface<StreamCase> { };

TEST_P(RecordStreamTest, HandsOutEveryWholeRecordOnceInOrder)
{
    const auto [recordSize, records, trailing] = GetParam();
    const QByteArray bytes = numberedRecords(records, recordSize) + QByteArray(trailing, '\x7F');
    TrackFile file;
    ASSERT_TRUE(file.open(fileWith(bytes)));

    RecordStream stream(file, recordSize);
    EXPECT_EQ(stream.recordCount(), records);

    std::int64_t seen = 0;
    int chunks = 0;
    for (auto chunk = stream.next(); !chunk.empty(); chunk = stream.next()) {
        ++chunks;
        ASSERT_EQ(chunk.size() % recordSize, 0u);
        ASSERT_LE(static_cast<std::int64_t>(chunk.size()), RecordStream::CHUNK_BYTES);
        for (std::size_t at = 0; at < chunk.size(); at += recordSize, ++seen)
            ASSERT_EQ(readU32LE(chunk.data() + at), static_cast<std::uint32_t>(seen))
                << "chunk " << chunks;
    }
    EXPECT_EQ(seen, records);
    // Whole chunks hold as many records as fit in the chunk size.
    const std::int64_t perChunk = RecordStream::CHUNK_BYTES / recordSize;
    EXPECT_EQ(chunks, (records + perChunk - 1) / perChunk);
    EXPECT_TRUE(stream.next().empty()); // and it stays ended
}

INSTANTIATE_TEST_SUITE_P(Sizes, RecordStreamTest,
    ::testing::Values(StreamCase { 16, 0, 0 }, StreamCase { 16, 0, 15 }, // no whole record at all
        StreamCase { 20, 3, 19 }, StreamCase { 16, 65536, 0 }, // exactly one chunk
        StreamCase { 16, 65537, 5 }, // one record into the second chunk
        // 20 does not divide the chunk size: chunks end on a record, not on the MiB.
        StreamCase { 20, 52428, 0 }, StreamCase { 20, 52429, 0 },
        StreamCase { 20, 2 * 52428 + 7, 13 }));

} // namespace
} // namespace ridgel
