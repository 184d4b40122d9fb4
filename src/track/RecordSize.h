// Recognising a trl file's record size from the upper halves of its first time stamps.
#pragma once

#include <cstdint>
#include <span>

namespace ridgel {

// What the probes say: a size, or the question to ask with its default button.
enum class RecordSizeGuess { Trl16, Trl20, AskDefaultNo, AskDefaultYes, AskDefaultAbort };

// The probes never look beyond this many bytes from the start of the file.
inline constexpr int RECOGNITION_HEAD_BYTES = 44;

// head: the first min(file size, RECOGNITION_HEAD_BYTES) bytes of the file.
RecordSizeGuess recogniseRecordSize(std::span<const unsigned char> head);

// Record size the guess settles without a question; 0 when the user must be asked.
int recordSizeOf(RecordSizeGuess guess);

} // namespace ridgel
