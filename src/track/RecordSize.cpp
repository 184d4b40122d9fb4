// Record-size recognition: the upper half of the first time stamp must repeat one and two
// records further on.
#include "track/RecordSize.h"

#include "track/TrlFormat.h"

#include <array>
#include <cstddef>

namespace ridgel {

namespace {

using Word = std::array<unsigned char, 2>;

// The probe offsets: upper half of Time in records 0, 1 and 2 of either size.
constexpr std::size_t REFERENCE_OFFSET = TIME_OFFSET + 2;
constexpr std::size_t TRL16_SECOND = REFERENCE_OFFSET + TRL16_RECORD_SIZE; // 18
constexpr std::size_t TRL16_THIRD = REFERENCE_OFFSET + 2 * TRL16_RECORD_SIZE; // 34
constexpr std::size_t TRL20_SECOND = REFERENCE_OFFSET + TRL20_RECORD_SIZE; // 22
constexpr std::size_t TRL20_THIRD = REFERENCE_OFFSET + 2 * TRL20_RECORD_SIZE; // 42

// Below this size the reference word or the first probe would not come wholly from the file.
constexpr std::size_t SMALLEST_RECOGNISABLE = TRL16_SECOND + 2;

static_assert(TRL20_THIRD + 2 == RECOGNITION_HEAD_BYTES);

// A read that meets the end of the file fills only the bytes the file still has; the rest
// of the word keeps what the previous probe left there.
void readWord(std::span<const unsigned char> head, std::size_t offset, Word& word)
{
    for (std::size_t i = 0; i < word.size() && offset + i < head.size(); ++i)
        word[i] = head[offset + i];
}

} // namespace

RecordSizeGuess recogniseRecordSize(std::span<const unsigned char> head)
{
    if (head.size() < SMALLEST_RECOGNISABLE)
        return RecordSizeGuess::AskDefaultAbort;

    Word reference {};
    Word probe {};
    readWord(head, REFERENCE_OFFSET, reference);

    // The 16-byte test comes first: a file that passes both is taken as 16-byte records.
    readWord(head, TRL16_SECOND, probe);
    if (probe == reference) {
        readWord(head, TRL16_THIRD, probe);
        return probe == reference ? RecordSizeGuess::Trl16 : RecordSizeGuess::AskDefaultNo;
    }

    readWord(head, TRL20_SECOND, probe);
    if (probe != reference)
        return RecordSizeGuess::AskDefaultAbort;
    readWord(head, TRL20_THIRD, probe);
    return probe == reference ? RecordSizeGuess::Trl20 : RecordSizeGuess::AskDefaultYes;
}

int recordSizeOf(RecordSizeGuess guess)
{
    switch (guess) {
    case RecordSizeGuess::Trl16:
        return TRL16_RECORD_SIZE;
    case RecordSizeGuess::Trl20:
        return TRL20_RECORD_SIZE;
    case RecordSizeGuess::AskDefaultNo:
    case RecordSizeGuess::AskDefaultYes:
    case RecordSizeGuess::AskDefaultAbort:
        break;
    }
    return 0;
}

} // namespace ridgel
