// Record-size recognition over logged files and crafted probe words, short files included.
#include "track/RecordSize.h"

#include "support/TrlFixture.h"
#include "track/TrlFormat.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ridgel {
namespace {

using test::Fix;
using Bytes = std::vector<unsigned char>;

// A time whose upper 16 bits change `step` seconds after it.
constexpr std::uint32_t beforeBoundary(std::uint32_t step) { return 0x6510'0000u - step; }

constexpr std::uint32_t T = 0x6510'0100u; // the upper half stays 0x6510 for minutes

// Records as the logger writes them, one for each time.
Bytes logged(const std::vector<std::uint32_t>& times, int recordSize)
{
    std::vector<Fix> fixes;
    for (std::uint32_t time : times)
        fixes.push_back(Fix { time, 35.6f, 139.2f, 512.0f });
    const QByteArray bytes = test::trlBytes(fixes, recordSize);
    return Bytes(bytes.begin(), bytes.end());
}

// `size` bytes of 0xEE with little-endian words at the given offsets (cut at the end).
Bytes crafted(std::size_t size, const std::vector<std::pair<std::size_t, std::uint16_t>>& words)
{
    Bytes bytes(size, 0xEE);
    for (auto [offset, word] : words) {
        if (offset < size)
            bytes[offset] = static_cast<unsigned char>(word);
        if (offset + 1 < size)
            bytes[offset + 1] = static_cast<unsigned char>(word >> 8);
    }
    return bytes;
}

struct RecognitionCase {
    std::string name;
    Bytes head;
    RecordSizeGuess expected;
};

void PrintTo(const RecognitionCase& c, std::ostream* os) { *os << c.name; }

class RecognitionTest : public ::testing::TestWithParam<RecognitionCase> { };

TEST_P(RecognitionTest, GivesTheExpectedGuess)
{
    const Bytes& head = GetParam().head;
    // The caller hands over at most the recognition head of the file.
    const std::size_t shown = std::min<std::size_t>(head.size(), RECOGNITION_HEAD_BYTES);
    EXPECT_EQ(recogniseRecordSize(std::span(head.data(), shown)), GetParam().expected);
}

const auto caseName = [](const auto& p) { return p.param.name; };

INSTANTIATE_TEST_SUITE_P(LoggedFiles, RecognitionTest,
    ::testing::Values(RecognitionCase { "trl16_sharing_upper_half",
                          logged({ T, T + 1, T + 2, T + 3 }, 16), RecordSizeGuess::Trl16 },
        RecognitionCase { "trl16_boundary_between_records_1_and_2",
            logged({ beforeBoundary(2), beforeBoundary(1), beforeBoundary(0) }, 16),
            RecordSizeGuess::AskDefaultNo },
        // Record 1's latitude upper half (offset 22) differs from the time's.
        RecognitionCase { "trl16_boundary_between_records_0_and_1",
            logged({ beforeBoundary(1), beforeBoundary(0), beforeBoundary(0) + 1 }, 16),
            RecordSizeGuess::AskDefaultAbort },
        // Bytes 18-19 are the unused tail of record 0: zero, unlike the time's upper half.
        RecognitionCase {
            "trl20_sharing_upper_half", logged({ T, T + 1, T + 2 }, 20), RecordSizeGuess::Trl20 },
        RecognitionCase { "trl20_boundary_between_records_1_and_2",
            logged({ beforeBoundary(2), beforeBoundary(1), beforeBoundary(0) }, 20),
            RecordSizeGuess::AskDefaultYes },
        RecognitionCase { "trl20_boundary_between_records_0_and_1",
            logged({ beforeBoundary(1), beforeBoundary(0), beforeBoundary(0) + 1 }, 20),
            RecordSizeGuess::AskDefaultAbort },
        // 32 bytes: offset 34 lies past the end and repeats the word from offset 18.
        RecognitionCase { "trl16_two_records", logged({ T, T + 1 }, 16), RecordSizeGuess::Trl16 },
        // 40 bytes: offset 42 lies past the end and repeats the word from offset 22.
        RecognitionCase { "trl20_two_records", logged({ T, T + 1 }, 20), RecordSizeGuess::Trl20 }),
    caseName);

INSTANTIATE_TEST_SUITE_P(ProbeWords, RecognitionTest,
    ::testing::Values(RecognitionCase { "equal_18_equal_34",
                          crafted(44, { { 2, 0xABCD }, { 18, 0xABCD }, { 34, 0xABCD } }),
                          RecordSizeGuess::Trl16 },
        RecognitionCase { "equal_18_differ_34",
            crafted(44, { { 2, 0xABCD }, { 18, 0xABCD }, { 34, 0xABCE } }),
            RecordSizeGuess::AskDefaultNo },
        RecognitionCase { "differ_18_equal_22_equal_42",
            crafted(44, { { 2, 0xABCD }, { 18, 0x0000 }, { 22, 0xABCD }, { 42, 0xABCD } }),
            RecordSizeGuess::Trl20 },
        RecognitionCase { "differ_18_equal_22_differ_42",
            crafted(44, { { 2, 0xABCD }, { 18, 0x0000 }, { 22, 0xABCD }, { 42, 0xBBCD } }),
            RecordSizeGuess::AskDefaultYes },
        RecognitionCase { "differ_18_differ_22",
            crafted(44, { { 2, 0xABCD }, { 18, 0x0000 }, { 22, 0xABCC }, { 42, 0xABCD } }),
            RecordSizeGuess::AskDefaultAbort },
        // A file that would pass both tests is taken as 16-byte records.
        RecognitionCase { "both_tests_pass",
            crafted(44,
                { { 2, 0xABCD }, { 18, 0xABCD }, { 22, 0xABCD }, { 34, 0xABCD }, { 42, 0xABCD } }),
            RecordSizeGuess::Trl16 },
        // Word 18 differs only in its upper byte; a comparison of both bytes sees it.
        RecognitionCase { "upper_byte_counts",
            crafted(44, { { 2, 0xABCD }, { 18, 0xACCD }, { 22, 0xACCD }, { 34, 0xABCD } }),
            RecordSizeGuess::AskDefaultAbort }),
    caseName);

INSTANTIATE_TEST_SUITE_P(ShortFiles, RecognitionTest,
    ::testing::Values(RecognitionCase { "empty", {}, RecordSizeGuess::AskDefaultAbort },
        RecognitionCase { "one_byte", { 0xCD }, RecordSizeGuess::AskDefaultAbort },
        // What there is of bytes 18-19 would match, but the probe is not wholly in the file.
        RecognitionCase { "nineteen_bytes", crafted(19, { { 2, 0xABCD }, { 18, 0xABCD } }),
            RecordSizeGuess::AskDefaultAbort },
        // Offset 34 lies past the end, so it repeats offset 18's word.
        RecognitionCase { "twenty_bytes_equal_18", crafted(20, { { 2, 0xABCD }, { 18, 0xABCD } }),
            RecordSizeGuess::Trl16 },
        // Offset 22 lies past the end and repeats offset 18's differing word.
        RecognitionCase { "twenty_bytes_differ_18", crafted(20, { { 2, 0xABCD }, { 18, 0x0000 } }),
            RecordSizeGuess::AskDefaultAbort },
        // Offset 34 gets one byte from the file; its upper byte stays from offset 18.
        RecognitionCase { "probe_34_half_in_file_keeps_upper_byte",
            crafted(35, { { 2, 0xABCD }, { 18, 0xABCD }, { 34, 0x00CD } }),
            RecordSizeGuess::Trl16 },
        RecognitionCase { "probe_34_half_in_file_low_byte_differs",
            crafted(35, { { 2, 0xABCD }, { 18, 0xABCD }, { 34, 0x00CE } }),
            RecordSizeGuess::AskDefaultNo },
        RecognitionCase { "probe_42_half_in_file_keeps_upper_byte",
            crafted(43, { { 2, 0xABCD }, { 18, 0x0000 }, { 22, 0xABCD }, { 42, 0x00CD } }),
            RecordSizeGuess::Trl20 },
        // Offset 22 takes its upper byte from offset 18's word, then offset 42 repeats it.
        RecognitionCase { "probe_22_half_in_file_keeps_upper_byte_of_18",
            crafted(23, { { 2, 0xABCD }, { 18, 0xABCC }, { 22, 0x00CD } }),
            RecordSizeGuess::Trl20 }),
    caseName);

TEST(RecordSizeOf, SettlesOnlyRecognisedSizes)
{
    EXPECT_EQ(recordSizeOf(RecordSizeGuess::Trl16), 16);
    EXPECT_EQ(recordSizeOf(RecordSizeGuess::Trl20), 20);
    EXPECT_EQ(recordSizeOf(RecordSizeGuess::AskDefaultNo), 0);
    EXPECT_EQ(recordSizeOf(RecordSizeGuess::AskDefaultYes), 0);
    EXPECT_EQ(recordSizeOf(RecordSizeGuess::AskDefaultAbort), 0);
}

} // namespace
} // namespace ridgel
