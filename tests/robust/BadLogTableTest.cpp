// Bad GPX, TCX, NMEA, IGC and gzip logs through ridgel-cli: each refused with its message,
// and a refused run writes nothing.
#include "cli/CliTestSupport.h"
#include "support/Gzip.h"
#include "support/LogFixture.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace ridgel::test {
namespace {

    using test::gzipped;

    // Serialises a 40-fix walk as GPX text; UnclosedGpx calls it twice, so its cut lands 30 bytes
    // before the end only if both calls give the same text.
    QByteArray walkGpx() { return QByteArray::fromStdString(gpxText(walk(40))); }

    struct BadLog {
        const char* name;
        const char* fileName;
        // A plain function pointer, so every case's lambda must capture nothing.
        QByteArray (*bytes)();
        // Null only for the cut gzip, whose refusal is checked by its opening words alone.
        const char* message; // what follows "ridgel-cli: " on standard error
    };

    void PrintTo(const BadLog& c, std::ostream* os) { *os << c.name; }

    const BadLog BAD_LOGS[] = {
        { "UnclosedGpx", "cut.gpx", [] { return walkGpx().left(walkGpx().size() - 30); },
            "GPXファイルの読み込みに失敗しました（43行 90桁）：unclosed token" },
        { "EntityBomb", "bomb.gpx",
            [] {
                QByteArray bomb("<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n<!ENTITY a \"aaaaaaaaaa\">\n");
                for (char c = 'b'; c <= 'k'; ++c) {
                    bomb += QByteArray("<!ENTITY ") + c + " \"";
                    for (int i = 0; i < 10; ++i)
                        bomb += QByteArray("&") + static_cast<char>(c - 1) + ";";
                    bomb += "\">\n";
                }
                return bomb + "]>\n<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"1\"><ele>&k;</ele></trkpt></trkseg></trk></gpx>\n";
            },
            "GPXファイルの読み込みに失敗しました（3行）：実体宣言のある文書は読み込みません" },
        { "WrongEncoding", "latin.gpx",
            [] { return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx creator=\"M\xfcller\"/>\n"); },
            "GPXファイルの読み込みに失敗しました（2行 16桁）：not well-formed (invalid token)" },
        { "NanEverywhere", "nan.tcx",
            [] {
                QByteArray tcx = QByteArray::fromStdString(tcxText(walk(10)));
                // Puts nan in front of every altitude value, so no point keeps a usable altitude.
                tcx.replace("<AltitudeMeters>", "<AltitudeMeters>nan");
                return tcx;
            },
            "時刻と位置と高度のそろった点がありません。" },
        { "AbsurdNumbers", "huge.gpx",
            [] {
                QByteArray gpx = walkGpx();
                // Prefixes every latitude with 9e99, so no point keeps a usable position and the
                // same refusal as the NaN case follows.
                gpx.replace("lat=\"", "lat=\"9e99");
                return gpx;
            },
            "時刻と位置と高度のそろった点がありません。" },
        { "NmeaGarbageOnly", "noise.nmea",
            [] {
                // One good RMC (a date, no altitude) among garbage and broken sentences.
                QByteArray noise = QByteArray::fromStdString(
                    nmeaChecked("GPRMC,080509,A,3500.000,N,13900.000,E,0.0,0.0,040913,,,A"));
                // Adds 2000 garbage GGA sentences with a *00 checksum, each followed by control
                // bytes; the one valid RMC carries no altitude, so nothing yields a full point.
                for (int i = 0; i < 2000; ++i)
                    noise += "$GPGGA,garbage*00\r\n\x01\x02 line " + QByteArray::number(i) + "\n";
                return noise;
            },
            "時刻と位置と高度のそろった点がありません。" },
        { "IgcWithoutDate", "nodate.igc",
            [] { return QByteArray("AXXX001\r\nHFPLTPILOTINCHARGE:x\r\nB0805093500000N13900000EA0000000010\r\n"); },
            "IGCファイルの読み込みに失敗しました（3行）：日付（HFDTE）より前にBレコードがあります" },
        { "GzipCutShort", "cut.gpx.gz",
            [] {
                const QByteArray whole = gzipped(walkGpx());
                // Keeps half the compressed stream; where it then ends depends on the compressor,
                // hence the null message.
                return whole.left(whole.size() / 2);
            },
            nullptr },
        { "FiveFixes", "five.gpx", [] { return QByteArray::fromStdString(gpxText(walk(5))); },
            "ログデータが５件以下です。" },
    };

    class BadLogTableTest : public CliTest, public ::testing::WithParamInterface<BadLog> {};

    TEST_P(BadLogTableTest, IsRefusedWithItsMessageAndWritesNothing)
    {
        const BadLog& c = GetParam();
        const QString log = path(QString::fromLatin1(c.fileName));
        const QByteArray bytes = c.bytes();
        ASSERT_TRUE(writeFile(log, bytes));
        const QString png = path(QStringLiteral("out.png"));
        const QString text = path(QStringLiteral("out.txt"));
        const QString points = path(QStringLiteral("out.csv"));
        // Asks for all three outputs so that the folder check at the end can show that none of
        // them was written.
        const CliRun result = run({ QStringLiteral("--png"), png, QStringLiteral("--text"), text,
            QStringLiteral("--points"), points, log });

        // A refusal exits with 1 and prints nothing on standard output.
        EXPECT_EQ(result.exitCode, 1) << result.errorText().toStdString();
        EXPECT_TRUE(result.standardOutput.isEmpty());
        // The last line: Qt may warn about its runtime folder before it.
        const QString refusal = result.errorText().trimmed().section(QLatin1Char('\n'), -1);
        if (c.message) {
            EXPECT_EQ(refusal.toStdString(), "ridgel-cli: " + std::string(c.message));
        } else {
            // The cut gzip: where the compressed stream ended.
            EXPECT_TRUE(refusal.startsWith(QStringLiteral("ridgel-cli: gzipファイルが途中で切れています（")))
                << refusal.toStdString();
        }
        // Only the log itself may remain in the test folder.
        EXPECT_EQ(QDir(path(QString())).entryList(QDir::Files), QStringList { QString::fromLatin1(c.fileName) });
    }

    // Names each instance after its case; gtest needs these names to be unique and made of
    // letters, digits and underscores.
    INSTANTIATE_TEST_SUITE_P(Logs, BadLogTableTest, ::testing::ValuesIn(BAD_LOGS),
        [](const ::testing::TestParamInfo<BadLog>& param) { return std::string(param.param.name); });

} // namespace
} // namespace ridgel::test
