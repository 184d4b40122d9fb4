// The benchmark logs: where they live, generating them once, and what is derived from them.
#include "BenchLogs.h"

#include "track/Endian.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>

namespace ridgel::bench {

// The environment variable wins only when it is set to a non-empty value, and its bytes are
// decoded with the local 8-bit encoding.
QString defaultLogFolder()
{
    const QByteArray fromEnvironment = qgetenv("RIDGEL_BENCH_LOGS");
    if (!fromEnvironment.isEmpty())
        return QString::fromLocal8Bit(fromEnvironment);
    return QDir::temp().filePath(QStringLiteral("ridgel-bench-logs"));
}

std::vector<BenchLog> standardLogs(const QString& folder)
{
    // The generator's version is part of the names, so a changed generator never meets
    // an old file of the same size.
    const auto make = [&folder](const char* name, std::int64_t fixes, double latitude, double longitude,
                                std::uint64_t seed) {
        BenchLog log;
        log.name = QString::fromLatin1(name);
        log.shape.fixes = fixes;
        log.shape.originLatitude = latitude;
        log.shape.originLongitude = longitude;
        log.shape.seed = seed;
        // For the day-35n log this gives gen1-day-35n.trl inside the folder; the folder need not
        // exist yet, because ensureLog makes it.
        log.path = QDir(folder).filePath(QStringLiteral("gen1-%1.trl").arg(log.name));
        return log;
    };
    // Each log gets its own seed; three share the 35°N origin and differ only in seed and length.
    return {
        make("day-35n", 86'400, 35.36, 138.73, 11),
        make("day-60n", 86'400, 60.17, 24.94, 12),
        make("million-35n", 1'000'000, 35.36, 138.73, 13),
        make("tenmillion-35n", 10'000'000, 35.36, 138.73, 14),
    };
}

std::optional<QString> ensureLog(const BenchLog& log)
{
    // A missing file reports size 0, so it is generated; a file of any other size, such as one cut
    // short by an interrupted run, is written again.
    const qint64 expected = log.shape.fixes * log.shape.recordSize;
    if (QFileInfo(log.path).size() == expected)
        return std::nullopt;
    if (!QDir().mkpath(QFileInfo(log.path).absolutePath()))
        return QStringLiteral("cannot make the folder of %1").arg(log.path);
    return writeTrack(log.path, log.shape);
}

ProfileSettings fullWindowSettings(const std::vector<unsigned char>& bytes, int recordSize)
{
    ProfileSettings settings;
    const auto size = static_cast<std::size_t>(recordSize);
    // A trailing partial record is dropped by the division, and fewer than three whole records
    // leave the default settings.
    const std::size_t count = bytes.size() / size;
    if (count < 3)
        return settings;
    const std::uint32_t first = readU32LE(bytes.data());
    const std::uint32_t third = readU32LE(bytes.data() + 2 * size);
    settings.windowStart = first;
    settings.windowEnd = readU32LE(bytes.data() + (count - 1) * size);
    // With 1 Hz fixes, first t and third t+2 give 2, so averagingLimit is 3 and gaps of up to 2 s
    // are averaged; the cap keeps mean + 1 inside int16.
    const auto mean = std::min<std::int32_t>(static_cast<std::int32_t>(third - first), 9999);
    settings.averagingLimit = static_cast<std::int16_t>(mean + 1);
    return settings;
}

std::vector<unsigned char> readWholeFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(file.size()));
    const qint64 got = file.read(reinterpret_cast<char*>(bytes.data()), file.size());
    // A failed read (-1) leaves an empty vector, and a short read keeps only the bytes that
    // arrived.
    bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return bytes;
}

} // namespace ridgel::bench
