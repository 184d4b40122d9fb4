// The fuzz targets' bodies, shared by the libFuzzer executables and the replay test.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ridgel::fuzz {

using Input = std::span<const std::uint8_t>;

// Each target runs the code under test on one input and checks what must hold for any
// input. It returns an empty string when everything held, else what went wrong; a crash,
// a leak or undefined behaviour is left to the sanitizers.

// Record-size recognition and the open command's reads, through a real file.
std::string checkTrackOpen(Input input);

// The profile scanner with window, averaging limit and zone offset from the first bytes,
// fed whole and in chunks, beside an independent straight loop over the same records.
std::string checkProfileScanner(Input input);

// layoutChart and renderChart on profiles decoded from the bytes, garbage values included.
// Needs a QGuiApplication.
std::string checkChart(Input input);

// writePng on small images, read back by Qt's PNG reader pixel for pixel, its chunk
// layout checked byte for byte.
std::string checkPngWriter(Input input);

// The log readers (GPX, TCX, NMEA, IGC) and the gzip source: the first byte sets a chunk
// size, the rest is the file; fed whole and in chunks they must agree bit for bit.
std::string checkGpxReader(Input input);
std::string checkTcxReader(Input input);
std::string checkNmeaReader(Input input);
std::string checkIgcReader(Input input);
std::string checkGzipSource(Input input);
// The FIT reader fed whole, in chunks of a size from the first byte and byte by byte.
std::string checkFitReader(Input input);

} // namespace ridgel::fuzz
