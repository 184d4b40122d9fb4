// The open and create commands through the window on logs that are not trl.
#include "WindowFixture.h"
#include "support/LogFixture.h"
#include "track/SerialDateTime.h"

#include <gtest/gtest.h>

namespace ridgel {
namespace {

using test::Shown;

// Fixture that writes logs given as text next to the track files.
class OtherLogsTest : public test::WindowFixture {
protected:
    QString writeLog(const QString& name, const std::string& text)
    {
        const QString path = filePath(name);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function
        // that returns a value. A failed write is recorded and the path is still returned.
        EXPECT_TRUE(test::writeFile(path, QByteArray::fromStdString(text)));
        return path;
    }
};

TEST_F(OtherLogsTest, GpxAndNmeaOpenWithoutTheQuestionAndDrawTheTrlChart)
{
    // Forty fixes two seconds apart, drawn once as trl to give the reference chart and fields.
    const std::vector<test::Fix> fixes = test::walk(40, 1378155724, 2);
    const QString trl = test::writeTrack(dir, QStringLiteral("walk.trl"), fixes);
    open(trl);
    create();
    ASSERT_FALSE(chart().isNull());
    const QImage trlChart = chart();
    const QStringList trlFields { mean()->text(), start()->text(), end()->text() };

    // Each fix keeps the altitude the trl file stores, so the other logs carry the same data as
    // the trl file.
    std::vector<test::Fix> read;
    for (const test::Fix& fix : fixes)
        read.push_back(test::Fix { fix.time, fix.latitude, fix.longitude, test::storedAltitude(fix) });
    for (const QString& log : { writeLog(QStringLiteral("walk.gpx"), test::gpxText(read)),
             writeLog(QStringLiteral("walk.nmea"), test::nmeaText(read)) }) {
        // Clearing per log lets the count below cover only this round.
        prompter.shown.clear();
        open(log);
        EXPECT_EQ(window.trackFileName(), log);
        // These logs have no record size, so it stays 0.
        EXPECT_EQ(window.recordSize(), 0); // no record size for these logs
        EXPECT_EQ((QStringList { mean()->text(), start()->text(), end()->text() }), trlFields);
        // Only the file name after the last '/' is checked, since the label may shorten the
        // folders.
        EXPECT_TRUE(pathLabel()->text().endsWith(log.mid(log.lastIndexOf(QLatin1Char('/')) + 1)));
        create();
        // Neither the open nor the create command asked the size question or showed a box.
        EXPECT_TRUE(prompter.shown.size() == 1) << "only the open dialog";
        // The GPX chart must match the trl chart pixel for pixel; the NMEA chart only in size.
        if (log.endsWith(QLatin1String(".gpx")))
            EXPECT_EQ(chart(), trlChart); // the same floats: the same picture
        else
            EXPECT_EQ(chart().size(), trlChart.size());
    }
}

TEST_F(OtherLogsTest, AMalformedLogIsReportedInAPlainBoxAndLeavesTheFields)
{
    const QString bad = writeLog(QStringLiteral("bad.gpx"), "<gpx>\n<trk>\n</gpx>\n");
    const QStringList before { mean()->text(), start()->text(), end()->text() };
    open(bad);
    EXPECT_EQ(prompter.messages(),
        QStringList { QStringLiteral("GPXファイルの読み込みに失敗しました（3行 3桁）：mismatched tag") });
    // The failure appears as a plain message, not in the error box.
    EXPECT_TRUE(prompter.errors().isEmpty());
    // The fields stay as they were, and no record size is set.
    EXPECT_EQ((QStringList { mean()->text(), start()->text(), end()->text() }), before);
    EXPECT_EQ(window.recordSize(), 0);
}

TEST_F(OtherLogsTest, AFitWarningFollowsTheOpenCommandInAPlainBox)
{
    // XOR with 0x5a changes the last byte, so the file's CRC no longer matches.
    std::string fit = test::fitBytes(test::walk(30, 1378155724, 2));
    fit.back() = static_cast<char>(fit.back() ^ 0x5a);
    open(writeLog(QStringLiteral("crc.fit"), fit));
    EXPECT_EQ(prompter.messages(), QStringList { QStringLiteral("FITファイルのCRCが一致しません。") });
    // The warning does not stop the file from opening: the pickers are filled.
    EXPECT_FALSE(start()->text().isEmpty());
    create();
    // The create command still draws a chart, and no error follows.
    EXPECT_FALSE(chart().isNull());
    EXPECT_TRUE(prompter.errors().isEmpty());
}

} // namespace
} // namespace ridgel
