// The FIT activity file reader: record messages of one or several chained files as fixes.
#pragma once

#include "track/FixReader.h"

#include <memory>
#include <span>

namespace ridgel {

// A streaming reader for FIT files (several may follow one another in one stream). Only the
// bytes of the message in progress are kept, at most one message of 255 fields and 255
// developer fields of 255 bytes each.
std::unique_ptr<FixReader> makeFitReader(FixSink sink);

// head = the first bytes of a file, up to 14. True when they begin a FIT file header: a
// header size of at least 12 and ".FIT" at bytes 8 to 11.
bool isFitHeader(std::span<const unsigned char> head);

} // namespace ridgel
