// What the batch command writes: the window's own bytes, the summary and the full-precision points.
#include "CliTestSupport.h"
#include "chart/ChartImage.h"
#include "chart/ChartLayout.h"
#include "export/PngWriter.h"
#include "export/TextExport.h"
#include "profile/ProfileBuilder.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSet>

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <ostream>

namespace ridgel::test {
namespace {

    // Nine hours in seconds, the offset of --zone "+9:00". The expected in-process profiles here
    // are built with it.
    constexpr std::int32_t TOKYO_OFFSET = 32400;

    // The window's path from fixed settings to the exported bytes, all in this process.
    struct WindowResult {
        // Built from the log file with the settings the command is expected to derive. Its points
        // are the reference for the summary and the output files.
        Profile profile;
        // Laid out from the profile's points and altitude range at the given exaggeration; the
        // summary's chart fields are compared with it.
        ChartLayout layout;
        // Exported bytes, compared whole with the files the command writes.
        QByteArray png;
        QByteArray text;
    };

    // Rebuilds in-process what the command should produce, in order: profile, layout, rendered PNG
    // and profile text. A failed build or an impossible layout records a non-fatal failure with
    // its reason and returns nullopt, so callers must ASSERT on the result before using it.
    std::optional<WindowResult> windowResult(const QString& track, int recordSize,
        const ProfileSettings& settings, std::int16_t exaggeration)
    {
        BuildResult built = buildProfile(track, recordSize, settings);
        if (built.status != BuildStatus::Built) {
            ADD_FAILURE() << built.message.toStdString();
            return std::nullopt;
        }
        WindowResult result;
        result.profile = std::move(built.profile);
        // The layout reads the profile already moved into result, so this step has to come after
        // the move and not read from built.
        const std::optional<ChartLayout> layout = layoutChart(ChartInput { result.profile.points,
            result.profile.minAltitude, result.profile.maxAltitude, exaggeration });
        if (!layout) {
            ADD_FAILURE() << "the chart cannot be laid out";
            return std::nullopt;
        }
        result.layout = *layout;
        // The PNG is written into memory, so the comparison needs no temporary file.
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writePng(renderChart(result.layout), png));
        result.png = png.data();
        result.text = profileText(result.profile.points);
        return result;
    }

    // Reads the command's standard output as a single JSON document. On a parse error it records
    // the failure with the raw output and returns an empty object, so later lookups fail their own
    // checks.
    QJsonObject jsonOf(const CliRun& run)
    {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(run.standardOutput, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << run.standardOutput.toStdString();
        return document.object();
    }

    // JSON numbers come back as doubles; narrowing them to float lets them be compared exactly
    // with the profile's float fields.
    float floatOf(const QJsonObject& json, const char* key)
    {
        return static_cast<float>(json.value(QLatin1String(key)).toDouble());
    }

    qint64 integerOf(const QJsonObject& json, const char* key)
    {
        // -1 stands in for a missing or non-integer value, so an absent key shows up as -1 in the
        // failure output.
        return json.value(QLatin1String(key)).toInteger(-1);
    }

    // Local time of a UTC second in a zone, as the points file writes it.
    QString localText(std::int64_t utc, std::int32_t offset)
    {
        // Adds the offset and then formats in UTC, so the text does not depend on the machine's
        // own time zone.
        return QDateTime::fromSecsSinceEpoch(utc + offset, Qt::UTC)
            .toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    }

    struct OutputCase {
        const char* name;
        // Number of fixes in the synthetic walk written as the log.
        int fixes;
        int recordSize;
        QStringList arguments; // besides --zone "+9:00", the outputs and the log
        std::uint32_t windowStart; // UTC, relative to WALK_START
        std::uint32_t windowEnd;
        // The averaging limit as ProfileSettings takes it, one more than the mean the command
        // uses. For example --mean 0 gives 1, --mean -999 gives -998, and the proposed mean of 2
        // gives 3.
        std::int16_t averagingLimit;
        std::int16_t exaggeration;
    };

    void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

    class CliOutputTest : public CliTest, public testing::WithParamInterface<OutputCase> { };

    // Runs the command with PNG and text outputs, then builds the same window in-process and
    // demands byte equality. Any difference between how the command and the window turn settings
    // into a profile breaks this test.
    TEST_P(CliOutputTest, PictureAndTextAreTheWindowsBytes)
    {
        const OutputCase& c = GetParam();
        const QString track = writeTrack(QStringLiteral("walk.trl"), walk(c.fixes), c.recordSize);
        const CliRun result = run(c.arguments
            + QStringList { QStringLiteral("--zone"), QStringLiteral("+9:00"),
                QStringLiteral("--png"), path(QStringLiteral("chart.png")),
                QStringLiteral("--text"), path(QStringLiteral("profile.txt")), track });
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        // Naming file outputs without --json must leave standard output empty.
        EXPECT_TRUE(result.standardOutput.isEmpty()) << "no summary unless asked for";

        ProfileSettings settings;
        settings.windowStart = WALK_START + c.windowStart;
        settings.windowEnd = WALK_START + c.windowEnd;
        settings.averagingLimit = c.averagingLimit;
        settings.zoneOffsetSeconds = TOKYO_OFFSET;
        const std::optional<WindowResult> expected
            = windowResult(track, c.recordSize, settings, c.exaggeration);
        ASSERT_TRUE(expected);
        const QByteArray png = readAll(path(QStringLiteral("chart.png")));
        // The PNG signature is checked first, so a file that is not a PNG at all is reported
        // plainly before the byte comparison.
        EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
        EXPECT_EQ(png, expected->png);
        EXPECT_EQ(readAll(path(QStringLiteral("profile.txt"))), expected->text);
    }

    const QString START = QStringLiteral("--start");
    const QString END = QStringLiteral("--end");

    // Worked numbers for the third case. "17:06:00" Tokyo is 08:06:00 UTC, 51 s after the first
    // fix at 08:05:09, hence window end 51. --mean 0 gives limit 1, and --exaggeration 7 goes
    // through unchanged.
    INSTANTIATE_TEST_SUITE_P(Settings, CliOutputTest,
        testing::Values(
            // Defaults: the whole log, the proposed mean (third fix minus first: 2 s),
            // exaggeration 1.
            OutputCase { "Defaults", 60, 16, {}, 0, 59, 3, 1 },
            OutputCase { "Defaults20ByteRecords", 60, 20, {}, 0, 59, 3, 1 },
            // Pickers in Tokyo time: 17:05:19 is 08:05:19 UTC, ten seconds after the first fix.
            OutputCase { "WindowMeanExaggeration", 60, 16,
                { START, QStringLiteral("2013/09/04 17:05:19"), END,
                    QStringLiteral("2013/09/04 17:06:00"), QStringLiteral("--mean"),
                    QStringLiteral("0"), QStringLiteral("--exaggeration"), QStringLiteral("7") },
                10, 51, 1, 7 },
            OutputCase { "NegativeMeanAveragesNothing", 60, 16,
                { QStringLiteral("--mean"), QStringLiteral("-999") }, 0, 59, -998, 1 },
            // About 4.7 km: more than 2048 m, so the chart is scaled to 2048 pixels of distance.
            OutputCase { "LongerThanTheWidestChart", 300, 16,
                { QStringLiteral("--exaggeration"), QStringLiteral("30") }, 0, 299, 3, 30 }),
        [](const testing::TestParamInfo<OutputCase>& param) {
            return std::string(param.param.name);
        });

    // One run with a start time, a mean and an exaggeration. The summary's key set, key order and
    // values are then checked against an in-process rebuild of that window.
    TEST_F(CliTest, SummaryHoldsTheLogTheProfileAndTheChart)
    {
        const QString track = writeTrack(QStringLiteral("walk.trl"), walk(60));
        const CliRun result = run({ QStringLiteral("--zone"), QStringLiteral("+9:00"), START,
            QStringLiteral("2013/09/04 17:05:19"), QStringLiteral("--mean"), QStringLiteral("4"),
            QStringLiteral("--exaggeration"), QStringLiteral("5"), track });
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QJsonObject json = jsonOf(result);

        // The exact key list, in the order the output must use; an added or missing key fails the
        // set comparison.
        const QStringList keys { "record_size", "record_count", "first_time_utc", "last_time_utc",
            "proposed_mean", "window_start_utc", "window_end_utc", "points", "min_altitude",
            "max_altitude", "total_distance_m", "chart_width", "chart_height", "base_altitude",
            "plot_height", "metres_per_pixel", "proposed_exaggeration", "duration_s", "start_local",
            "end_local", "ascent_m", "descent_m", "ascent_threshold_m", "ascent_by_threshold",
            "average_speed_kmh", "lowest_at_m", "lowest_at_local", "highest_at_m",
            "highest_at_local", "format", "skipped_points" };
        const QStringList present = json.keys();
        EXPECT_EQ(
            QSet<QString>(present.begin(), present.end()), QSet<QString>(keys.begin(), keys.end()));
        // The keys come in this order: the chart's first, the totals after them.
        qsizetype previous = -1;
        // Looks for each key's quoted name in the raw text. A QJsonObject keeps its keys sorted,
        // so only the raw output can show the order.
        for (const QString& key : keys) {
            const qsizetype at = result.standardOutput.indexOf("\"" + key.toUtf8() + "\":");
            EXPECT_GT(at, previous) << key.toStdString();
            previous = at;
        }

        EXPECT_EQ(integerOf(json, "record_size"), 16);
        EXPECT_EQ(integerOf(json, "record_count"), 60);
        EXPECT_EQ(integerOf(json, "first_time_utc"), WALK_START);
        EXPECT_EQ(integerOf(json, "last_time_utc"), WALK_START + 59);
        EXPECT_EQ(integerOf(json, "proposed_mean"), 2);
        // "17:05:19" in Tokyo is 08:05:19 UTC, ten seconds after the first fix.
        EXPECT_EQ(integerOf(json, "window_start_utc"), WALK_START + 10);
        EXPECT_EQ(integerOf(json, "window_end_utc"), WALK_START + 59);

        ProfileSettings settings;
        settings.windowStart = WALK_START + 10;
        settings.windowEnd = WALK_START + 59;
        // --mean 4 becomes averaging limit 5.
        settings.averagingLimit = 5;
        settings.zoneOffsetSeconds = TOKYO_OFFSET;
        const std::optional<WindowResult> expected = windowResult(track, 16, settings, 5);
        ASSERT_TRUE(expected);
        const Profile& profile = expected->profile;
        const ChartLayout& layout = expected->layout;
        EXPECT_EQ(integerOf(json, "points"), static_cast<qint64>(profile.points.size()));
        // Nine significant digits carry a float exactly, so the values come back bit for bit.
        EXPECT_EQ(floatOf(json, "min_altitude"), profile.minAltitude);
        EXPECT_EQ(floatOf(json, "max_altitude"), profile.maxAltitude);
        EXPECT_EQ(floatOf(json, "total_distance_m"), profile.points.back().Distance);
        EXPECT_EQ(integerOf(json, "chart_width"), layout.chartWidth);
        // The chart height is the plot height plus a fixed 10 pixels.
        EXPECT_EQ(integerOf(json, "chart_height"), layout.plotHeight + 10);
        EXPECT_EQ(integerOf(json, "base_altitude"), layout.baseAltitude);
        EXPECT_EQ(integerOf(json, "plot_height"), layout.plotHeight);
        EXPECT_EQ(floatOf(json, "metres_per_pixel"), layout.metresPerPixel);
        EXPECT_EQ(integerOf(json, "proposed_exaggeration"), layout.proposedExaggeration);
    }

    // The figures of the sample log were worked out apart from the program (see the totals
    // test of the profile layer): a script over the --points output, values taken back to
    // 32-bit floats, the ascent from a zig-zag list of turning points.
    TEST_F(CliTest, SummaryCarriesTheTotalsWithTheChosenThreshold)
    {
        const QString sample = QStringLiteral(RIDGEL_SOURCE_DIR "/examples/sample.trl");
        // 5 is the default threshold, so it is exercised by leaving the option out, and 10 by
        // passing it explicitly.
        for (const char* threshold : { "5", "10" }) {
            QStringList arguments { QStringLiteral("--zone"), QStringLiteral("+9:00"), sample };
            if (std::string_view(threshold) != "5")
                arguments << QStringLiteral("--ascent-threshold") << QString::fromLatin1(threshold);
            const CliRun result = run(arguments);
            ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
            const QJsonObject json = jsonOf(result);
            EXPECT_EQ(integerOf(json, "duration_s"), 3597);
            EXPECT_EQ(json.value(QLatin1String("start_local")).toString(),
                QStringLiteral("2023/09/16 09:43:17"));
            EXPECT_EQ(json.value(QLatin1String("end_local")).toString(),
                QStringLiteral("2023/09/16 10:43:14"));
            EXPECT_EQ(floatOf(json, "lowest_at_m"), 4.13645506f);
            EXPECT_EQ(json.value(QLatin1String("lowest_at_local")).toString(),
                QStringLiteral("2023/09/16 09:43:19"));
            EXPECT_EQ(floatOf(json, "highest_at_m"), 2706.88892f);
            EXPECT_EQ(json.value(QLatin1String("highest_at_local")).toString(),
                QStringLiteral("2023/09/16 10:15:27"));
            EXPECT_NEAR(json.value(QLatin1String("average_speed_kmh")).toDouble(), 5.12208334, 1e-7);

            const QJsonObject byThreshold
                = json.value(QLatin1String("ascent_by_threshold")).toObject();
            const struct {
                const char* key;
                double ascent;
                double descent;
            } expected[] = { { "0", 1064.8944702, 1054.9153137 }, { "2", 645.7936096, 634.5904846 },
                { "5", 551.4082947, 540.2051697 }, { "10", 545.8015137, 540.2051697 } };
            // The same four thresholds are reported whichever one is chosen. The top-level ascent
            // and descent must equal the entry for the chosen threshold.
            EXPECT_EQ(byThreshold.size(), 4);
            for (const auto& e : expected) {
                const QJsonObject figures = byThreshold.value(QLatin1String(e.key)).toObject();
                EXPECT_NEAR(figures.value(QLatin1String("ascent_m")).toDouble(), e.ascent, 1e-4)
                    << e.key;
                EXPECT_NEAR(figures.value(QLatin1String("descent_m")).toDouble(), e.descent, 1e-4)
                    << e.key;
                if (std::string_view(e.key) == threshold) {
                    EXPECT_NEAR(json.value(QLatin1String("ascent_m")).toDouble(), e.ascent, 1e-4);
                    EXPECT_NEAR(json.value(QLatin1String("descent_m")).toDouble(), e.descent, 1e-4);
                }
            }
            // The chosen threshold is echoed as a number, not as text.
            EXPECT_EQ(json.value(QLatin1String("ascent_threshold_m")).toDouble(),
                std::stod(threshold));
        }
    }

    // The points file is compared with an in-process build of the same window. Lines end in LF
    // only, a header comes first, and then one line follows per profile point.
    TEST_F(CliTest, PointsFileHoldsEveryPointAtFullPrecision)
    {
        // Tokyo's midnight falls inside the log: the points file writes 00:00:00 where the
        // text export writes the date alone.
        const std::uint32_t start = 1378306798; // 2013/09/04 23:59:58 in Tokyo
        const QString track = writeTrack(QStringLiteral("midnight.trl"), walk(20, start));
        const CliRun result
            = run({ QStringLiteral("--zone"), QStringLiteral("+9:00"), QStringLiteral("--points"),
                path(QStringLiteral("points.csv")), QStringLiteral("--json"), track });
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const qint64 pointCount = integerOf(jsonOf(result), "points");

        const QByteArray csv = readAll(path(QStringLiteral("points.csv")));
        EXPECT_FALSE(csv.contains('\r'));
        ASSERT_TRUE(csv.endsWith('\n'));
        // Dropping the final newline before splitting avoids an empty last element, so the list
        // holds the header plus one entry per point.
        const QList<QByteArray> lines = csv.chopped(1).split('\n');
        ASSERT_EQ(lines.size(), pointCount + 1);
        EXPECT_EQ(lines.front(), QByteArray("distance_m,altitude_m,local_time"));

        ProfileSettings settings;
        settings.windowStart = start;
        settings.windowEnd = start + 19;
        // No --mean is given, so the walk's proposed mean of 2 applies and the averaging limit is
        // 3.
        settings.averagingLimit = 3;
        settings.zoneOffsetSeconds = TOKYO_OFFSET;
        const BuildResult built = buildProfile(track, 16, settings);
        ASSERT_EQ(built.status, BuildStatus::Built);
        ASSERT_EQ(static_cast<qint64>(built.profile.points.size()), pointCount);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QList<QByteArray> fields = lines[i].split(',');
            ASSERT_EQ(fields.size(), 3) << lines[i].toStdString();
            const ProfilePoint& point = built.profile.points[static_cast<std::size_t>(i - 1)];
            // Parsed back as float, the full-precision text must give exactly the stored value.
            EXPECT_EQ(fields[0].toFloat(), point.Distance) << lines[i].toStdString();
            EXPECT_EQ(fields[1].toFloat(), point.Altitude) << lines[i].toStdString();
            // No position repeats in the walk, so point k is centred on fix k + 1.
            EXPECT_EQ(QString::fromLatin1(fields[2]), localText(start + i, TOKYO_OFFSET));
        }
        // Point 2 is centred on fix 3, two seconds after 23:59:58 Tokyo, which is local midnight.
        // That line must carry its explicit 00:00:00.
        EXPECT_TRUE(csv.contains(",2013/09/05 00:00:00\n"));
    }

    TEST_F(CliTest, ProposedMeanIsTakenAsTheFourDigitFieldShowsIt)
    {
        // The third fix lies 12345 s before the first: the proposal -12345 keeps only its
        // last four characters in the field, so the create command reads 2345 and averages
        // the 5-second gaps that follow, but not the 3000-second pause near the end (a
        // field of five positions would read 12345 and average it). The window opens at
        // that third fix, so every fix of the log lies inside it.
        std::vector<Fix> fixes = walk(40, WALK_START, 5);
        fixes[1].time = WALK_START + 1;
        // The proposed mean is the third fix's time minus the first's, here -12345.
        fixes[2].time = WALK_START - 12345;
        // Delays the last ten fixes by 3000 s, creating the pause that only a limit of five digits
        // or more would average over.
        for (std::size_t i = 30; i < fixes.size(); ++i)
            fixes[i].time += 3000;
        const QString track = writeTrack(QStringLiteral("odd.trl"), fixes);
        const auto pointsWith = [&](const QStringList& mean, const QString& name) {
            // "13:39:24" Tokyo is 04:39:24 UTC. That is 12345 s (3 h 25 min 45 s) before the first
            // fix at 08:05:09, so the window opens exactly at the moved third fix.
            const CliRun result = run(mean
                + QStringList { QStringLiteral("--zone"), QStringLiteral("+9:00"), START,
                    QStringLiteral("2013/09/04 13:39:24"), QStringLiteral("--points"), path(name),
                    QStringLiteral("--json"), track });
            EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
            // The proposal comes from the log, so every run reports -12345 whatever --mean is.
            EXPECT_EQ(integerOf(jsonOf(result), "proposed_mean"), -12345);
            return readAll(path(name));
        };
        const QByteArray proposed = pointsWith({}, QStringLiteral("proposed.csv"));
        EXPECT_EQ(proposed,
            pointsWith({ QStringLiteral("--mean"), QStringLiteral("2345") },
                QStringLiteral("read-back.csv")));
        // --mean 0 averages none of the 5-second gaps, so its points must differ.
        EXPECT_NE(proposed,
            pointsWith(
                { QStringLiteral("--mean"), QStringLiteral("0") }, QStringLiteral("none.csv")));
        // 9999 also spans the 3000-second pause, so its points differ from the 2345 reading.
        EXPECT_NE(proposed,
            pointsWith({ QStringLiteral("--mean"), QStringLiteral("9999") },
                QStringLiteral("longest.csv")));
    }

    // --mean N averages neighbours up to N seconds apart, as the window's field does: a log
    // whose every gap is exactly N is averaged at N and not at N - 1.
    TEST_F(CliTest, MeanAveragesGapsOfExactlyThatLength)
    {
        // Every gap in this walk is exactly 10 s.
        const QString track = writeTrack(QStringLiteral("ten.trl"), walk(40, WALK_START, 10));
        const auto pointsWith = [&](const char* mean) {
            // Each mean writes its own file, so all three results can be compared after the runs.
            const QString out = path(QStringLiteral("mean%1.csv").arg(QLatin1String(mean)));
            const CliRun result = run({ QStringLiteral("--zone"), QStringLiteral("+9:00"),
                QStringLiteral("--mean"), QLatin1String(mean), QStringLiteral("--points"), out,
                track });
            EXPECT_EQ(result.exitCode, 0) << result.standardError.toStdString();
            return readAll(out);
        };
        const QByteArray atTheGap = pointsWith("10");
        // A limit of 11 covers the same 10-second gaps as 10, giving identical points. A limit of
        // 9 covers none of them.
        EXPECT_EQ(atTheGap, pointsWith("11"));
        EXPECT_NE(atTheGap, pointsWith("9"));
    }

    struct ZoneCase {
        const char* name;
        const char* timeZone; // the system's
        const char* zone; // --zone, or nullptr for the system's entry
        // Every case's text names the same UTC instant, 08:05:19.
        const char* localStart; // 08:05:19 UTC in that zone
    };

    void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.name; }

    class CliZoneRunTest : public CliTest, public testing::WithParamInterface<ZoneCase> { };

    // TZ is set in the command's environment. With a null zone, no --zone is passed and the
    // command falls back to the system's list entry.
    TEST_P(CliZoneRunTest, TurnsLocalStartIntoUtc)
    {
        const ZoneCase& c = GetParam();
        const QString track = writeTrack(QStringLiteral("walk.trl"), walk(60));
        QStringList arguments { START, QString::fromUtf8(c.localStart), track };
        if (c.zone)
            arguments << QStringLiteral("--zone") << QString::fromUtf8(c.zone);
        const CliRun result
            = runCli(arguments, { QStringLiteral("TZ=") + QString::fromUtf8(c.timeZone) });
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QJsonObject json = jsonOf(result);
        EXPECT_EQ(integerOf(json, "window_start_utc"), WALK_START + 10);
        // The end defaults to the last fix, whatever the zone.
        EXPECT_EQ(integerOf(json, "window_end_utc"), WALK_START + 59);
    }

    // Worked: 13:50:19 minus 5:45, 04:35:19 plus 3:30 and 21:05:19 minus 13:00 each give 08:05:19
    // UTC. St John's in summer keeps the standard -3:30, so its 04:35:19 maps to the same instant.
    INSTANTIATE_TEST_SUITE_P(Zones, CliZoneRunTest,
        testing::Values(ZoneCase { "UtcAsTyped", "Asia/Tokyo", "0", "2013/09/04 08:05:19" },
            ZoneCase { "UtcAsListed", "Asia/Tokyo", " 0", "2013/09/04 08:05:19" },
            ZoneCase { "Kathmandu", "Asia/Tokyo", "+5:45", "2013/09/04 13:50:19" },
            ZoneCase { "Newfoundland", "Asia/Tokyo", "-3:30", "2013/09/04 04:35:19" },
            ZoneCase { "Tonga", "UTC", "+13:00", "2013/09/04 21:05:19" },
            ZoneCase { "SystemTokyo", "Asia/Tokyo", nullptr, "2013/09/04 17:05:19" },
            // September is summer time there; the standard offset -3:30 still counts.
            ZoneCase {
                "SystemStJohnsInSummer", "America/St_Johns", nullptr, "2013/09/04 04:35:19" }),
        [](const testing::TestParamInfo<ZoneCase>& param) {
            return std::string(param.param.name);
        });

    TEST_F(CliTest, PictureNeedsNoDisplay)
    {
        // Without QT_QPA_PLATFORM and without a display the command picks the offscreen
        // platform itself and paints the same chart.
        const QString track = writeTrack(QStringLiteral("walk.trl"), walk(60));
        // The second list names environment variables removed for that run; here they are the
        // platform and display settings.
        const CliRun set = run({ QStringLiteral("--png"), path(QStringLiteral("set.png")), track });
        const CliRun unset
            = run({ QStringLiteral("--png"), path(QStringLiteral("unset.png")), track },
                { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY"),
                    QStringLiteral("WAYLAND_DISPLAY") });
        ASSERT_EQ(set.exitCode, 0) << set.standardError.toStdString();
        ASSERT_EQ(unset.exitCode, 0) << unset.standardError.toStdString();
        EXPECT_FALSE(readAll(path(QStringLiteral("unset.png"))).isEmpty());
        // Both runs must paint identical bytes, so the platform the command picks for itself
        // changes nothing in the chart.
        EXPECT_EQ(
            readAll(path(QStringLiteral("unset.png"))), readAll(path(QStringLiteral("set.png"))));
    }

    TEST_F(CliTest, SuccessfulSaveReplacesAnEarlierFile)
    {
        const QString track = writeTrack(QStringLiteral("walk.trl"), walk(60));
        // A 100000-byte file of 'x', longer than the export. The file must be replaced whole, not
        // overwritten from the start with the old tail left behind.
        ASSERT_TRUE(writeFile(path(QStringLiteral("profile.txt")), QByteArray(100000, 'x')));
        const CliRun result
            = run({ QStringLiteral("--text"), path(QStringLiteral("profile.txt")), track });
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QByteArray text = readAll(path(QStringLiteral("profile.txt")));
        // The new content begins with the text export's first line.
        EXPECT_TRUE(text.startsWith("0,"));
        EXPECT_FALSE(text.contains('x'));
    }

    TEST_F(CliTest, SampleLogGivesAPlausibleSummary)
    {
        // A real log from the source tree; only relations and bounds are checked here, not exact
        // figures.
        const QString sample = QStringLiteral(RIDGEL_SOURCE_DIR "/examples/sample.trl");
        ASSERT_TRUE(QFileInfo::exists(sample)) << "examples/sample.trl is part of the repository";
        const CliRun result = run({ QStringLiteral("--points"), path(QStringLiteral("sample.csv")),
            QStringLiteral("--json"), sample });
        ASSERT_EQ(result.exitCode, 0) << result.standardError.toStdString();
        const QJsonObject json = jsonOf(result);
        // 31 is the full key list checked in the summary test.
        EXPECT_EQ(json.size(), 31); // with format and skipped_points

        const qint64 recordSize = integerOf(json, "record_size");
        EXPECT_TRUE(recordSize == 16 || recordSize == 20) << recordSize;
        // The record count is the file size divided by the detected record size.
        EXPECT_EQ(integerOf(json, "record_count"), QFileInfo(sample).size() / recordSize);
        // The default window is the whole log.
        EXPECT_EQ(integerOf(json, "window_start_utc"), integerOf(json, "first_time_utc"));
        EXPECT_EQ(integerOf(json, "window_end_utc"), integerOf(json, "last_time_utc"));
        EXPECT_LT(integerOf(json, "first_time_utc"), integerOf(json, "last_time_utc"));
        const qint64 points = integerOf(json, "points");
        EXPECT_GE(points, 2);
        // A profile has at least two points and at most two fewer than the log's records.
        EXPECT_LE(points, integerOf(json, "record_count") - 2);
        EXPECT_LE(floatOf(json, "min_altitude"), floatOf(json, "max_altitude"));
        EXPECT_GT(floatOf(json, "total_distance_m"), 0.0f);
        EXPECT_GE(integerOf(json, "chart_width"), 40);
        // Width stays between 40 and 2088 and the plot height at most 2048, the distance limit
        // noted in the output cases.
        EXPECT_LE(integerOf(json, "chart_width"), 2088);
        EXPECT_EQ(integerOf(json, "chart_height"), integerOf(json, "plot_height") + 10);
        EXPECT_LE(integerOf(json, "plot_height"), 2048);
        EXPECT_GE(floatOf(json, "metres_per_pixel"), 1.0f);
        EXPECT_GE(integerOf(json, "proposed_exaggeration"), 1);
        EXPECT_LE(integerOf(json, "proposed_exaggeration"), 999);

        const QByteArray csv = readAll(path(QStringLiteral("sample.csv")));
        EXPECT_TRUE(csv.startsWith("distance_m,altitude_m,local_time\n"));
        // One newline ends each point line plus one for the header.
        EXPECT_EQ(csv.count('\n'), points + 1);
    }

} // namespace
} // namespace ridgel::test
