// Replays the fuzz targets' seeds and every saved crashing input through the same checks.
#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace ridgel::fuzz {
namespace {

struct Target {
    const char* name; // the folder under tests/fuzz/corpus and tests/fuzz/regressions
    // Returns an empty string when the input passes, otherwise a description of the failure.
    std::string (*check)(Input);
};

// Each name must match a folder under both corpus and regressions; its inputs are fed to the check
// beside it.
const Target TARGETS[] = {
    {"track_open", checkTrackOpen},
    {"profile_scanner", checkProfileScanner},
    {"chart", checkChart},
    {"png_writer", checkPngWriter},
    {"gpx_reader", checkGpxReader},
    {"tcx_reader", checkTcxReader},
    {"nmea_reader", checkNmeaReader},
    {"igc_reader", checkIgcReader},
    {"gzip_source", checkGzipSource},
    {"fit_reader", checkFitReader},
};

void PrintTo(const Target& target, std::ostream* os)
{
    *os << target.name;
}

// Collects the corpus files first and the regression files after them, each group in name order; a
// folder that does not exist adds nothing.
QStringList inputsOf(const char* target)
{
    QStringList files;
    for (const char* kind : {"corpus", "regressions"}) {
        const QDir folder(QStringLiteral(RIDGEL_SOURCE_DIR "/tests/fuzz/%1/%2").arg(QLatin1String(kind), QLatin1String(target)));
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
            files << folder.filePath(name);
    }
    return files;
}

class FuzzRegressionTest : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzRegressionTest, EverySavedInputPassesItsChecks)
{
    const QStringList files = inputsOf(GetParam().name);
    // A target with no saved inputs fails here rather than passing with nothing checked.
    ASSERT_FALSE(files.isEmpty()) << "no seeds for " << GetParam().name;
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QByteArray bytes = file.readAll();
        // The Input points into bytes, which lives until this iteration ends.
        const std::string failure
            = GetParam().check(Input(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
        // EXPECT rather than ASSERT, so every file runs and each failing path is reported.
        EXPECT_EQ(failure, "") << qPrintable(path);
    }
}

std::string targetName(const ::testing::TestParamInfo<Target>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest, ::testing::ValuesIn(TARGETS), targetName);

} // namespace
} // namespace ridgel::fuzz
