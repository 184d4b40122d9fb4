// The create command through the window: what reaches the builder, what the chart shows,
// and what each refusal leaves alone.
#include "WindowFixture.h"
#include "chart/ChartImage.h"
#include "chart/ChartLayout.h"
#include "profile/ProfileBuilder.h"
#include "track/SerialDateTime.h"
#include "track/TimeZones.h"
#include "track/TrackOpen.h"

#include <QFile>

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace ridgel {
namespace {

using test::Fix;
using test::walk;

// The window's zone offset in seconds: the builder is expected to get it, and the start and end
// pickers hold local times, so a UTC fix time t is written into a picker as t + 32400.
constexpr std::int32_t PLUS_9_SECONDS = 9 * 3600;

QString samplePath() { return QStringLiteral(RIDGEL_SOURCE_DIR "/examples/sample.trl"); }

// Fixes 2 s apart whose altitude zigzags, so averaging a neighbour or not shows in the profile.
std::vector<Fix> zigzag(int count, std::uint32_t firstTime)
{
    // Fixes 2 s apart from walk(); even-numbered ones are raised 6 and odd ones lowered 6, so any
    // two neighbours differ by 12 more than the walk alone gives.
    std::vector<Fix> fixes = walk(count, firstTime, 2);
    for (std::size_t i = 0; i < fixes.size(); ++i)
        fixes[i].altitude += (i % 2 == 0) ? 6.0f : -6.0f;
    return fixes;
}

// Runs the window's create command and holds its result against what buildProfile, layoutChart and
// renderChart produce directly for the same settings.
class CreateCommandTest : public test::WindowFixture {
protected:
    // What the core draws for these settings, to hold the window's chart against.
    struct Expected {
        BuildResult built;
        std::optional<ChartLayout> layout;
        QImage chart;
    };
    // Uses EXPECT, not ASSERT, because gtest's ASSERT macros return void and cannot be used in a
    // function that returns a value; when layoutChart fails, chart stays a null image.
    static Expected expected(
        const QString& path, const ProfileSettings& settings, std::int16_t exaggeration)
    {
        Expected e;
        e.built = buildProfile(path, TRL16_RECORD_SIZE, settings);
        EXPECT_EQ(e.built.status, BuildStatus::Built);
        e.layout = layoutChart(ChartInput { e.built.profile.points, e.built.profile.minAltitude,
            e.built.profile.maxAltitude, exaggeration });
        EXPECT_TRUE(e.layout.has_value());
        if (e.layout)
            e.chart = renderChart(*e.layout);
        return e;
    }

    // Opens a log and draws its first chart, then forgets the boxes shown so far.
    void openAndDraw(const QString& path)
    {
        open(path);
        create();
        ASSERT_TRUE(saveButtonsEnabled());
        ASSERT_FALSE(chart().isNull());
        prompter.shown.clear();
    }

    // The state a refused create command must leave as it was.
    struct Snapshot {
        QImage chart;
        std::vector<ProfilePoint> points;
        QString exaggeration;
        bool saveButtons;
    };
    // Copies the chart, the points, the exaggeration text and the save buttons' state before a
    // refused command.
    Snapshot snapshot() const
    {
        return { chart(), window.profilePoints(), exaggeration()->text(), saveButtonsEnabled() };
    }
    // Points are compared on Distance, Altitude and Time only; std::equal with four iterators also
    // fails when the two lists differ in length.
    void expectUnchanged(const Snapshot& before) const
    {
        EXPECT_EQ(chart(), before.chart);
        EXPECT_EQ(window.profilePoints().size(), before.points.size());
        EXPECT_TRUE(
            std::equal(before.points.begin(), before.points.end(), window.profilePoints().begin(),
                window.profilePoints().end(), [](const ProfilePoint& a, const ProfilePoint& b) {
                    return a.Distance == b.Distance && a.Altitude == b.Altitude && a.Time == b.Time;
                }));
        EXPECT_EQ(exaggeration()->text(), before.exaggeration);
        EXPECT_EQ(saveButtonsEnabled(), before.saveButtons);
    }
};

// Without an opened file, create shows no box at all and the chart stays null.
TEST_F(CreateCommandTest, DoesNothingAtAllWithoutATrackFile)
{
    const Snapshot before = snapshot();
    create();
    EXPECT_TRUE(prompter.shown.empty());
    expectUnchanged(before);
    EXPECT_TRUE(chart().isNull());
}

// The default averaging limit is the summary's proposedMean plus one, and the whole file's time
// range is the window.
TEST_F(CreateCommandTest, DrawsTheSampleAsTheCoreDoesAndProposesAnExaggeration)
{
    const QString path = samplePath();
    ASSERT_TRUE(QFile::exists(path));
    const TrackSummary summary = openTrack(path, {}).summary;

    open(path);
    create();

    EXPECT_EQ(prompter.shown.size(), 1u); // the open dialog only
    ProfileSettings settings;
    settings.windowStart = summary.firstTime;
    settings.windowEnd = summary.lastTime;
    settings.averagingLimit = static_cast<std::int16_t>(summary.proposedMean + 1);
    settings.zoneOffsetSeconds = PLUS_9_SECONDS;
    const Expected first = expected(path, settings, 1);
    ASSERT_TRUE(first.layout);
    EXPECT_EQ(chart(), first.chart);
    EXPECT_EQ(chart().size(), QSize(first.layout->chartWidth, first.layout->chartHeight()));
    EXPECT_EQ(window.profilePoints().size(), first.built.profile.points.size());
    EXPECT_EQ(window.lastPointIndex(), static_cast<int>(first.built.profile.points.size()) - 1);
    // The field is expected to show the proposal modulo 1000: a proposal of 1234 would show 234.
    EXPECT_EQ(exaggeration()->value().toInt(), first.layout->proposedExaggeration % 1000);
    EXPECT_TRUE(saveButtonsEnabled());

    // The next chart of the same log uses the proposal.
    const auto proposed = static_cast<std::int16_t>(exaggeration()->value().toInt());
    // The second create reads the proposed exaggeration from the field, so its chart must match
    // one built with it, and its height must differ from the first chart, drawn at 1.
    create();
    const Expected second = expected(path, settings, proposed);
    EXPECT_EQ(chart(), second.chart);
    EXPECT_NE(chart().height(), first.chart.height());
}

// Sixty fixes 2 s apart span first to first+118; a window of first+10 to first+98 drops the first
// ten seconds and the last twenty.
TEST_F(CreateCommandTest, HandsTheFieldsAndPickersToTheBuilder)
{
    const std::uint32_t first = 1378155724;
    const QString path = test::writeTrack(dir, QStringLiteral("zigzag.trl"), zigzag(60, first));
    open(path);
    // Averaging over neighbours 2 s away, exaggeration 3, and a window that leaves out the
    // first ten seconds and the last twenty.
    mean()->writeValue(QStringLiteral("2"));
    exaggeration()->writeValue(QStringLiteral("3"));
    start()->setSerialValue(serialFromSeconds(std::int64_t { first } + 10 + PLUS_9_SECONDS));
    end()->setSerialValue(serialFromSeconds(std::int64_t { first } + 98 + PLUS_9_SECONDS));

    create();

    ProfileSettings settings;
    settings.windowStart = first + 10;
    settings.windowEnd = first + 98;
    // The mean field's 2 reaches the builder as 3, its value plus one, as the proposedMean + 1
    // default does.
    settings.averagingLimit = 3;
    settings.zoneOffsetSeconds = PLUS_9_SECONDS;
    const Expected e = expected(path, settings, 3);
    EXPECT_EQ(chart(), e.chart);
    ASSERT_EQ(window.profilePoints().size(), e.built.profile.points.size());
    for (std::size_t i = 0; i < e.built.profile.points.size(); ++i) {
        EXPECT_EQ(window.profilePoints()[i].Altitude, e.built.profile.points[i].Altitude) << i;
        EXPECT_EQ(window.profilePoints()[i].Time, e.built.profile.points[i].Time) << i;
    }
}

// The start picker is written as first+20 at +8:00, i.e. first+20+28800 local; the end picker
// keeps the +9:00 local time of the last fix, first+118+32400, which read at +8:00 is
// first+118+3600 in UTC.
TEST_F(CreateCommandTest, AZoneChosenAfterOpeningMovesTheWindowByTheDifference)
{
    const std::uint32_t first = 1378155724;
    const QString path = test::writeTrack(dir, QStringLiteral("zigzag.trl"), zigzag(60, first));
    open(path);
    // The pickers keep the +9:00 times; read as +8:00 they start an hour later in UTC.
    zones()->setCurrentIndex(zoneIndexForText(QStringLiteral("+8:00")));
    start()->setSerialValue(serialFromSeconds(std::int64_t { first } + 20 + PLUS_9_SECONDS - 3600));

    create();

    ProfileSettings settings;
    settings.windowStart = first + 20;
    settings.windowEnd = first + 118 + 3600;
    settings.averagingLimit = 5; // the proposal: the third fix 4 s after the first
    settings.zoneOffsetSeconds = 8 * 3600;
    const Expected e = expected(path, settings, 1);
    EXPECT_EQ(chart(), e.chart);
    ASSERT_FALSE(window.profilePoints().empty());
    EXPECT_EQ(window.profilePoints().front().Time, e.built.profile.points.front().Time);
}

// The object name of the field to write, the text written into it, and the error text expected in
// the box.
struct FieldCase {
    const char* field;
    const char* written;
    const char* error;
};

// Gives gtest a readable name for each case in failure output, e.g. edMean "1 2".
void PrintTo(const FieldCase& c, std::ostream* out)
{
    *out << c.field << " \"" << c.written << "\"";
}

class NotAnInteger : public CreateCommandTest, public ::testing::WithParamInterface<FieldCase> { };

// The error box must be shown after the wait cursor is gone, and the earlier chart must survive.
TEST_P(NotAnInteger, IsReportedWithTheNormalCursorAndChangesNothing)
{
    openAndDraw(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(40)));
    find<MaskedNumberEdit>(GetParam().field)->writeValue(QString::fromUtf8(GetParam().written));
    const Snapshot before = snapshot();

    create();

    ASSERT_EQ(prompter.errors(), QStringList { QString::fromUtf8(GetParam().error) });
    EXPECT_FALSE(prompter.shown.front().waitCursor);
    expectUnchanged(before);
}

// An empty field is refused like a non-number, and its message quotes the empty text.
INSTANTIATE_TEST_SUITE_P(Fields, NotAnInteger,
    ::testing::Values(FieldCase { "edMean", "1 2", "''1 2'' は整数ではありません." },
        FieldCase { "edMean", "", "'''' は整数ではありません." },
        FieldCase { "edMH", "1 2", "''1 2'' は整数ではありません." }));

// Start stays at the first fix, so an end at first+2 leaves only the fixes at first and first+2 in
// the window.
TEST_F(CreateCommandTest, AWindowWithoutPointsKeepsTheLastChart)
{
    const std::uint32_t first = 1378155724;
    openAndDraw(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(40, first, 2)));
    const Snapshot before = snapshot();
    // Two fixes inside the window make no point.
    end()->setSerialValue(serialFromSeconds(std::int64_t { first } + 2 + PLUS_9_SECONDS));

    create();

    EXPECT_EQ(prompter.messages(),
        QStringList { QStringLiteral("作図範囲内のログデータが３件未満です。") });
    EXPECT_FALSE(prompter.shown.front().waitCursor);
    expectUnchanged(before);
}

// A five-record file opened after a good chart is refused, and the chart of the first file stays.
TEST_F(CreateCommandTest, FiveRecordsAreRefusedAfterTheNormalCursorIsBack)
{
    openAndDraw(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(40)));
    open(test::writeTrack(dir, QStringLiteral("five.trl"), walk(5)));
    prompter.shown.clear();
    const Snapshot before = snapshot();

    create();

    ASSERT_EQ(prompter.messages(), QStringList { QStringLiteral("ログデータが５件以下です。") });
    EXPECT_FALSE(prompter.shown.front().waitCursor);
    expectUnchanged(before);
}

// The file is removed after it was opened and drawn, so only the create command's read can fail;
// the message must begin with the path.
TEST_F(CreateCommandTest, AFileGoneSinceOpeningIsReportedInTheErrorBox)
{
    const QString path = test::writeTrack(dir, QStringLiteral("walk.trl"), walk(40));
    openAndDraw(path);
    ASSERT_TRUE(QFile::remove(path));
    const Snapshot before = snapshot();

    create();

    ASSERT_EQ(prompter.errors().size(), 1);
    EXPECT_TRUE(prompter.errors().front().startsWith(
        QStringLiteral("ファイル ") + path + QStringLiteral(" は開けません。 ")))
        << prompter.errors().front().toStdString();
    EXPECT_FALSE(prompter.shown.front().waitCursor);
    expectUnchanged(before);
}

// Infinite altitudes let the file open but leave a profile that cannot be drawn, which is reported
// with undrawableMessage().
TEST_F(CreateCommandTest, AProfileThatCannotBeDrawnKeepsTheLastChart)
{
    openAndDraw(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(40)));
    std::vector<Fix> broken = walk(40);
    for (Fix& fix : broken)
        fix.altitude = std::numeric_limits<float>::infinity();
    open(test::writeTrack(dir, QStringLiteral("broken.trl"), broken));
    prompter.shown.clear();
    const Snapshot before = snapshot();

    create();

    EXPECT_EQ(prompter.messages(), QStringList { undrawableMessage() });
    expectUnchanged(before);
}

TEST_F(CreateCommandTest, RefusesWhileNoZoneIsSelected)
{
    openAndDraw(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(40)));
    const Snapshot before = snapshot();
    // With no zone selected the local picker times cannot be turned into UTC, so create refuses
    // before building anything.
    zones()->setCurrentIndex(NO_ZONE);

    create();

    EXPECT_EQ(prompter.messages(),
        QStringList { QStringLiteral("タイムゾーンを一覧から選択してください。") });
    EXPECT_FALSE(prompter.shown.front().waitCursor);
    expectUnchanged(before);
}

// After a chart is drawn, Tab from the exit button must reach the text, picture and version
// buttons in this order.
TEST_F(CreateCommandTest, OnceEnabledTheSaveButtonsTakeTheirPlaceInTheTabOrder)
{
    openAndDraw(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(40)));
    ASSERT_TRUE(test::showActive(window));
    find<QWidget>("btnExit")->setFocus(Qt::OtherFocusReason);
    for (const char* name : { "btnText", "btnPict", "btnVer" }) {
        test::pressKey(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), find<QWidget>(name)) << name;
    }
}

// The sample's chart is wider than the image, so it is scaled down to the image's width with its
// aspect ratio kept within 0.01, and centred vertically with integer division: an image 300 high
// with a drawn height of 101 gives a top of 99.
TEST_F(CreateCommandTest, TheChartIsShownCentredAndShrunkInTheImage)
{
    openAndDraw(samplePath());
    const auto* image = find<ImageControl>("imgRidgel");
    const QRect drawn = image->drawnRect();
    // A long log's chart is far wider than the image: it fills the width, keeping its shape.
    ASSERT_GT(chart().width(), image->width());
    EXPECT_EQ(drawn.width(), image->width());
    EXPECT_NEAR(static_cast<double>(drawn.height()) / drawn.width(),
        static_cast<double>(chart().height()) / chart().width(), 0.01);
    EXPECT_EQ(drawn.top(), (image->height() - drawn.height()) / 2);
}

} // namespace
} // namespace ridgel
