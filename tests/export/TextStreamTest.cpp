// The profile text written in pieces through a bounded buffer: the same bytes as the text
// built whole, on the sample log and on a large generated profile, and a failing device.
#include "export/ChunkWriter.h"
#include "export/TextExport.h"
#include "profile/ProfileBuilder.h"
#include "support/FailingDevice.h"
#include "track/SerialDateTime.h"
#include "track/TrackOpen.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace ridgel {
namespace {

    // A profile of `count` points that meets every branch of the line writer: runs of points
    // within one metre, negative and fractional altitudes, midnights, years before 1000,
    // distances beyond 2^31 m, over many days. The same points on every run.
    std::vector<ProfilePoint> generatedProfile(int count)
    {
        std::vector<ProfilePoint> points;
        points.reserve(static_cast<std::size_t>(count));
        std::uint64_t state = 0x9E3779B97F4A7C15u;
        const auto next = [&state] {
            state = state * 6364136223846793005u + 1442695040888963407u;
            return static_cast<std::uint32_t>(state >> 33);
        };
        double distance = 0;
        std::int64_t seconds = 1378252800; // 2013/09/04 00:00:00
        for (int i = 0; i < count; ++i) {
            const std::uint32_t r = next();
            distance += (r % 7) * 0.37;
            seconds += 1 + static_cast<std::int64_t>(r >> 20) % 97;
            // Now and then a time far back in the calendar, and one exactly at midnight.
            std::int64_t pointSeconds = seconds;
            if (r % 4099 == 0)
                pointSeconds = -62000000000 + seconds; // a year below 1000
            if (r % 1021 == 0)
                pointSeconds = seconds - seconds % 86400;
            const float altitude = static_cast<float>(static_cast<int>(r % 400000) - 50000) / 97.0f;
            // One point past the int32 range: pinned to its largest value.
            const float pointDistance = i == count / 2 ? 3.0e9f : static_cast<float>(distance);
            points.push_back(
                ProfilePoint { pointDistance, altitude, serialFromSeconds(pointSeconds) });
        }
        return points;
    }

    QByteArray streamed(const std::vector<ProfilePoint>& points, qsizetype bufferBytes)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writeProfileText(points, buffer, bufferBytes));
        return bytes;
    }

    QByteArray sha256(const QByteArray& bytes)
    {
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    }

    std::vector<ProfilePoint> sampleProfile()
    {
        const QString sample = QStringLiteral(RIDGEL_SOURCE_DIR "/examples/sample.trl");
        const OpenedTrack opened = openTrack(sample, [](RecordSizeGuess) { return 16; });
        EXPECT_EQ(opened.status, OpenStatus::Opened);
        ProfileSettings settings;
        settings.windowStart = opened.summary.firstTime;
        settings.windowEnd = opened.summary.lastTime;
        settings.averagingLimit = static_cast<std::int16_t>(opened.summary.proposedMean + 1);
        settings.zoneOffsetSeconds = 32400; // +9:00
        BuildResult built = buildProfile(sample, opened.recordSize, settings);
        EXPECT_EQ(built.status, BuildStatus::Built);
        return std::move(built.profile.points);
    }

    // The digests and sizes of the text as it was built whole, in one byte array, before the
    // export learnt to stream. They pin the bytes; a deliberate change of the text format
    // replaces them with the digests printed by a failing run.
    struct Golden {
        const char* name;
        qsizetype size;
        const char* sha256;
    };
    const Golden SAMPLE { "sample", 87875,
        "3cf3a081b6fbc25ec8517e3da2ff6588332181b2bf8c5f0102415fe743e3fada" };
    const Golden GENERATED { "generated", 9479474,
        "cc589b5d4ef9690ce977d78e337e1f23d0d93084d6da7f7aedbca6904841f6ef" };
    constexpr int GENERATED_POINTS = 400000;

    struct BufferCase {
        const char* name;
        qsizetype bytes;
    };

    class TextStreamTest : public testing::TestWithParam<BufferCase> { };

    // The default buffer, and buffers so small that lines end at every possible place.
    TEST_P(TextStreamTest, GivesTheBytesOfTheWholeText)
    {
        for (const auto& [golden, points] : { std::pair { SAMPLE, sampleProfile() },
                 std::pair { GENERATED, generatedProfile(GENERATED_POINTS) } }) {
            const QByteArray text = streamed(points, GetParam().bytes);
            EXPECT_EQ(text.size(), golden.size) << golden.name;
            EXPECT_EQ(sha256(text), QByteArray(golden.sha256)) << golden.name;
        }
    }

    INSTANTIATE_TEST_SUITE_P(Buffers, TextStreamTest,
        testing::Values(BufferCase { "Default", ChunkWriter::DEFAULT_BYTES },
            BufferCase { "OneLine", 64 }, BufferCase { "Odd", 4099 }),
        [](const testing::TestParamInfo<BufferCase>& param) {
            return std::string(param.param.name);
        });

    TEST(TextStream, StopsAtTheFirstFailedWrite)
    {
        const std::vector<ProfilePoint> points = generatedProfile(50000);
        QByteArray bytes;
        QBuffer target(&bytes);
        target.open(QIODevice::WriteOnly);
        test::FailingDevice device(target, 100000);
        EXPECT_FALSE(writeProfileText(points, device, 4096));
        // The writer gave up at the failure: nothing beyond the limit was offered again.
        EXPECT_EQ(device.bytesPassedOn(), 100000);
        EXPECT_EQ(bytes, profileText(points).left(100000));
    }

} // namespace
} // namespace ridgel
