// ridgel-cli on GPX, TCX, NMEA, IGC and gzip logs: the same profile as the trl log of the
// same fixes, the new JSON fields, and --record-size refused for anything but trl.
#include "cli/CliTestSupport.h"
#include "profile/ProfileBuilder.h"
#include "support/Gzip.h"
#include "support/LogFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <zlib.h>

namespace ridgel::test {
namespace {

    // The whole of standard output is parsed as a single JSON document; output that does not parse
    // gives an empty object.
    QJsonObject jsonOf(const CliRun& run) { return QJsonDocument::fromJson(run.standardOutput).object(); }

    // The fixes as the trl reader returns them: the other formats get exactly these floats.
    std::vector<Fix> trlRead(const std::vector<Fix>& fixes)
    {
        // Time, latitude and longitude are kept, and the altitude is replaced by the value the trl
        // file stores. Every other format is therefore written from the values a trl run reads,
        // which lets the exact formats match its output byte for byte.
        std::vector<Fix> read;
        for (const Fix& fix : fixes)
            read.push_back(Fix { fix.time, fix.latitude, fix.longitude, storedAltitude(fix) });
        return read;
    }

    using test::gzipped;

    class CliFormatsTest : public CliTest {
    protected:
        QString writeText(const QString& name, const QByteArray& bytes)
        {
            const QString file = path(name);
            // EXPECT rather than ASSERT, so the path is still returned; the run on it then shows
            // the failure.
            EXPECT_TRUE(writeFile(file, bytes));
            return file;
        }
    };

    TEST_F(CliFormatsTest, EveryFormatGivesTheTrlProfile)
    {
        const std::vector<Fix> fixes = walk(120);
        const QString trl = writeTrack(QStringLiteral("walk.trl"), fixes);
        // The trl run sets the reference: its points file and its JSON are what every other format
        // is compared against.
        const CliRun reference = run({ QStringLiteral("--zone"), QStringLiteral("+9:00"), QStringLiteral("--points"),
            path(QStringLiteral("trl.csv")), QStringLiteral("--json"), trl });
        ASSERT_EQ(reference.exitCode, 0) << reference.errorText().toStdString();
        const QByteArray referencePoints = readAll(path(QStringLiteral("trl.csv")));
        const QJsonObject referenceJson = jsonOf(reference);
        EXPECT_EQ(referenceJson.value(QStringLiteral("format")).toString(), QStringLiteral("trl"));
        EXPECT_EQ(referenceJson.value(QStringLiteral("skipped_points")).toInt(), 0);

        const std::vector<Fix> read = trlRead(fixes);
        // For exact formats the points file must equal the trl one byte for byte. The others only
        // have to give a total distance within 4 m of the trl value.
        const struct {
            QString name;
            QByteArray bytes;
            const char* format;
            bool exact; // the format holds every float
        } logs[] = {
            { QStringLiteral("walk.gpx"), QByteArray::fromStdString(gpxText(read)), "gpx", true },
            { QStringLiteral("walk.tcx"), QByteArray::fromStdString(tcxText(read)), "tcx", true },
            { QStringLiteral("walk.tcx.gz"), gzipped(tcxText(read)), "tcx", true },
            { QStringLiteral("walk.nmea"), QByteArray::fromStdString(nmeaText(read)), "nmea", false },
            { QStringLiteral("walk.igc.gz"), gzipped(igcText(read)), "igc", false },
            { QStringLiteral("walk.fit"), QByteArray::fromStdString(fitBytes(read)), "fit", false },
            { QStringLiteral("walk.fit.gz"), gzipped(fitBytes(read)), "fit", false },
        };
        for (const auto& log : logs) {
            const QString csv = path(log.name + QStringLiteral(".csv"));
            // Each log writes its own points file, named after the log, so no run overwrites
            // another's.
            const CliRun result = run({ QStringLiteral("--zone"), QStringLiteral("+9:00"), QStringLiteral("--points"), csv,
                QStringLiteral("--json"), writeText(log.name, log.bytes) });
            ASSERT_EQ(result.exitCode, 0) << log.name.toStdString() << result.errorText().toStdString();
            EXPECT_TRUE(result.standardError.isEmpty()) << result.errorText().toStdString();
            const QJsonObject json = jsonOf(result);
            EXPECT_EQ(json.value(QStringLiteral("format")).toString(), QLatin1String(log.format));
            // Only trl logs have a record size; every other format reports null.
            EXPECT_TRUE(json.value(QStringLiteral("record_size")).isNull());
            EXPECT_FALSE(json.contains(QStringLiteral("warnings")));
            // These keys must match the trl reference exactly, even for the formats that do not
            // hold every float.
            for (const char* key : { "record_count", "first_time_utc", "last_time_utc", "proposed_mean",
                     "window_start_utc", "window_end_utc", "points" })
                EXPECT_EQ(json.value(QLatin1String(key)), referenceJson.value(QLatin1String(key)))
                    << log.name.toStdString() << " " << key;
            if (log.exact)
                EXPECT_EQ(readAll(csv), referencePoints) << log.name.toStdString();
            else
                EXPECT_NEAR(json.value(QStringLiteral("total_distance_m")).toDouble(),
                    referenceJson.value(QStringLiteral("total_distance_m")).toDouble(), 4.0)
                    << log.name.toStdString();
        }
    }

    TEST_F(CliFormatsTest, SkippedPointsAreCounted)
    {
        std::string gpx = gpxText(trlRead(walk(30)));
        // Two points are put before the first real one, one with a NaN elevation and one with no
        // elevation; both are expected to be counted as skipped, which leaves the 30 points of the
        // walk.
        gpx.insert(gpx.find("<trkpt"), "<trkpt lat=\"1\" lon=\"2\"><ele>nan</ele><time>2013-09-04T08:05:00Z</time></trkpt>\n"
                                       "<trkpt lat=\"1\" lon=\"2\"><time>2013-09-04T08:05:00Z</time></trkpt>\n");
        const CliRun result = run({ QStringLiteral("--zone"), QStringLiteral("+9:00"), writeText(QStringLiteral("w.gpx"), QByteArray::fromStdString(gpx)) });
        ASSERT_EQ(result.exitCode, 0) << result.errorText().toStdString();
        EXPECT_EQ(jsonOf(result).value(QStringLiteral("skipped_points")).toInt(), 2);
        EXPECT_EQ(jsonOf(result).value(QStringLiteral("record_count")).toInt(), 30);
    }

    // A FIT file whose CRC fails still gives its profile, with the warning in the JSON and
    // on standard error.
    TEST_F(CliFormatsTest, AFitWarningGoesToStandardErrorAndTheJson)
    {
        std::string fit = fitBytes(trlRead(walk(30)));
        // Bits in the final byte are flipped, which the test expects to make the CRC check fail
        // while the records stay readable.
        fit.back() = static_cast<char>(fit.back() ^ 0x5a);
        const QString log = writeText(QStringLiteral("crc.fit"), QByteArray::fromStdString(fit));
        const CliRun result = run({ QStringLiteral("--zone"), QStringLiteral("+9:00"), log });
        ASSERT_EQ(result.exitCode, 0) << result.errorText().toStdString();
        const QJsonArray warnings = jsonOf(result).value(QStringLiteral("warnings")).toArray();
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0].toString(), QStringLiteral("FITファイルのCRCが一致しません。"));
        EXPECT_EQ(result.errorText(), QStringLiteral("ridgel-cli: %1: FITファイルのCRCが一致しません。\n").arg(log));
        EXPECT_EQ(jsonOf(result).value(QStringLiteral("record_count")).toInt(), 30);
    }

    TEST_F(CliFormatsTest, RecordSizeOnAnotherFormatIsAUsageError)
    {
        const QString gpx = writeText(QStringLiteral("walk.gpx"), QByteArray::fromStdString(gpxText(walk(30))));
        const CliRun result = run({ QStringLiteral("--record-size"), QStringLiteral("16"), QStringLiteral("--png"),
            path(QStringLiteral("out.png")), gpx });
        // Exit status 2 with the usage line means the run was refused before anything was drawn,
        // which is why out.png must not exist.
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_TRUE(result.errorText().contains(
            QStringLiteral("ridgel-cli: --record-size applies to trl logs only; %1 is a gpx log\n"
                           "Usage: ridgel-cli [OPTIONS] TRACK\n").arg(gpx)))
            << result.errorText().toStdString();
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.png"))));
    }

    // The batch command reads a non-trl log once; when a fix before the last lies after the
    // last one's time, the window's end cuts the scan there, as the window would.
    TEST_F(CliFormatsTest, AClockThatStepsBackBeforeTheLastFixEndsTheScanWhereTheWindowWould)
    {
        std::vector<Fix> fixes = trlRead(walk(60));
        // The walk still has 60 fixes, but the last one's time now equals that of fix 30, so the
        // window ends at that time.
        fixes.back().time = fixes[30].time; // the last fix's time lies before fixes 31 to 58
        const QString gpx = writeText(QStringLiteral("back.gpx"), QByteArray::fromStdString(gpxText(fixes)));
        const CliRun result = run({ QStringLiteral("--zone"), QStringLiteral("+9:00"), QStringLiteral("--mean"),
            QStringLiteral("2"), gpx });
        ASSERT_EQ(result.exitCode, 0) << result.errorText().toStdString();

        // The window is built directly from the first fix's time to the last fix's time, the same
        // window the command takes, to give the expected number of points.
        const BuildResult built = buildProfile(gpx, 0, ProfileSettings { fixes.front().time, fixes.back().time, 3, 9 * 3600 });
        ASSERT_EQ(built.status, BuildStatus::Built);
        EXPECT_EQ(jsonOf(result).value(QStringLiteral("points")).toInt(), static_cast<int>(built.profile.points.size()));
        EXPECT_EQ(jsonOf(result).value(QStringLiteral("window_end_utc")).toInteger(), fixes.back().time);
        // Fewer than 30 points shows the scan stopped at the first fix past the window's end
        // rather than reading on to the last fix.
        EXPECT_LT(built.profile.points.size(), 30u);
    }

} // namespace
} // namespace ridgel::test
