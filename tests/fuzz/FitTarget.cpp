// Fuzz target: the FIT reader on arbitrary bytes, fed whole and in small chunks.
#include "FuzzTargets.h"

#include "track/FitReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ridgel::fuzz {
namespace {

// Byte 0 of an input is the chunk size minus 1 (1 to 256 bytes); the rest is the stream.
constexpr std::size_t SETTINGS_BYTES = 1;
constexpr std::size_t FIT_HEADER_HEAD = 14;
// The reader's warnings: a file that ends early, a header CRC, a file CRC, bytes after the
// last file. Each is given once.
constexpr qsizetype MAX_WARNINGS = 4;

struct Read {
    bool fed = true;
    bool finished = false;
    std::vector<Fix> fixes;
    QString error;
    QStringList warnings;
    std::int64_t skipped = 0;
};

Read readInChunks(Input stream, std::size_t chunk)
{
    Read read;
    auto reader = makeFitReader([&](const Fix& fix) { read.fixes.push_back(fix); });
    for (std::size_t at = 0; at < stream.size() && read.fed; at += chunk)
        read.fed = reader->feed(stream.subspan(at, std::min(chunk, stream.size() - at)));
    read.finished = reader->finish();
    read.error = reader->errorString();
    read.warnings = reader->warnings();
    read.skipped = reader->skippedPoints();
    return read;
}

std::string compare(const Read& got, const Read& whole, std::size_t chunk)
{
    const std::string where = " in chunks of " + std::to_string(chunk);
    if (got.fed != whole.fed || got.finished != whole.finished)
        return "a different outcome" + where;
    if (got.error != whole.error)
        return "error \"" + got.error.toStdString() + "\", whole \"" + whole.error.toStdString()
            + "\"" + where;
    if (got.warnings != whole.warnings)
        return "different warnings" + where;
    if (got.skipped != whole.skipped)
        return "a different count of skipped points" + where;
    if (got.fixes.size() != whole.fixes.size())
        return std::to_string(got.fixes.size()) + " fixes, whole "
            + std::to_string(whole.fixes.size()) + where;
    for (std::size_t i = 0; i < got.fixes.size(); ++i) {
        if (std::memcmp(&got.fixes[i], &whole.fixes[i], sizeof(Fix)) != 0)
            return "fix " + std::to_string(i) + " differs" + where;
    }
    return {};
}

} // namespace

std::string checkFitReader(Input input)
{
    const std::size_t chunk = input.empty() ? 1 : std::size_t { input[0] } + 1;
    const Input stream = input.size() > SETTINGS_BYTES ? input.subspan(SETTINGS_BYTES) : Input {};

    const Read whole = readInChunks(stream, std::max<std::size_t>(stream.size(), 1));
    for (std::size_t size : { chunk, std::size_t { 1 } }) {
        const std::string failure = compare(readInChunks(stream, size), whole, size);
        if (!failure.empty())
            return failure;
    }

    if (whole.fed && !whole.finished)
        return "fed every byte, then refused at the end";
    if (!whole.finished
        && !whole.error.startsWith(QStringLiteral("FITファイルの読み込みに失敗しました（")))
        return "refused without a message: \"" + whole.error.toStdString() + "\"";
    if (whole.finished && !whole.error.isEmpty())
        return "finished with an error";
    if (whole.warnings.size() > MAX_WARNINGS)
        return std::to_string(whole.warnings.size()) + " warnings";
    // A header that is not a FIT header is not a FIT file.
    const Input head = stream.first(std::min(stream.size(), FIT_HEADER_HEAD));
    if (head.size() >= 12 && !isFitHeader(head) && whole.finished)
        return "read a stream that does not start with a FIT header";
    // Every data message is at least its header byte.
    if (whole.fixes.size() + static_cast<std::size_t>(whole.skipped) > stream.size())
        return "more points than bytes";
    for (const Fix& fix : whole.fixes) {
        if (!(std::abs(fix.latitude) <= 180.0f) || !(std::abs(fix.longitude) <= 180.0f))
            return "a position beyond 180 degrees";
        if (!(fix.altitude >= -500.0f) || !(fix.altitude <= 858993460.0f))
            return "an altitude outside what 32 bits at scale 5 and offset 500 hold";
    }
    return {};
}

} // namespace ridgel::fuzz
