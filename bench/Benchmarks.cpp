// Registers every benchmark on the generated logs.
#include "Benchmarks.h"

#include "FloorLoop.h"

#include "chart/ChartImage.h"
#include "chart/ChartLayout.h"
#include "export/PngWriter.h"
#include "export/SafeSave.h"
#include "export/TextExport.h"
#include "profile/ProfileBuilder.h"
#include "profile/ProfileTotals.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ridgel::bench {
namespace {

// Every record count below is bytes.size() / RECORD_SIZE, and the floor steps through memory by
// it, so it must match the generated records.
constexpr int RECORD_SIZE = 16;
// Ratios are taken between the fastest of several repetitions: on a shared machine the
// fastest run is the one least disturbed by others.
constexpr int REPETITIONS = 5;
// Exaggerates the day log's relief beyond the height cap: the largest chart there is.
constexpr std::int16_t LARGEST_CHART_EXAGGERATION = 999;

// The per-log cache, filled lazily: bytes and settings on the first loaded(), the profile on the
// first profileOf(), and the floor check once; an empty floorMismatch means the floor matched.
struct LogData {
    BenchLog log;
    std::vector<unsigned char> bytes;
    ProfileSettings settings;
    std::optional<Profile> profile;
    std::optional<QString> floorMismatch; // set once the floor has been checked
};

// A function-local static, so the map exists before registerBenchmarks fills in the logs and
// outlives every benchmark.
std::map<QString, LogData>& logData()
{
    static std::map<QString, LogData> data;
    return data;
}

LogData& loaded(const QString& name)
{
    // at() throws for a name that registerBenchmarks never added; an empty byte vector means not
    // yet read, so a file that reads empty is read again on each call.
    LogData& data = logData().at(name);
    if (data.bytes.empty()) {
        data.bytes = readWholeFile(data.log.path);
        data.settings = fullWindowSettings(data.bytes, RECORD_SIZE);
    }
    return data;
}

const Profile* profileOf(const QString& name, benchmark::State& state)
{
    LogData& data = loaded(name);
    if (!data.profile) {
        // The profile is built once from the file and shared by every later benchmark on the log;
        // on failure it stays unset, so the next benchmark tries again.
        BuildResult result = buildProfile(data.log.path, RECORD_SIZE, data.settings);
        if (result.status != BuildStatus::Built) {
            state.SkipWithError(("the log gives no profile: " + result.message).toStdString().c_str());
            return nullptr;
        }
        data.profile = std::move(result.profile);
    }
    return &*data.profile;
}

bool sameProfile(const Profile& a, const Profile& b)
{
    // Compares raw bytes, not values, so floats must agree bit for bit: 0.0 and -0.0 differ, while
    // identical NaNs match.
    return a.points.size() == b.points.size()
        && std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(ProfilePoint)) == 0
        && std::memcmp(&a.minAltitude, &b.minAltitude, sizeof(float)) == 0
        && std::memcmp(&a.maxAltitude, &b.maxAltitude, sizeof(float)) == 0;
}

void floorBench(benchmark::State& state, const QString& name)
{
    const LogData& data = loaded(name);
    for (auto _ : state) {
        // The floor reads bytes already in memory, so unlike the builder it pays no file reading.
        Profile profile = floorProfile(data.bytes, RECORD_SIZE, data.settings);
        benchmark::DoNotOptimize(profile.points.data());
        benchmark::ClobberMemory();
    }
    // Items are every record of the log, including those outside the window, so floor and build
    // rates compare directly.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(data.bytes.size() / RECORD_SIZE));
}

// The floor is only a yardstick if it computes the very same points as the builder.
bool floorMatchesBuilder(LogData& data, benchmark::State& state)
{
    // The comparison runs once per log; every later call only reads the stored result.
    if (!data.floorMismatch) {
        const Profile* built = profileOf(data.log.name, state);
        if (!built)
            return false;
        data.floorMismatch = sameProfile(*built, floorProfile(data.bytes, RECORD_SIZE, data.settings))
            ? QString()
            : QStringLiteral("the floor's points differ from the builder's");
    }
    if (!data.floorMismatch->isEmpty()) {
        state.SkipWithError(data.floorMismatch->toStdString().c_str());
        return false;
    }
    return true;
}

void buildBench(benchmark::State& state, const QString& name)
{
    LogData& data = loaded(name);
    // A builder whose points differ from the floor's is never timed.
    if (!floorMatchesBuilder(data, state))
        return;
    for (auto _ : state) {
        // Each iteration reads and parses the file afresh, so the time includes the file reading.
        BuildResult result = buildProfile(data.log.path, RECORD_SIZE, data.settings);
        benchmark::DoNotOptimize(result.profile.points.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(data.bytes.size() / RECORD_SIZE));
}

ChartInput chartInput(const Profile& profile, std::int16_t exaggeration)
{
    return ChartInput {profile.points, profile.minAltitude, profile.maxAltitude, exaggeration};
}

void chartBench(benchmark::State& state, const QString& name)
{
    const Profile* profile = profileOf(name, state);
    if (!profile)
        return;
    for (auto _ : state) {
        // Layout and rendering at exaggeration 1 are both inside the timed loop.
        const std::optional<ChartLayout> layout = layoutChart(chartInput(*profile, 1));
        if (!layout) {
            state.SkipWithError("the profile cannot be drawn");
            return;
        }
        QImage image = renderChart(*layout);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(profile->points.size()));
}

// The totals of a day's profile: one pass, done once per chart.
void totalsBench(benchmark::State& state, const QString& name)
{
    const Profile* profile = profileOf(name, state);
    if (!profile)
        return;
    for (auto _ : state) {
        const ProfileTotals totals = computeTotals(profile->points);
        benchmark::DoNotOptimize(totals.ascent.ascentM);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(profile->points.size()));
}

// The readout's look-up for one pointer move: the point nearest to a distance.
void nearestBench(benchmark::State& state, const QString& name)
{
    const Profile* profile = profileOf(name, state);
    if (!profile)
        return;
    // The sweep runs over the profile's full length, which is the last point's cumulative
    // distance.
    const double length = profile->points.back().Distance;
    double distance = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nearestPointIndex(profile->points, distance));
        // Steps across the whole track, as a pointer sweeping the chart would.
        distance += length / 997;
        // Wraps past the end instead of restarting at 0, so the phase keeps shifting from one
        // sweep to the next.
        if (distance > length)
            distance -= length;
    }
    state.SetItemsProcessed(state.iterations());
}

std::optional<QImage> chartImage(const QString& name, std::int16_t exaggeration, benchmark::State& state)
{
    const Profile* profile = profileOf(name, state);
    if (!profile)
        return std::nullopt;
    const std::optional<ChartLayout> layout = layoutChart(chartInput(*profile, exaggeration));
    if (!layout) {
        state.SkipWithError("the profile cannot be drawn");
        return std::nullopt;
    }
    return renderChart(*layout);
}

void pngBench(benchmark::State& state, const QImage& image)
{
    QByteArray bytes;
    // Reserves three quarters of a byte per pixel, e.g. 375,000 bytes for 1000 x 500, so the
    // output rarely grows during a timed write.
    bytes.reserve(static_cast<qsizetype>(image.width()) * image.height() * 3 / 4);
    for (auto _ : state) {
        // A fresh buffer per iteration; opening it write-only truncates the array, so each PNG
        // starts from empty.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!writePng(image, buffer)) {
            state.SkipWithError("writePng failed");
            return;
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
    // Throughput counts three bytes per pixel, the RGB data a PNG would hold, whatever the image's
    // own format.
    state.SetBytesProcessed(state.iterations() * image.width() * image.height() * 3);
    // The size of the last iteration's PNG, reported beside the time.
    state.counters["png_bytes"] = static_cast<double>(bytes.size());
}

// The chart of a log at an exaggeration, rendered once. `required`: the size the chart must
// have for the benchmark to mean what its name says.
const QImage* cachedChart(const QString& name, std::int16_t exaggeration, std::optional<QSize> required,
                          benchmark::State& state)
{
    // Keyed by log and exaggeration; a null image means not yet rendered, and a failed render
    // leaves the entry null, so it is tried again.
    static std::map<std::pair<QString, int>, QImage> cache;
    QImage& image = cache[{name, exaggeration}];
    if (image.isNull()) {
        std::optional<QImage> made = chartImage(name, exaggeration, state);
        if (!made)
            return nullptr;
        image = *made;
    }
    // A chart of another size is skipped rather than reported under a name it does not fit.
    if (required && image.size() != *required) {
        state.SkipWithError("the largest chart is not 2088 x 2058");
        return nullptr;
    }
    state.SetLabel(std::to_string(image.width()) + "x" + std::to_string(image.height()));
    return &image;
}

const QImage* largestChart(benchmark::State& state)
{
    // The day log at the largest exaggeration; its chart must be MAX_CHART_WIDTH wide and
    // MAX_PLOT_HEIGHT + 10 high.
    return cachedChart(QStringLiteral("day-35n"), LARGEST_CHART_EXAGGERATION,
                       QSize(MAX_CHART_WIDTH, MAX_PLOT_HEIGHT + 10), state);
}

void pngOfChartBench(benchmark::State& state, const QImage* image)
{
    if (image)
        pngBench(state, *image);
}

// Every scanline as the PNG holds it before compression: filter type 1, then each RGB byte
// minus the one three bytes to its left.
QByteArray subFilteredRows(const QImage& image)
{
    // Converting to RGB32 lets each pixel be read as one QRgb, from which only red, green and blue
    // are kept.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // One filter-type byte plus three per pixel: a width of 4 gives 13 bytes a row.
    const qsizetype rowBytes = 1 + 3 * static_cast<qsizetype>(rgb.width());
    QByteArray rows(rowBytes * rgb.height(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(rows.data());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        *out++ = 1;
        // Reset per row, so the first pixel of each row is stored as it is.
        unsigned char previous[3] = {0, 0, 0};
        for (int x = 0; x < rgb.width(); ++x) {
            const unsigned char sample[3] = {static_cast<unsigned char>(qRed(pixels[x])),
                                             static_cast<unsigned char>(qGreen(pixels[x])),
                                             static_cast<unsigned char>(qBlue(pixels[x]))};
            for (int c = 0; c < 3; ++c) {
                *out++ = static_cast<unsigned char>(sample[c] - previous[c]);
                previous[c] = sample[c];
            }
        }
    }
    return rows;
}

// zlib alone: one stream, level 7, window bits 15, memory level 8, default strategy, fed
// row by row into a 65,535-byte output buffer that is emptied whenever it fills.
bool deflateRows(const QByteArray& rows, qsizetype rowBytes, std::size_t& compressedBytes)
{
    // Zero-initialised, so zalloc, zfree and opaque are null and zlib uses its own allocator.
    z_stream stream {};
    if (deflateInit2(&stream, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // One static output buffer is reused by every call; only the count of bytes produced is kept,
    // never the compressed data.
    static unsigned char output[65535];
    stream.next_out = output;
    stream.avail_out = sizeof output;
    compressedBytes = 0;
    // Counts a buffer's worth of bytes each time deflate fills it, then hands it back empty.
    const auto drain = [&stream, &compressedBytes]() {
        if (stream.avail_out == 0) {
            compressedBytes += sizeof output;
            stream.next_out = output;
            stream.avail_out = sizeof output;
        }
    };
    const auto* in = reinterpret_cast<const Bytef*>(rows.constData());
    for (qsizetype offset = 0; offset < rows.size(); offset += rowBytes) {
        stream.next_in = const_cast<Bytef*>(in + offset);
        stream.avail_in = static_cast<uInt>(rowBytes);
        // deflate may stop with input left when the output fills, so the same row is fed again
        // after draining.
        while (stream.avail_in > 0) {
            if (deflate(&stream, Z_NO_FLUSH) == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                return false;
            }
            drain();
        }
    }
    int status = Z_OK;
    // Z_FINISH returns before Z_STREAM_END while output space runs out, so the loop drains and
    // calls again until the stream ends.
    while (status != Z_STREAM_END) {
        status = deflate(&stream, Z_FINISH);
        if (status == Z_STREAM_ERROR) {
            deflateEnd(&stream);
            return false;
        }
        drain();
    }
    // Adds the last, partly filled buffer: 200,000 compressed bytes count as three full buffers of
    // 65,535 plus 3,395.
    compressedBytes += sizeof output - stream.avail_out;
    deflateEnd(&stream);
    return true;
}

// The largest chart's scanlines, Sub-filtered once.
const QByteArray* largestRows(benchmark::State& state)
{
    // Built once for the process, from the cached largest chart; an image that cannot be drawn
    // leaves it empty, so the next call tries again.
    static QByteArray rows;
    if (rows.isEmpty()) {
        const QImage* image = largestChart(state);
        if (!image)
            return nullptr;
        rows = subFilteredRows(*image);
    }
    return &rows;
}

// Must equal subFilteredRows' row length for the largest chart, whose width cachedChart checks is
// MAX_CHART_WIDTH.
constexpr qsizetype LARGEST_ROW_BYTES = 1 + 3 * qsizetype {MAX_CHART_WIDTH};

void deflateBench(benchmark::State& state)
{
    const QByteArray* rows = largestRows(state);
    if (!rows)
        return;
    std::size_t compressed = 0;
    for (auto _ : state) {
        // The compressed size is recomputed in each iteration, and the last iteration's value is
        // reported.
        if (!deflateRows(*rows, LARGEST_ROW_BYTES, compressed)) {
            state.SkipWithError("deflate failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    // rows->size() / LARGEST_ROW_BYTES is the row count, so the filter bytes are left out: two
    // rows of 13 bytes count as 24.
    state.SetBytesProcessed(state.iterations() * (rows->size() - rows->size() / LARGEST_ROW_BYTES));
    state.counters["zlib_bytes"] = static_cast<double>(compressed);
}

void textBench(benchmark::State& state, const QString& name)
{
    const Profile* profile = profileOf(name, state);
    if (!profile)
        return;
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray text = profileText(profile->points);
        // Keeps the last text's size for the text_bytes counter.
        size = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(profile->points.size()));
    state.counters["text_bytes"] = static_cast<double>(size);
}

template <typename Work>
double secondsOf(Work&& work)
{
    // Wall time on the monotonic clock, matching the real time used elsewhere.
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Two workloads whose ratio is a target, run in turn in every iteration (the order swapping
// each time) so that both meet the same disturbances of a shared machine; the fastest run
// of each counts. Reported as the counters first_s and second_s.
template <typename First, typename Second>
void sideBySide(benchmark::State& state, First&& first, Second&& second)
{
    // Starting at infinity lets the first run become the best of each side.
    double bestFirst = std::numeric_limits<double>::infinity();
    double bestSecond = bestFirst;
    bool firstLeads = true;
    for (auto _ : state) {
        double a = 0;
        double b = 0;
        // Iteration 1 runs first then second, iteration 2 the reverse, so neither side is always
        // the one that runs on a warm cache.
        if (firstLeads) {
            a = secondsOf(first);
            b = secondsOf(second);
        } else {
            b = secondsOf(second);
            a = secondsOf(first);
        }
        firstLeads = !firstLeads;
        bestFirst = std::min(bestFirst, a);
        bestSecond = std::min(bestSecond, b);
        // With manual time the library records exactly this sum; the ratio comes from the two best
        // counters, not from this time.
        state.SetIterationTime(a + b);
    }
    state.counters["first_s"] = bestFirst;
    state.counters["second_s"] = bestSecond;
}

void floorBesideBuilder(benchmark::State& state, const QString& name)
{
    LogData& data = loaded(name);
    if (!floorMatchesBuilder(data, state))
        return;
    sideBySide(
        state,
        [&data] {
            Profile profile = floorProfile(data.bytes, RECORD_SIZE, data.settings);
            benchmark::DoNotOptimize(profile.points.data());
        },
        [&data] {
            BuildResult result = buildProfile(data.log.path, RECORD_SIZE, data.settings);
            benchmark::DoNotOptimize(result.profile.points.data());
        });
}

// The floor's side of the text target: the file made the way a safe save makes it (a
// temporary file, written, flushed to the disk, renamed into place).
bool floorSave(std::span<const ProfilePoint> points, const QByteArray& path)
{
    const QByteArray temporary = path + ".floor-tmp";
    // Created or truncated with mode 0644, subject to the process umask.
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // Both the write and fdatasync must succeed for the data to count as written.
    const bool written = floorText(points, fd) && ::fdatasync(fd) == 0;
    // close is called first, so the descriptor is always closed; the rename into place happens
    // only when the close and the write both succeeded.
    return ::close(fd) == 0 && written && ::rename(temporary.constData(), path.constData()) == 0;
}

// `--text` on a log: the floor loop from memory plus the floor's text, beside the builder
// from the file plus the streamed text through the safe save; with `exportOnly` the two
// texts alone, from the same profile.
void textFloorBesideCommand(benchmark::State& state, const QString& name, bool exportOnly)
{
    LogData& data = loaded(name);
    if (!floorMatchesBuilder(data, state))
        return;
    // Both texts go to fixed names in the system's temporary folder and are removed at the end.
    const QString folder = QDir::tempPath();
    const QByteArray floorPath = QFile::encodeName(folder + QStringLiteral("/ridgel-bench-floor.txt"));
    const QString savedPath = folder + QStringLiteral("/ridgel-bench-saved.txt");
    const Profile* profile = profileOf(name, state);
    if (!profile)
        return;
    // Same bytes first, or the comparison means nothing.
    if (!floorSave(profile->points, floorPath)
        || saveFile(savedPath, [profile](QIODevice& device) { return writeProfileText(profile->points, device); })) {
        state.SkipWithError("a text could not be written");
        return;
    }
    QFile floorFile(QFile::decodeName(floorPath));
    QFile savedFile(savedPath);
    // The two files must hold the same bytes, or the ratio would compare different work.
    if (!floorFile.open(QIODevice::ReadOnly) || !savedFile.open(QIODevice::ReadOnly)
        || floorFile.readAll() != savedFile.readAll()) {
        state.SkipWithError("the floor's text differs from the export's");
        return;
    }
    // Each run ORs its failure into this flag, so a single failure in any iteration still skips
    // the benchmark after the loop.
    bool failed = false;
    if (exportOnly) {
        // The text alone, from the same profile in memory.
        sideBySide(
            state, [&] { failed = !floorSave(profile->points, floorPath) || failed; },
            [&] {
                failed = saveFile(savedPath, [profile](QIODevice& device) {
                    return writeProfileText(profile->points, device);
                }).has_value() || failed;
            });
    } else sideBySide(
        state,
        [&] {
            // The floor parses the bytes already in memory, while the builder below reads the log
            // file, as the command does.
            const Profile floor = floorProfile(data.bytes, RECORD_SIZE, data.settings);
            failed = !floorSave(floor.points, floorPath) || failed;
        },
        [&] {
            const BuildResult built = buildProfile(data.log.path, RECORD_SIZE, data.settings);
            failed = built.status != BuildStatus::Built || failed;
            failed = saveFile(savedPath, [&built](QIODevice& device) {
                return writeProfileText(built.profile.points, device);
            }).has_value() || failed;
        });
    QFile::remove(QFile::decodeName(floorPath));
    QFile::remove(savedPath);
    if (failed)
        state.SkipWithError("a text could not be written");
}

void deflateBesidePng(benchmark::State& state)
{
    // Both sides work from the same largest chart: zlib on its pre-filtered rows, writePng on the
    // image itself.
    const QImage* image = largestChart(state);
    const QByteArray* rows = largestRows(state);
    if (!image || !rows)
        return;
    QByteArray bytes;
    bool failed = false;
    sideBySide(
        state,
        [&] {
            std::size_t compressed = 0;
            failed = !deflateRows(*rows, LARGEST_ROW_BYTES, compressed) || failed;
        },
        [&] {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            failed = !writePng(*image, buffer) || failed;
        });
    if (failed)
        state.SkipWithError("deflate or writePng failed");
}

benchmark::internal::Benchmark* add(const QString& benchName, std::function<void(benchmark::State&)> run)
{
    // Real time, five repetitions and an extra min statistic, of which only the aggregates are
    // printed.
    return benchmark::RegisterBenchmark(benchName.toStdString().c_str(),
                                        [run](benchmark::State& state) { run(state); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(REPETITIONS)
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->DisplayAggregatesOnly(true);
}

void addSideBySide(const QString& benchName, int iterations, std::function<void(benchmark::State&)> run)
{
    // Manual time, taken from sideBySide, with a fixed iteration count and no repetitions, since
    // sideBySide already keeps the fastest run of each side.
    benchmark::RegisterBenchmark(benchName.toStdString().c_str(), [run](benchmark::State& state) { run(state); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(iterations);
}

} // namespace

void registerBenchmarks(const std::vector<BenchLog>& logs)
{
    // Every log's entry is filled before any benchmark is registered, so at() in loaded() finds
    // each name.
    for (const BenchLog& log : logs)
        logData()[log.name].log = log;

    for (const BenchLog& log : logs) {
        const QString name = log.name;
        add("floor/" + name, [name](benchmark::State& state) { floorBench(state, name); });
        add("build/" + name, [name](benchmark::State& state) { buildBench(state, name); });
    }
    const QString day = QStringLiteral("day-35n");
    const QString longest = QStringLiteral("tenmillion-35n");
    const QString million = QStringLiteral("million-35n");
    add("chart/" + day, [day](benchmark::State& state) { chartBench(state, day); });
    add("totals/" + day, [day](benchmark::State& state) { totalsBench(state, day); });
    add("nearest/" + day, [day](benchmark::State& state) { nearestBench(state, day); });
    add("chart/" + longest, [longest](benchmark::State& state) { chartBench(state, longest); });
    add("png/" + day, [day](benchmark::State& state) {
        pngOfChartBench(state, cachedChart(day, 1, std::nullopt, state));
    });
    add("png/largest", [](benchmark::State& state) { pngOfChartBench(state, largestChart(state)); });
    add("deflate/largest", [](benchmark::State& state) { deflateBench(state); });
    add("text/" + day, [day](benchmark::State& state) { textBench(state, day); });
    add("text/" + million, [million](benchmark::State& state) { textBench(state, million); });

    // The targets' ratios, each pair run in turn.
    for (const BenchLog& log : logs) {
        const QString name = log.name;
        // The ten-million log gets 3 iterations, the million log 6 and each day log of 86,400
        // fixes 20.
        const int iterations = log.shape.fixes > 1'000'000 ? 3 : (log.shape.fixes > 100'000 ? 6 : 20);
        addSideBySide("side-by-side/floor-build/" + name, iterations,
                      [name](benchmark::State& state) { floorBesideBuilder(state, name); });
    }
    addSideBySide("side-by-side/deflate-png/largest", 16, [](benchmark::State& state) { deflateBesidePng(state); });
    addSideBySide("side-by-side/text-floor/" + million, 6,
                  [million](benchmark::State& state) { textFloorBesideCommand(state, million, false); });
    addSideBySide("side-by-side/text-write/" + million, 10,
                  [million](benchmark::State& state) { textFloorBesideCommand(state, million, true); });
}

} // namespace ridgel::bench
