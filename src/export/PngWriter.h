// A PNG writer of fixed form: IHDR, IDAT chunks of 65,535 bytes, IEND; Sub filter; zlib level 7.
#pragma once

#include <QImage>
#include <QIODevice>

namespace ridgel {

inline constexpr int PNG_IDAT_BYTES = 65535;
inline constexpr int PNG_DEFLATE_LEVEL = 7;

// Streams `image` (any 32-bit RGB format; alpha is ignored) row by row into `device`
// as 8-bit truecolour. Returns false when a write fails or the image has no pixels.
bool writePng(const QImage& image, QIODevice& device);

} // namespace ridgel
