// The open command through the window: every outcome and what it writes into the controls.
#include "WindowFixture.h"
#include "track/PathShortener.h"
#include "track/TimeZones.h"
#include "track/TrlFormat.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace ridgel {
namespace {

using test::Fix;
using test::Shown;
using test::walk;

// Fixture for the open command, adding three helpers: the label's empty text, a track that opens
// without a question, and a snapshot of the controls that opening writes.
class OpenCommandTest : public test::WindowFixture {
protected:
    // The path label shows this text while no file is held. Tests compare the label to it after a
    // cancel or an abandoned file, and its width is the room the first path gets.
    QString placeholder() const { return QStringLiteral("対象ｔｒｌファイル"); }
    QString goodTrack()
    {
        // Twelve fixes two seconds apart from 1378155724, so the last is 11 × 2 = 22 s after the
        // first, as the end picker expects.
        return test::writeTrack(dir, QStringLiteral("good.trl"), walk(12, 1378155724, 2));
    }
    // The controls the open command may write, to see that a failing one leaves them be.
    QStringList fieldTexts() const
    {
        // Six strings, text and tooltip alike, so one comparison shows whether a failing open
        // touched any of them.
        return { mean()->text(), exaggeration()->text(), start()->text(), end()->text(),
            start()->toolTip(), end()->toolTip() };
    }
};

TEST_F(OpenCommandTest, OffersTrlFilesAndChangesNothingWhenCancelled)
{
    const QStringList before = fieldTexts();
    // An empty name plays the cancelled dialog.
    open(QString());

    // Exactly one prompt: the dialog itself, with no message after the cancel.
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].kind, Shown::Kind::OpenDialog);
    // The trl type stays first and as it was; the other logs' types follow it.
    EXPECT_TRUE(prompter.shown[0].dialog.filter.startsWith(QStringLiteral("trlファイル (*.trl);;")));
    // Nothing is remembered, and the label keeps its empty text.
    EXPECT_TRUE(window.trackFileName().isEmpty());
    EXPECT_EQ(pathLabel()->text(), placeholder());
    EXPECT_EQ(fieldTexts(), before);
}

TEST_F(OpenCommandTest, FillsTheFieldsPickersAndLabelFromARecognisedFile)
{
    const QString path = goodTrack();
    open(path);

    EXPECT_EQ(prompter.shown.size(), 1u); // the dialog, no question, no message
    EXPECT_EQ(window.trackFileName(), path);
    // The time stamps settle the size without a question, since the dialog is the only prompt.
    EXPECT_EQ(window.recordSize(), 16);
    EXPECT_EQ(mean()->text(), QStringLiteral("___4")); // third fix 4 s after the first
    // The fields show values right-aligned and padded with underscores: four places for the mean,
    // three for the exaggeration.
    EXPECT_EQ(exaggeration()->text(), QStringLiteral("__1"));
    // 1378155724 is 2013/09/02 21:02:04 UTC; +9:00 shows the next morning.
    EXPECT_EQ(start()->text(), QStringLiteral("2013/09/03 06:02:04"));
    // 06:02:26 is the start plus 11 × 2 s, the twelfth fix.
    EXPECT_EQ(end()->text(), QStringLiteral("2013/09/03 06:02:26"));
    EXPECT_EQ(start()->toolTip(), QStringLiteral("日付は変更できません"));
    EXPECT_EQ(end()->toolTip(), QStringLiteral("日付は変更できません"));
    EXPECT_TRUE(pathLabel()->text().endsWith(QStringLiteral("good.trl")));
    // The label is resized to its size hint after the shortened path is set.
    EXPECT_EQ(pathLabel()->width(), pathLabel()->sizeHint().width());
}

TEST_F(OpenCommandTest, AMissingNameIsReportedAndOnlyTheFileNameChanges)
{
    // A good file first gives the failing open some state to leave alone.
    open(goodTrack());
    const QString label = pathLabel()->text();
    const QStringList before = fieldTexts();
    const QString missing = filePath(QStringLiteral("trip.trl"));

    open(missing);

    EXPECT_EQ(prompter.messages(), QStringList { QStringLiteral("trip.trlが見つかりません！") });
    // The missing name is still taken, yet the record size, label and fields all stay from the
    // earlier file.
    EXPECT_EQ(window.trackFileName(), missing);
    EXPECT_EQ(window.recordSize(), 16);
    EXPECT_EQ(pathLabel()->text(), label);
    EXPECT_EQ(fieldTexts(), before);
}

// A folder with a trl name exists but cannot be read as a file.
TEST_F(OpenCommandTest, AFileThatCannotBeOpenedShowsItsPathAndTheErrorBox)
{
    open(goodTrack());
    const QStringList before = fieldTexts();
    const QString folder = filePath(QStringLiteral("folder.trl"));
    ASSERT_TRUE(QDir().mkdir(folder));

    open(folder);

    ASSERT_EQ(prompter.errors().size(), 1);
    const QString error = prompter.errors().front();
    EXPECT_TRUE(
        error.startsWith(QStringLiteral("ファイル ") + folder + QStringLiteral(" は開けません。 ")))
        << error.toStdString();
    // The text ends in a blank, so the error box adds no full stop.
    EXPECT_TRUE(error.endsWith(QLatin1Char(' '))) << error.toStdString();
    // Unlike a missing name, this failure resets the record size to 0 and shows the folder in the
    // label, while the fields keep the earlier file's values.
    EXPECT_EQ(window.trackFileName(), folder);
    EXPECT_EQ(window.recordSize(), 0);
    EXPECT_TRUE(pathLabel()->text().endsWith(QStringLiteral("folder.trl")));
    EXPECT_EQ(fieldTexts(), before);
}

// Logs whose first time stamps do not settle the record size: the question, its default
// button, and what each answer makes of the file.
enum class Probe { DefaultNo, DefaultYes, DefaultAbort };

// Time stamps that rise one second a record across a 65,536 boundary. With 0x5000FFFE the third
// fix is 0x50010000; with 0x5000FFFF the second one already is.
std::vector<Fix> probeFixes(Probe probe)
{
    // The upper half of Time changes between record 1 and 2, or between record 0 and 1.
    const std::uint32_t first = probe == Probe::DefaultAbort ? 0x5000FFFFu : 0x5000FFFEu;
    return walk(10, first, 1);
}

// One answer scripted for the question, the default button the question must offer, and the record
// size that answer must leave.
struct QuestionCase {
    const char* name;
    Probe probe;
    ConfirmAnswer answer;
    ConfirmAnswer expectedDefault;
    int recordSize; // 0: the file is forgotten
};

// Names each case by its label in gtest's failure output.
void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

class RecordSizeQuestion : public OpenCommandTest,
                           public ::testing::WithParamInterface<QuestionCase> { };

TEST_P(RecordSizeQuestion, UsesTheAnswerAndTheDefaultOfTheProbes)
{
    const QuestionCase& c = GetParam();
    // The same stamps with 20-byte records make Yes the default, with 16-byte records No.
    const int writtenSize = c.probe == Probe::DefaultYes ? TRL20_RECORD_SIZE : TRL16_RECORD_SIZE;
    const QString path
        = test::writeTrack(dir, QStringLiteral("unsure.trl"), probeFixes(c.probe), writtenSize);
    const QStringList before = fieldTexts();
    // The answer the scripted prompter gives to the question.
    prompter.answers.push_back(c.answer);

    open(path);

    // The open dialog is shown too, so the question is found by kind rather than by position.
    const auto question = std::find_if(prompter.shown.begin(), prompter.shown.end(),
        [](const Shown& s) { return s.kind == Shown::Kind::Confirm; });
    ASSERT_NE(question, prompter.shown.end());
    EXPECT_EQ(question->text,
        QStringLiteral("trlファイルのバージョンが確認できませんでした。\r\n"
                       "TRL20形式は「はい」を、TRL16形式は「いいえ」を押して下さい。"));
    EXPECT_EQ(question->defaultButton, c.expectedDefault);
    EXPECT_EQ(window.recordSize(), c.recordSize);
    // An abandoned file leaves the window as if nothing had been opened.
    if (c.recordSize == 0) {
        EXPECT_TRUE(window.trackFileName().isEmpty());
        EXPECT_EQ(pathLabel()->text(), placeholder());
        EXPECT_EQ(fieldTexts(), before);
    } else {
        EXPECT_EQ(window.trackFileName(), path);
        EXPECT_TRUE(pathLabel()->text().endsWith(QStringLiteral("unsure.trl")));
        // A file kept after the question still fills the fields.
        EXPECT_EQ(exaggeration()->text(), QStringLiteral("__1"));
    }
}

// The answer wins over the default (YesOverridesTheProbes). Cancel, which Escape gives, ends like
// Abort. No after an Abort default still keeps the file as 16-byte records.
INSTANTIATE_TEST_SUITE_P(Answers, RecordSizeQuestion,
    ::testing::Values(QuestionCase { "NoAnswersSixteen", Probe::DefaultNo, ConfirmAnswer::No,
                          ConfirmAnswer::No, 16 },
        QuestionCase {
            "YesOverridesTheProbes", Probe::DefaultNo, ConfirmAnswer::Yes, ConfirmAnswer::No, 20 },
        QuestionCase {
            "YesAnswersTwenty", Probe::DefaultYes, ConfirmAnswer::Yes, ConfirmAnswer::Yes, 20 },
        QuestionCase {
            "AbortForgetsTheFile", Probe::DefaultYes, ConfirmAnswer::Abort, ConfirmAnswer::Yes, 0 },
        QuestionCase { "EscapeForgetsTheFile", Probe::DefaultAbort, ConfirmAnswer::Cancel,
            ConfirmAnswer::Abort, 0 },
        QuestionCase { "NoAfterAnAbortDefault", Probe::DefaultAbort, ConfirmAnswer::No,
            ConfirmAnswer::Abort, 16 }),
    [](const ::testing::TestParamInfo<QuestionCase>& p) { return std::string(p.param.name); });

// An abandoned file leaves the create command nothing to draw from.
TEST_F(OpenCommandTest, AnAbandonedFileLeavesNothingForTheCreateCommand)
{
    const QString path
        = test::writeTrack(dir, QStringLiteral("unsure.trl"), probeFixes(Probe::DefaultNo));
    prompter.answers.push_back(ConfirmAnswer::Abort);
    open(path);
    // Clearing the prompts lets only the create command's prompts count.
    prompter.shown.clear();

    create();

    EXPECT_TRUE(prompter.shown.empty());
    // No chart is drawn.
    EXPECT_TRUE(chart().isNull());
}

// A record count and whether the few-records warning must follow.
struct CountCase {
    int records;
    bool warned;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.records << " records"; }

class FewRecords : public OpenCommandTest, public ::testing::WithParamInterface<CountCase> { };

TEST_P(FewRecords, AreWarnedAboutAndStillFillThePickers)
{
    const int records = GetParam().records;
    // Fixes three seconds apart, starting at the same second as the good track.
    const QString path
        = test::writeTrack(dir, QStringLiteral("short.trl"), walk(records, 1378155724, 3));
    // One record is too short for the probes; the question settles it.
    if (records == 1)
        prompter.answers.push_back(ConfirmAnswer::No);
    // For one record the scripted No settles the size.
    open(path);

    // Five or fewer records are warned about; six are not.
    const QStringList expected = GetParam().warned
        ? QStringList { QStringLiteral("ログデータが５件以下です。") }
        : QStringList {};
    EXPECT_EQ(prompter.messages(), expected);
    // Every count reads as 16-byte records, the one-record case through the No answer.
    EXPECT_EQ(window.recordSize(), 16);
    EXPECT_EQ(start()->text(), QStringLiteral("2013/09/03 06:02:04"));
    // The last fix is 3 × (records − 1) s after the start, e.g. 06:02:16 for five records.
    const QDateTime last
        = QDateTime(QDate(2013, 9, 3), QTime(6, 2, 4), Qt::UTC).addSecs(3 * (records - 1));
    EXPECT_EQ(end()->text(), last.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

// The warning's edge sits between five and six records, with one record as the smallest case.
INSTANTIATE_TEST_SUITE_P(Counts, FewRecords,
    ::testing::Values(CountCase { 1, true }, CountCase { 5, true }, CountCase { 6, false }));

TEST_F(OpenCommandTest, TheEndPickerShowsTheLastWholeRecord)
{
    // Eight fixes two seconds apart in 16-byte records.
    QByteArray bytes = test::trlBytes(walk(8, 1378155724, 2), TRL16_RECORD_SIZE);
    // Ten bytes are fewer than one 16-byte record.
    bytes.append(QByteArray(10, '\x7f')); // a torn last record
    const QString path = filePath(QStringLiteral("torn.trl"));
    ASSERT_TRUE(test::writeFile(path, bytes));
    open(path);
    // 06:02:18 is the start plus 7 × 2 s, the eighth whole record, so the torn bytes are ignored.
    EXPECT_EQ(end()->text(), QStringLiteral("2013/09/03 06:02:18"));
}

// The gap from the first to the third fix, the mean field's padded text, and the value read back
// from it.
struct MeanCase {
    std::uint32_t thirdAfterFirst; // seconds, wrapping
    const char* shown;
    const char* read;
};

void PrintTo(const MeanCase& c, std::ostream* out) { *out << c.shown; }

class ProposedMean : public OpenCommandTest, public ::testing::WithParamInterface<MeanCase> { };

TEST_P(ProposedMean, IsTheGapFromTheFirstToTheThirdFix)
{
    // Early in a 65,536-second span, so the probes settle the record size for every gap.
    const std::uint32_t first = 0x52240000u + 100;
    // Only the third fix changes between cases; the rest are the same in each.
    const std::vector<Fix> fixes { { first, 35, 139, 100 }, { first + 1, 35, 139, 100 },
        { first + GetParam().thirdAfterFirst, 35, 139, 100 }, { first + 20000, 35, 139, 100 },
        { first + 20001, 35, 139, 100 }, { first + 20002, 35, 139, 100 } };
    open(test::writeTrack(dir, QStringLiteral("mean.trl"), fixes));
    EXPECT_EQ(mean()->text(), QString::fromUtf8(GetParam().shown));
    // The read value drops the padding and keeps the sign.
    EXPECT_EQ(mean()->value(), QString::fromUtf8(GetParam().read));
}

// 10000 is capped at 9999. static_cast<std::uint32_t>(-5) wraps first + gap to five seconds before
// the first fix, so the field shows -5.
INSTANTIATE_TEST_SUITE_P(Gaps, ProposedMean,
    ::testing::Values(MeanCase { 2, "___2", "2" }, MeanCase { 9999, "9999", "9999" },
        MeanCase { 10000, "9999", "9999" },
        MeanCase { static_cast<std::uint32_t>(-5), "__-5", "-5" }));

// The zone's text in the list, the first and last fix times, and the picker texts they must give.
struct ZoneTimeCase {
    const char* zone;
    std::uint32_t firstTime;
    std::uint32_t lastTime;
    const char* start;
    const char* end;
};

void PrintTo(const ZoneTimeCase& c, std::ostream* out) { *out << c.zone << " " << c.start; }

class PickerTimes : public OpenCommandTest, public ::testing::WithParamInterface<ZoneTimeCase> { };

TEST_P(PickerTimes, AreTheFixTimesShiftedByTheSelectedZone)
{
    const ZoneTimeCase& c = GetParam();
    // The zone is picked by its text before the open, so the pickers are filled in that zone.
    zones()->setCurrentIndex(zoneIndexForText(QString::fromUtf8(c.zone)));
    std::vector<Fix> fixes = walk(6, c.firstTime, 1);
    // Overwriting the last time sets the end picker apart from the walk's spacing.
    fixes.back().time = c.lastTime;
    open(test::writeTrack(dir, QStringLiteral("zone.trl"), fixes));
    EXPECT_EQ(start()->text(), QString::fromUtf8(c.start));
    EXPECT_EQ(end()->text(), QString::fromUtf8(c.end));
}

// The extremes of an unsigned 32-bit time: 4294967295 falls in 2106, and 0 at -12:00 falls on
// 1969/12/31. +5:45 shows a zone offset that is not a whole hour.
INSTANTIATE_TEST_SUITE_P(Zones, PickerTimes,
    ::testing::Values(ZoneTimeCase { "+13:00", 4294967290u, 4294967295u, "2106/02/07 19:28:10",
                          "2106/02/07 19:28:15" },
        ZoneTimeCase { "-12:00", 0, 5, "1969/12/31 12:00:00", "1969/12/31 12:00:05" },
        ZoneTimeCase {
            "+9:00", 1378080000, 1378080005, "2013/09/02 09:00:00", "2013/09/02 09:00:05" },
        ZoneTimeCase {
            "+5:45", 1378080000, 1378080005, "2013/09/02 05:45:00", "2013/09/02 05:45:05" }));

// With no zone selected, the open command must refuse at once.
TEST_F(OpenCommandTest, RefusesWhileNoZoneIsSelected)
{
    zones()->setCurrentIndex(NO_ZONE);
    const QStringList before = fieldTexts();

    // The open button is clicked directly.
    find<QPushButton>("btnTrlOpen")->click();

    // The refusal comes before the dialog.
    EXPECT_EQ(prompter.messages(),
        QStringList { QStringLiteral("タイムゾーンを一覧から選択してください。") });
    // That single prompt is the refusal message; no dialog is shown.
    EXPECT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(window.trackFileName().isEmpty());
    EXPECT_EQ(fieldTexts(), before);
}

TEST_F(OpenCommandTest, TheLabelGivesTheNextPathTheRoomOfItsCurrentText)
{
    // A deep folder makes the second path much longer than the first name.
    QDir(dir.path()).mkpath(QStringLiteral("a/much/longer/chain/of/folders/for/the/second/log"));
    const QString first = test::writeTrack(
        dir, QStringLiteral("a-rather-long-name-for-the-first-track-log.trl"), walk(8));
    const QString second = test::writeTrack(dir,
        QStringLiteral("a/much/longer/chain/of/folders/for/the/second/log/second.trl"), walk(8));
    // Widths are measured in the window's font.
    const QFontMetrics metrics(window.font());
    const auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };

    open(first);
    // Only the long name is left, wider than the placeholder was.
    EXPECT_EQ(
        pathLabel()->text(), QStringLiteral("a-rather-long-name-for-the-first-track-log.trl"));
    const int firstWidth = width(pathLabel()->text());
    // The first name must be wider than the placeholder, or the next assertions could not tell the
    // two widths apart.
    ASSERT_GT(firstWidth, width(placeholder()));

    open(second);

    const QString shown = pathLabel()->text();
    // The second path is shortened to the width the first name took.
    EXPECT_EQ(shown, shortenPath(second, firstWidth, width));
    // It is not shortened to the placeholder's narrower width.
    EXPECT_NE(shown, shortenPath(second, width(placeholder()), width));
    // The shortened path is shorter than the full one.
    EXPECT_LT(shown.size(), second.size());
}

// An abandoned file puts the placeholder's width back as the room for the next path.
TEST_F(OpenCommandTest, AfterAnAbandonedFileThePlaceholderIsTheRoomAgain)
{
    const QString unsure
        = test::writeTrack(dir, QStringLiteral("unsure.trl"), probeFixes(Probe::DefaultNo));
    open(test::writeTrack(
        dir, QStringLiteral("a-rather-long-name-for-the-first-track-log.trl"), walk(8)));
    prompter.answers.push_back(ConfirmAnswer::Abort);
    open(unsure);
    // The abandon restored the placeholder text, so the next open is measured against it.
    ASSERT_EQ(pathLabel()->text(), placeholder());

    const QString good = goodTrack();
    open(good);

    const QFontMetrics metrics(window.font());
    EXPECT_EQ(pathLabel()->text(),
        shortenPath(good, metrics.horizontalAdvance(placeholder()),
            [&metrics](const QString& text) { return metrics.horizontalAdvance(text); }));
}

// Once a chart exists, later opens, failing ones included, leave the save buttons enabled.
TEST_F(OpenCommandTest, OpeningAnotherFileLeavesTheSaveButtonsEnabled)
{
    // Forty fixes give the create command a chart, which enables the save buttons.
    open(test::writeTrack(dir, QStringLiteral("walk.trl"), walk(40)));
    create();
    ASSERT_TRUE(saveButtonsEnabled());

    open(goodTrack());
    EXPECT_TRUE(saveButtonsEnabled());
    // A missing name does not disable them either.
    open(filePath(QStringLiteral("missing.trl")));
    EXPECT_TRUE(saveButtonsEnabled());
}

} // namespace
} // namespace ridgel

namespace ridgel {
namespace {

// A command that runs out of memory ends with a message; the window lives on and the next
// command works.
TEST_F(OpenCommandTest, RunningOutOfMemoryIsAMessageNotTheEnd)
{
    // The scripted prompter throws during the dialog, inside the open command.
    prompter.duringNextDialog = [] { throw std::bad_alloc(); };
    open(goodTrack());
    EXPECT_EQ(prompter.messages(),
        QStringList { QStringLiteral("メモリが足りないため、処理を中止しました。") });
    // The failed open left the label untouched.
    EXPECT_EQ(pathLabel()->text(), placeholder());

    // The window still works: the same command now succeeds.
    open(goodTrack());
    EXPECT_NE(pathLabel()->text(), placeholder());
}

} // namespace
} // namespace ridgel
