// Bad and odd logs through the batch command and the core: a clear refusal or a valid chart.
#include "support/TrlFixture.h"

#include "chart/ChartLayout.h"
#include "export/TextExport.h"
#include "profile/ProfileBuilder.h"
#include "track/TrackFile.h"
#include "track/TrackOpen.h"

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace ridgel::test {
namespace {

// Upper 16 bits shared by the first fixes, far from a multiple of 65,536 s.
constexpr std::uint32_t T0 = 0x65500100; // 2023-11-11 UTC
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
constexpr int MAX_CHART_HEIGHT = MAX_PLOT_HEIGHT + 10;

const QString TOO_FEW_RECORDS = QStringLiteral("ログデータが５件以下です。");
const QString NO_POINTS = QStringLiteral("作図範囲内のログデータが３件未満です。");
const QString UNDRAWABLE = QStringLiteral("ログの値が異常なため作図できません。");
const QString ONE_POINT = QStringLiteral("データが１件以下のため保存できません。");

// A short walk, one fix a second, about 14 m a fix, over a small hill.
std::vector<Fix> walk(int count)
{
    std::vector<Fix> fixes;
    for (int i = 0; i < count; ++i)
        fixes.push_back({T0 + static_cast<std::uint32_t>(i), 35.0f + 1e-4f * static_cast<float>(i),
                         139.0f + 1e-4f * static_cast<float>(i), 300.0f + 40.0f * std::sin(static_cast<float>(i) / 5)});
    return fixes;
}

QByteArray trl16(const std::vector<Fix>& fixes)
{
    return trlBytes(fixes, TRL16_RECORD_SIZE);
}

template <typename Change>
QByteArray walkWith(int count, Change change)
{
    std::vector<Fix> fixes = walk(count);
    change(fixes);
    return trl16(fixes);
}

QString utcText(std::uint32_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

struct CliResult {
    bool finished = false;
    int exitCode = -1;
    QString standardError;
    QByteArray standardOutput;
};

// The batch command on `arguments`; a run that has not ended after two minutes counts
// as a hang.
CliResult runCli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(RIDGEL_CLI_PATH), arguments);
    CliResult result;
    result.finished = process.waitForFinished(120'000);
    if (!result.finished) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardError = QString::fromUtf8(process.readAllStandardError());
    result.standardOutput = process.readAllStandardOutput();
    return result;
}

enum class Outcome { Refused, Drawn };

struct CoreExpectation {
    BuildStatus status = BuildStatus::Built;
    bool drawable = true;
};

struct BadInput {
    const char* name = "";
    std::function<QByteArray()> log {};
    Outcome outcome = Outcome::Refused;
    QString message {}; // the refusal's message on standard error
    CoreExpectation core {};
    std::optional<std::uint32_t> windowStart {}; // UTC; none = the first fix
    std::optional<std::uint32_t> windowEnd {};   // UTC; none = the last whole record
    std::int16_t exaggeration = 1;
    int chartHeight = 0; // for a drawn chart: the height it must have, 0 = any valid one
};

void PrintTo(const BadInput& input, std::ostream* os)
{
    *os << input.name;
}

const BadInput BAD_INPUTS[] = {
    {.name = "FiveRecordsAndAPartialOne",
     .log = [] { return trl16(walk(5)) + QByteArray(7, '\x5a'); },
     .outcome = Outcome::Refused,
     .message = TOO_FEW_RECORDS,
     .core = {BuildStatus::TooFewRecords, false}},
    {.name = "SixRecordsAndAPartialOne",
     .log = [] { return trl16(walk(6)) + QByteArray(7, '\x5a'); },
     .outcome = Outcome::Drawn},
    {.name = "NaNLatitude",
     .log = [] { return walkWith(20, [](auto& f) { f[9].latitude = NaN; }); },
     .outcome = Outcome::Refused,
     .message = UNDRAWABLE,
     .core = {BuildStatus::Built, false}},
    {.name = "NaNAltitude",
     .log = [] { return walkWith(20, [](auto& f) { f[9].altitude = NaN; }); },
     .outcome = Outcome::Refused,
     .message = UNDRAWABLE,
     .core = {BuildStatus::Built, false}},
    {.name = "InfiniteLongitude",
     .log = [] { return walkWith(20, [](auto& f) { f[9].longitude = INF; }); },
     .outcome = Outcome::Refused,
     .message = UNDRAWABLE,
     .core = {BuildStatus::Built, false}},
    {.name = "InfiniteAltitude",
     .log = [] { return walkWith(20, [](auto& f) { f[9].altitude = -INF; }); },
     .outcome = Outcome::Refused,
     .message = UNDRAWABLE,
     .core = {BuildStatus::Built, false}},
    // A position of 1e38 degrees still has a sine: a few steps of up to half the globe.
    {.name = "LatitudeOf1e38",
     .log = [] { return walkWith(20, [](auto& f) { f[9].latitude = 1e38f; }); },
     .outcome = Outcome::Drawn},
    // The relief is capped at the largest plot height.
    {.name = "AltitudeOf1e38",
     .log = [] { return walkWith(20, [](auto& f) { f[9].altitude = 1e38f; }); },
     .outcome = Outcome::Drawn,
     .chartHeight = MAX_CHART_HEIGHT},
    // No whole number of metres holds the base line of -1e38.
    {.name = "AltitudeOfMinus1e38",
     .log = [] { return walkWith(20, [](auto& f) { f[9].altitude = -1e38f; }); },
     .outcome = Outcome::Refused,
     .message = UNDRAWABLE,
     .core = {BuildStatus::Built, false}},
    {.name = "EveryFloat1e38",
     .log = [] { return walkWith(20, [](auto& f) { for (Fix& x : f) x.latitude = x.longitude = x.altitude = 1e38f; }); },
     .outcome = Outcome::Refused,
     .message = UNDRAWABLE,
     .core = {BuildStatus::Built, false}},
    // Every smoothed position repeats the first: one point, a chart, but no text to save.
    {.name = "OneRepeatedPosition",
     .log = [] { return walkWith(20, [](auto& f) { for (Fix& x : f) { x.latitude = 35; x.longitude = 139; } }); },
     .outcome = Outcome::Refused,
     .message = ONE_POINT,
     .core = {BuildStatus::Built, true}},
    // A clock that falls back below the window for one fix and later jumps a day ahead.
    {.name = "TimeFallsBackAndJumpsForward",
     .log = [] {
         return walkWith(30, [](auto& f) {
             f[10].time = T0 - 5000;
             for (std::size_t i = 20; i < f.size(); ++i)
                 f[i].time += 86400;
         });
     },
     .outcome = Outcome::Drawn},
    {.name = "LastTimeBeforeTheFirst",
     .log = [] { return walkWith(20, [](auto& f) { f.back().time = T0 - 1; }); },
     .outcome = Outcome::Refused,
     .message = NO_POINTS,
     .core = {BuildStatus::NoPoints, false}},
    {.name = "WindowEndBeforeItsStart",
     .log = [] { return trl16(walk(20)); },
     .outcome = Outcome::Refused,
     .message = NO_POINTS,
     .core = {BuildStatus::NoPoints, false},
     .windowStart = T0 + 15,
     .windowEnd = T0 + 5},
    {.name = "WindowAfterTheLog",
     .log = [] { return trl16(walk(20)); },
     .outcome = Outcome::Refused,
     .message = NO_POINTS,
     .core = {BuildStatus::NoPoints, false},
     .windowStart = T0 + 100'000,
     .windowEnd = T0 + 200'000},
    {.name = "WindowBeforeTheLog",
     .log = [] { return trl16(walk(20)); },
     .outcome = Outcome::Refused,
     .message = NO_POINTS,
     .core = {BuildStatus::NoPoints, false},
     .windowStart = T0 - 200'000,
     .windowEnd = T0 - 100'000},
    // Exaggeration 0: no relief, only the 100 m headroom (1 m a pixel for this short walk).
    {.name = "ExaggerationZero",
     .log = [] { return trl16(walk(20)); },
     .outcome = Outcome::Drawn,
     .exaggeration = 0,
     .chartHeight = 110},
    {.name = "AllAltitudesZero",
     .log = [] { return walkWith(20, [](auto& f) { for (Fix& x : f) x.altitude = 0; }); },
     .outcome = Outcome::Drawn},
    // Below sea level the base line rises to 0 m, above the whole profile: the plot keeps
    // no height at all, only the bitmap's 10-pixel margin.
    {.name = "AltitudesWhollyBelowZero",
     .log = [] { return walkWith(20, [](auto& f) { for (Fix& x : f) x.altitude = -10 - x.altitude / 20; }); },
     .outcome = Outcome::Drawn,
     .exaggeration = 999,
     .chartHeight = 10},
};

class BadInputTableTest : public ::testing::TestWithParam<BadInput> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_log = m_dir.filePath(QStringLiteral("log.trl"));
        m_png = m_dir.filePath(QStringLiteral("out.png"));
        m_text = m_dir.filePath(QStringLiteral("out.txt"));
    }

    QTemporaryDir m_dir;
    QString m_log;
    QString m_png;
    QString m_text;
};

// What the window would draw: the open command's figures, the create command, the chart.
struct CoreRun {
    BuildResult built;
    std::optional<ChartLayout> layout;
};

CoreRun runCore(const QString& path, const BadInput& input)
{
    TrackFile file;
    EXPECT_TRUE(file.open(path)) << qPrintable(file.errorString());
    const TrackSummary summary = summariseTrack(file, TRL16_RECORD_SIZE);
    file.close();
    ProfileSettings settings;
    settings.windowStart = input.windowStart.value_or(summary.firstTime);
    settings.windowEnd = input.windowEnd.value_or(summary.lastTime);
    settings.averagingLimit = static_cast<std::int16_t>(summary.proposedMean + 1);
    CoreRun run;
    run.built = buildProfile(path, TRL16_RECORD_SIZE, settings);
    if (run.built.status == BuildStatus::Built) {
        const Profile& profile = run.built.profile;
        run.layout = layoutChart({profile.points, profile.minAltitude, profile.maxAltitude, input.exaggeration});
    }
    return run;
}

TEST_P(BadInputTableTest, EndsInAClearRefusalOrAValidChart)
{
    const BadInput& input = GetParam();
    ASSERT_TRUE(writeFile(m_log, input.log()));

    QStringList arguments {QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--png"), m_png,
                           QStringLiteral("--text"), m_text, QStringLiteral("--exaggeration"),
                           QString::number(input.exaggeration)};
    if (input.windowStart)
        arguments << QStringLiteral("--start") << utcText(*input.windowStart);
    if (input.windowEnd)
        arguments << QStringLiteral("--end") << utcText(*input.windowEnd);
    arguments << m_log;
    const CliResult cli = runCli(arguments);
    ASSERT_TRUE(cli.finished) << "the batch command hangs";

    const CoreRun core = runCore(m_log, input);
    EXPECT_EQ(core.built.status, input.core.status) << qPrintable(core.built.message);
    EXPECT_EQ(core.layout.has_value(), input.core.drawable);

    if (input.outcome == Outcome::Refused) {
        EXPECT_EQ(cli.exitCode, 1) << qPrintable(cli.standardError);
        EXPECT_TRUE(cli.standardError.contains(input.message)) << qPrintable(cli.standardError);
        EXPECT_FALSE(QFile::exists(m_png));
        EXPECT_FALSE(QFile::exists(m_text));
        if (core.built.status != BuildStatus::Built) {
            EXPECT_EQ(core.built.message, input.message);
        }
        return;
    }

    ASSERT_EQ(cli.exitCode, 0) << qPrintable(cli.standardError);
    const QImage chart(m_png, "PNG");
    ASSERT_FALSE(chart.isNull());
    EXPECT_LE(chart.width(), MAX_CHART_WIDTH);
    EXPECT_LE(chart.height(), MAX_CHART_HEIGHT);
    ASSERT_TRUE(core.layout.has_value());
    EXPECT_EQ(chart.width(), core.layout->chartWidth);
    EXPECT_EQ(chart.height(), core.layout->chartHeight());
    if (input.chartHeight != 0) {
        EXPECT_EQ(chart.height(), input.chartHeight);
    }
    QFile text(m_text);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll(), profileText(core.built.profile.points));
}

std::string caseName(const ::testing::TestParamInfo<BadInput>& param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(Logs, BadInputTableTest, ::testing::ValuesIn(BAD_INPUTS), caseName);

// Files too short to hold the probes: without a record size the batch command cannot ask
// the question and names the option; with one, the file holds too few records.
class ShortFileTest : public ::testing::TestWithParam<int> {};

TEST_P(ShortFileTest, IsRefusedWithTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("short.trl"));
    const QString png = dir.filePath(QStringLiteral("out.png"));
    QByteArray bytes = trl16(walk(2)).left(GetParam());
    ASSERT_TRUE(writeFile(log, bytes));

    const CliResult guessed = runCli({QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--png"), png, log});
    ASSERT_TRUE(guessed.finished);
    EXPECT_EQ(guessed.exitCode, 1);
    EXPECT_TRUE(guessed.standardError.contains(QStringLiteral("--record-size"))) << qPrintable(guessed.standardError);

    const CliResult given = runCli({QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--record-size"),
                                    QStringLiteral("16"), QStringLiteral("--png"), png, log});
    ASSERT_TRUE(given.finished);
    EXPECT_EQ(given.exitCode, 1);
    EXPECT_TRUE(given.standardError.contains(TOO_FEW_RECORDS)) << qPrintable(given.standardError);
    EXPECT_FALSE(QFile::exists(png));

    const BuildResult built = buildProfile(log, TRL16_RECORD_SIZE, ProfileSettings {});
    EXPECT_EQ(built.status, BuildStatus::TooFewRecords);
    EXPECT_EQ(built.message, TOO_FEW_RECORDS);
}

INSTANTIATE_TEST_SUITE_P(ZeroTo19Bytes, ShortFileTest, ::testing::Range(0, 20));

long maxResidentKiB(int who)
{
    rusage usage {};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// A log beyond 4 GiB, sparse so that it costs no disk: twelve fixes, a hole read as
// zeros, and one last fix a few days on. The window covers the first ten fixes.
TEST(BadInputSparseTest, LogBeyondFourGiBKeepsItsLastRecordAndItsMemorySmall)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("huge.trl"));
    const QString png = dir.filePath(QStringLiteral("out.png"));
    std::vector<Fix> fixes = walk(12);
    fixes[10].time = T0 + 100; // past the window's end: the scan stops here
    const std::int64_t recordCount = (std::int64_t {1} << 32) / TRL16_RECORD_SIZE + 5;
    const std::uint32_t lastTime = T0 + 300'000;
    {
        QFile file(log);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.write(trl16(fixes)) > 0);
        ASSERT_TRUE(file.resize((recordCount - 1) * TRL16_RECORD_SIZE));
        ASSERT_TRUE(file.seek((recordCount - 1) * TRL16_RECORD_SIZE));
        ASSERT_EQ(file.write(trlRecord({lastTime, 35.1f, 139.1f, 500}, TRL16_RECORD_SIZE)), TRL16_RECORD_SIZE);
    }
    const QString windowEnd = utcText(T0 + 9);

    const CliResult json = runCli({QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--end"), windowEnd,
                                   QStringLiteral("--json"), log});
    ASSERT_TRUE(json.finished);
    ASSERT_EQ(json.exitCode, 0) << qPrintable(json.standardError);
    EXPECT_TRUE(json.standardOutput.contains("\"record_count\": " + QByteArray::number(qint64 {recordCount})))
        << json.standardOutput.constData();
    EXPECT_TRUE(json.standardOutput.contains("\"last_time_utc\": " + QByteArray::number(lastTime)))
        << json.standardOutput.constData();
    EXPECT_TRUE(json.standardOutput.contains("\"points\": 8")) << json.standardOutput.constData();

    const CliResult drawn = runCli({QStringLiteral("--zone"), QStringLiteral("0"), QStringLiteral("--end"), windowEnd,
                                    QStringLiteral("--png"), png, log});
    ASSERT_TRUE(drawn.finished);
    ASSERT_EQ(drawn.exitCode, 0) << qPrintable(drawn.standardError);
    EXPECT_FALSE(QImage(png, "PNG").isNull());
    // A profile sized by the file instead of the window would take gigabytes here.
    EXPECT_LT(maxResidentKiB(RUSAGE_CHILDREN), 1024L * 1024);

    TrackFile file;
    ASSERT_TRUE(file.open(log));
    const TrackSummary summary = summariseTrack(file, TRL16_RECORD_SIZE);
    EXPECT_EQ(summary.recordCount, recordCount);
    EXPECT_EQ(summary.lastTime, lastTime);
    file.close();

    const long before = maxResidentKiB(RUSAGE_SELF);
    ProfileSettings settings;
    settings.windowStart = T0;
    settings.windowEnd = T0 + 9;
    settings.averagingLimit = 3;
    const BuildResult built = buildProfile(log, TRL16_RECORD_SIZE, settings);
    EXPECT_EQ(built.status, BuildStatus::Built);
    EXPECT_EQ(built.profile.points.size(), 8u);
    EXPECT_LT(maxResidentKiB(RUSAGE_SELF) - before, 256L * 1024);
}

} // namespace
} // namespace ridgel::test
