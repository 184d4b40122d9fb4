// Registers every benchmark on the generated logs.
#include "Benchmarks.h"

#include "FloorLoop.h"

#include "chart/ChartImage.h"
#include "chart/ChartLayout.h"
#include "export/PngWriter.h"
#include "export/TextExport.h"
#include "profile/ProfileBuilder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace ridgel::bench {
namespace {

constexpr int RECORD_SIZE = 16;
constexpr int REPETITIONS = 3;
// Exaggerates the day log's relief beyond the height cap: the largest chart there is.
constexpr std::int16_t LARGEST_CHART_EXAGGERATION = 999;

struct LogData {
    BenchLog log;
    std::vector<unsigned char> bytes;
    ProfileSettings settings;
    std::optional<Profile> profile;
    std::optional<QString> floorMismatch; // set once the floor has been checked
};

std::map<QString, LogData>& logData()
{
    static std::map<QString, LogData> data;
    return data;
}

LogData& loaded(const QString& name)
{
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
    return a.points.size() == b.points.size()
        && std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(ProfilePoint)) == 0
        && std::memcmp(&a.minAltitude, &b.minAltitude, sizeof(float)) == 0
        && std::memcmp(&a.maxAltitude, &b.maxAltitude, sizeof(float)) == 0;
}

void floorBench(benchmark::State& state, const QString& name)
{
    const LogData& data = loaded(name);
    for (auto _ : state) {
        Profile profile = floorProfile(data.bytes, RECORD_SIZE, data.settings);
        benchmark::DoNotOptimize(profile.points.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(data.bytes.size() / RECORD_SIZE));
}

void buildBench(benchmark::State& state, const QString& name)
{
    LogData& data = loaded(name);
    if (!data.floorMismatch) {
        // The floor is only a yardstick if it computes the very same points.
        const Profile* built = profileOf(name, state);
        if (!built)
            return;
        data.floorMismatch = sameProfile(*built, floorProfile(data.bytes, RECORD_SIZE, data.settings))
            ? QString()
            : QStringLiteral("the floor's points differ from the builder's");
    }
    if (!data.floorMismatch->isEmpty()) {
        state.SkipWithError(data.floorMismatch->toStdString().c_str());
        return;
    }
    for (auto _ : state) {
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
    bytes.reserve(static_cast<qsizetype>(image.width()) * image.height() * 3 / 4);
    for (auto _ : state) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!writePng(image, buffer)) {
            state.SkipWithError("writePng failed");
            return;
        }
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * image.width() * image.height() * 3);
    state.counters["png_bytes"] = static_cast<double>(bytes.size());
}

// `required`: the size the chart must have for the benchmark to mean what its name says.
void pngOfChartBench(benchmark::State& state, const QString& name, std::int16_t exaggeration,
                     std::optional<QSize> required)
{
    static std::map<std::pair<QString, int>, QImage> cache;
    QImage& image = cache[{name, exaggeration}];
    if (image.isNull()) {
        std::optional<QImage> made = chartImage(name, exaggeration, state);
        if (!made)
            return;
        image = *made;
    }
    if (required && image.size() != *required) {
        state.SkipWithError("the largest chart is not 2088 x 2058");
        return;
    }
    state.SetLabel(std::to_string(image.width()) + "x" + std::to_string(image.height()));
    pngBench(state, image);
}

// Every scanline as the PNG holds it before compression: filter type 1, then each RGB byte
// minus the one three bytes to its left.
QByteArray subFilteredRows(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const qsizetype rowBytes = 1 + 3 * static_cast<qsizetype>(rgb.width());
    QByteArray rows(rowBytes * rgb.height(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(rows.data());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        *out++ = 1;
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
    z_stream stream {};
    if (deflateInit2(&stream, 7, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    static unsigned char output[65535];
    stream.next_out = output;
    stream.avail_out = sizeof output;
    compressedBytes = 0;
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
        while (stream.avail_in > 0) {
            if (deflate(&stream, Z_NO_FLUSH) == Z_STREAM_ERROR) {
                deflateEnd(&stream);
                return false;
            }
            drain();
        }
    }
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        status = deflate(&stream, Z_FINISH);
        if (status == Z_STREAM_ERROR) {
            deflateEnd(&stream);
            return false;
        }
        drain();
    }
    compressedBytes += sizeof output - stream.avail_out;
    deflateEnd(&stream);
    return true;
}

void deflateBench(benchmark::State& state, const QString& name)
{
    static QByteArray rows;
    static qsizetype rowBytes = 0;
    if (rows.isEmpty()) {
        std::optional<QImage> image = chartImage(name, LARGEST_CHART_EXAGGERATION, state);
        if (!image)
            return;
        rows = subFilteredRows(*image);
        rowBytes = 1 + 3 * static_cast<qsizetype>(image->width());
    }
    std::size_t compressed = 0;
    for (auto _ : state) {
        if (!deflateRows(rows, rowBytes, compressed)) {
            state.SkipWithError("deflate failed");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (rows.size() - rows.size() / rowBytes));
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
        size = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(profile->points.size()));
    state.counters["text_bytes"] = static_cast<double>(size);
}

benchmark::internal::Benchmark* add(const QString& benchName, std::function<void(benchmark::State&)> run)
{
    return benchmark::RegisterBenchmark(benchName.toStdString().c_str(),
                                        [run](benchmark::State& state) { run(state); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(REPETITIONS)
        ->DisplayAggregatesOnly(true);
}

} // namespace

void registerBenchmarks(const std::vector<BenchLog>& logs)
{
    for (const BenchLog& log : logs)
        logData()[log.name].log = log;

    // Floor and builder side by side for each log, so their ratio sees the same machine state.
    for (const BenchLog& log : logs) {
        const QString name = log.name;
        add("floor/" + name, [name](benchmark::State& state) { floorBench(state, name); });
        add("build/" + name, [name](benchmark::State& state) { buildBench(state, name); });
    }
    const QString day = QStringLiteral("day-35n");
    const QString longest = QStringLiteral("tenmillion-35n");
    const QString million = QStringLiteral("million-35n");
    add("chart/" + day, [day](benchmark::State& state) { chartBench(state, day); });
    add("chart/" + longest, [longest](benchmark::State& state) { chartBench(state, longest); });
    add("png/" + day, [day](benchmark::State& state) { pngOfChartBench(state, day, 1, std::nullopt); });
    add("png/largest", [day](benchmark::State& state) {
        pngOfChartBench(state, day, LARGEST_CHART_EXAGGERATION, QSize(MAX_CHART_WIDTH, MAX_PLOT_HEIGHT + 10));
    });
    add("deflate/largest", [day](benchmark::State& state) { deflateBench(state, day); });
    add("text/" + day, [day](benchmark::State& state) { textBench(state, day); });
    add("text/" + million, [million](benchmark::State& state) { textBench(state, million); });
}

} // namespace ridgel::bench
