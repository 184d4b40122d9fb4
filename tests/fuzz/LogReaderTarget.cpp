// Fuzz targets for the log readers and gzip: the first byte sets a chunk size, the rest is
// the file. Fed whole and in chunks, a reader must give the same fixes (bit for bit), the
// same skipped count and the same error, and every fix must be finite.
#include "FuzzTargets.h"

#include "track/GzipSource.h"
#include "track/LogFormat.h"

#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace ridgel::fuzz {
namespace {

// The result of one read: ok holds only when every feed and the final finish succeeded, and error
// and skipped are read from the reader after finish.
struct Outcome {
    bool ok = false;
    std::vector<Fix> fixes;
    std::int64_t skipped = 0;
    QString error;
};

// Feeds the file in slices of chunk bytes, the last one shorter, e.g. 10 bytes in chunks of 4 go
// as 4, 4 and 2; feeding stops at the first refusal.
Outcome readIn(LogFormat format, Input file, std::size_t chunk)
{
    Outcome outcome;
    std::unique_ptr<FixReader> reader = makeFixReader(format, [&outcome](const Fix& fix) { outcome.fixes.push_back(fix); });
    bool ok = true;
    for (std::size_t at = 0; ok && at < file.size(); at += chunk)
        ok = reader->feed(file.subspan(at, std::min(chunk, file.size() - at)));
    // The && short-circuits, so finish runs only when every feed was accepted.
    outcome.ok = ok && reader->finish();
    outcome.skipped = reader->skippedPoints();
    outcome.error = reader->errorString();
    return outcome;
}

// Floats are compared by their bit patterns, so two NaNs with the same bits count as equal while
// 0.0 and -0.0 differ.
bool sameFix(const Fix& a, const Fix& b)
{
    return a.time == b.time && std::bit_cast<std::uint32_t>(a.latitude) == std::bit_cast<std::uint32_t>(b.latitude)
        && std::bit_cast<std::uint32_t>(a.longitude) == std::bit_cast<std::uint32_t>(b.longitude)
        && std::bit_cast<std::uint32_t>(a.altitude) == std::bit_cast<std::uint32_t>(b.altitude);
}

std::string checkReader(LogFormat format, Input input)
{
    if (input.empty())
        return {};
    // The chunk size is 1 to 64 bytes, e.g. a first byte of 200 gives 200 % 64 + 1 = 9.
    const std::size_t chunk = 1 + input[0] % 64;
    const Input file = input.subspan(1);
    // The whole read is a single feed; the max keeps the step above zero for an empty file.
    const Outcome whole = readIn(format, file, std::max<std::size_t>(file.size(), 1));
    const Outcome pieces = readIn(format, file, chunk);
    if (whole.ok != pieces.ok || whole.error != pieces.error)
        return "the result depends on the chunking: " + whole.error.toStdString() + " / " + pieces.error.toStdString();
    if (whole.skipped != pieces.skipped)
        return "the skipped count depends on the chunking";
    if (whole.fixes.size() != pieces.fixes.size())
        return "the number of fixes depends on the chunking";
    for (std::size_t i = 0; i < whole.fixes.size(); ++i) {
        const Fix& fix = whole.fixes[i];
        if (!sameFix(fix, pieces.fixes[i]))
            return "fix " + std::to_string(i) + " depends on the chunking";
        // Finiteness is checked on the whole read only, since the chunked fixes were just found to
        // be bit for bit the same.
        if (!std::isfinite(fix.latitude) || !std::isfinite(fix.longitude) || !std::isfinite(fix.altitude))
            return "fix " + std::to_string(i) + " is not finite";
    }
    // A failed read must carry a message, whichever way it was fed.
    if (!whole.ok && whole.error.isEmpty())
        return "a failed read without a message";
    return {};
}

struct Inflated {
    bool ok = false;
    std::vector<unsigned char> bytes;
    QString error;
};

Inflated inflateIn(Input file, std::size_t chunk)
{
    Inflated result;
    // Collects the inflated bytes and returns false once 8u << 20 = 8,388,608 bytes have arrived.
    GzipSource gzip([&result](std::span<const unsigned char> bytes) {
        result.bytes.insert(result.bytes.end(), bytes.begin(), bytes.end());
        // A bomb is cut off here; the source must stop cleanly.
        return result.bytes.size() < (8u << 20);
    });
    bool ok = true;
    for (std::size_t at = 0; ok && at < file.size(); at += chunk)
        ok = gzip.feed(file.subspan(at, std::min(chunk, file.size() - at)));
    result.ok = ok && gzip.finish();
    result.error = gzip.errorString();
    return result;
}

} // namespace

std::string checkGpxReader(Input input) { return checkReader(LogFormat::Gpx, input); }
std::string checkTcxReader(Input input) { return checkReader(LogFormat::Tcx, input); }
std::string checkNmeaReader(Input input) { return checkReader(LogFormat::Nmea, input); }
std::string checkIgcReader(Input input) { return checkReader(LogFormat::Igc, input); }

std::string checkGzipSource(Input input)
{
    if (input.empty())
        return {};
    const std::size_t chunk = 1 + input[0] % 64;
    const Input file = input.subspan(1);
    const Inflated whole = inflateIn(file, std::max<std::size_t>(file.size(), 1));
    const Inflated pieces = inflateIn(file, chunk);
    // Once either run reaches the cap, where it stopped can depend on the slice sizes, so outcome
    // and output are compared only when both stayed below it.
    if (whole.bytes.size() < (8u << 20) && pieces.bytes.size() < (8u << 20)) {
        if (whole.ok != pieces.ok)
            return "gzip's result depends on the chunking";
        if (whole.bytes != pieces.bytes)
            return "gzip's output depends on the chunking";
    }
    // A capped run may stop without a message, so the message is demanded only below the cap.
    if (!whole.ok && whole.bytes.size() < (8u << 20) && whole.error.isEmpty())
        return "a failed inflation without a message";
    return {};
}

} // namespace ridgel::fuzz
