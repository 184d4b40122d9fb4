// The batch command's argument parsing: accepted values, and the usage error for each bad one.
#include "cli/CliOptions.h"

#include "track/TimeZones.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <ostream>
#include <variant>

namespace ridgel {
namespace {

    // Index of the zone-list entry that the tests pass as the system's own zone unless a case
    // needs NO_ZONE; without --zone the parser hands this same index back as options.zoneIndex.
    constexpr int TOKYO_ZONE = 6; // "+9:00"

    // Parses arguments that are expected to be valid. On a UsageError it records a non-fatal
    // failure with the message and returns default-constructed options, so the caller's own
    // expectations still run against the defaults instead of std::get throwing on the wrong
    // alternative.
    CliOptions parsed(const QStringList& arguments, int systemZone = TOKYO_ZONE)
    {
        const CliParseResult result = parseCliOptions(arguments, systemZone);
        if (const auto* error = std::get_if<UsageError>(&result)) {
            ADD_FAILURE() << "unexpected usage error: " << error->message.toStdString();
            return CliOptions {};
        }
        return std::get<CliOptions>(result);
    }

    // A lone track path gives the Run action with everything else left open. Record size, window
    // start and end, and mean read false, exaggeration is 1 and no file output is named, so the
    // JSON summary is printed.
    TEST(CliOptionsTest, DefaultsLeaveTheFileDecisionsToTheRun)
    {
        const CliOptions options = parsed({ QStringLiteral("walk.trl") });
        EXPECT_EQ(options.action, CliAction::Run);
        EXPECT_EQ(options.trackPath, QStringLiteral("walk.trl"));
        EXPECT_EQ(options.zoneIndex, TOKYO_ZONE);
        EXPECT_FALSE(options.recordSize);
        EXPECT_FALSE(options.startLocal);
        EXPECT_FALSE(options.endLocal);
        EXPECT_FALSE(options.mean);
        EXPECT_EQ(options.exaggeration, 1);
        EXPECT_FALSE(options.hasFileOutput());
        EXPECT_TRUE(options.printsJson());
    }

    // Mixes both value forms, "--name value" and "--name=value". The "-999" after --mean is taken
    // as that option's value and not as an unknown option.
    TEST(CliOptionsTest, EveryOptionReachesItsField)
    {
        const CliOptions options = parsed({
            QStringLiteral("--zone"), QStringLiteral("-3:30"), QStringLiteral("--record-size"),
            QStringLiteral("20"), QStringLiteral("--start"), QStringLiteral("1970/01/01 00:00:10"),
            QStringLiteral("--end=2000/02/29 12:34:56"), QStringLiteral("--mean"),
            QStringLiteral("-999"), QStringLiteral("--exaggeration"), QStringLiteral("999"),
            QStringLiteral("--png"), QStringLiteral("out/chart.png"), QStringLiteral("--text"),
            QStringLiteral("out/profile.txt"), QStringLiteral("--points"),
            QStringLiteral("out/points.csv"), QStringLiteral("track.trl"),
            QStringLiteral("--json"), // options after the file count as options
        });
        // Resolved from "-3:30", not from the system zone passed by parsed(), so the explicit
        // --zone wins over the default.
        EXPECT_EQ(options.zoneIndex, 24);
        EXPECT_EQ(options.recordSize, 20);
        // Local seconds with no zone offset applied: "1970/01/01 00:00:10" is 10 even though
        // --zone is -3:30.
        EXPECT_EQ(options.startLocal, 10);
        // Worked: 2000/02/29 is 10957 days for the thirty years from 1970 plus 59 days of January
        // and February, so 11016 × 86400 = 951782400, and 12:34:56 adds 45296 s.
        EXPECT_EQ(options.endLocal, 951827696);
        EXPECT_EQ(options.mean, -999);
        EXPECT_EQ(options.exaggeration, 999);
        EXPECT_EQ(options.pngPath, QStringLiteral("out/chart.png"));
        EXPECT_EQ(options.textPath, QStringLiteral("out/profile.txt"));
        EXPECT_EQ(options.pointsPath, QStringLiteral("out/points.csv"));
        EXPECT_EQ(options.trackPath, QStringLiteral("track.trl"));
        EXPECT_TRUE(options.jsonRequested);
        EXPECT_TRUE(options.printsJson());
    }

    // printsJson depends on both hasFileOutput and jsonRequested. With --text alone the summary is
    // off, and --json brings it back alongside the file.
    TEST(CliOptionsTest, AFileOutputSilencesTheSummaryUnlessAskedFor)
    {
        const CliOptions quiet = parsed(
            { QStringLiteral("--text"), QStringLiteral("p.txt"), QStringLiteral("t.trl") });
        EXPECT_FALSE(quiet.printsJson());
        const CliOptions both = parsed({ QStringLiteral("--text"), QStringLiteral("p.txt"),
            QStringLiteral("--json"), QStringLiteral("t.trl") });
        EXPECT_TRUE(both.printsJson());
    }

    // Every positional argument, file or folder, is kept in trackPaths in command-line order, and
    // options may sit between them. "--jobs 3" consumes "3" as its value, so the 3 never becomes a
    // track.
    TEST(CliOptionsTest, SeveralTracksKeepTheirOrder)
    {
        const CliOptions options = parsed({ QStringLiteral("b.trl"), QStringLiteral("--jobs"),
            QStringLiteral("3"), QStringLiteral("logs"), QStringLiteral("a.trl"),
            QStringLiteral("--quiet"), QStringLiteral("--recursive") });
        EXPECT_EQ(options.trackPaths,
            QStringList(
                { QStringLiteral("b.trl"), QStringLiteral("logs"), QStringLiteral("a.trl") }));
        // trackPath mirrors the first entry of trackPaths.
        EXPECT_EQ(options.trackPath, QStringLiteral("b.trl"));
        EXPECT_EQ(options.jobs, 3);
        EXPECT_TRUE(options.quiet);
        EXPECT_TRUE(options.recursive);
        // Unset: one job per core, a bar on a terminal, the folders' own files only.
        const CliOptions defaults = parsed({ QStringLiteral("t.trl") });
        EXPECT_EQ(defaults.jobs, 0);
        EXPECT_FALSE(defaults.quiet);
        EXPECT_FALSE(defaults.recursive);
    }

    // Help and version are returned before the track and zone checks, so neither a missing track
    // nor an unlisted system zone turns them into a usage error.
    TEST(CliOptionsTest, HelpAndVersionWinOverMissingArguments)
    {
        EXPECT_EQ(parsed({ QStringLiteral("--help") }).action, CliAction::ShowHelp);
        EXPECT_EQ(parsed({ QStringLiteral("-h") }).action, CliAction::ShowHelp);
        EXPECT_EQ(parsed({ QStringLiteral("--version") }).action, CliAction::ShowVersion);
        // Even on a system whose zone is not in the list.
        EXPECT_EQ(parsed({ QStringLiteral("--version") }, NO_ZONE).action, CliAction::ShowVersion);
        EXPECT_EQ(cliVersionText(), QStringLiteral("ridgel-cli 0.98"));
    }

    // Pairs a --zone argument with the list text of the entry it must select. The last case shows
    // that the parser also accepts UTC typed as "0", without the leading blank the list's own " 0"
    // carries.
    struct ZoneCase {
        const char* argument;
        const char* entry; // the list's own text of the entry it selects
    };

    // Lets gtest print the argument in failure messages instead of the raw bytes of the struct.
    void PrintTo(const ZoneCase& c, std::ostream* os) { *os << c.argument; }

    class CliZoneTest : public testing::TestWithParam<ZoneCase> { };

    // With NO_ZONE as the system zone, the index can only come from --zone. Comparing it with
    // zoneIndexForText of the entry keeps the test independent of the list's order.
    TEST_P(CliZoneTest, SelectsTheListEntry)
    {
        const ZoneCase& c = GetParam();
        const CliOptions options = parsed(
            { QStringLiteral("--zone"), QString::fromUtf8(c.argument), QStringLiteral("t.trl") },
            NO_ZONE);
        EXPECT_EQ(options.zoneIndex, zoneIndexForText(QString::fromUtf8(c.entry)));
        EXPECT_NE(options.zoneIndex, NO_ZONE);
    }

    INSTANTIATE_TEST_SUITE_P(Entries, CliZoneTest,
        testing::Values(ZoneCase { "+9:00", "+9:00" }, ZoneCase { "+5:45", "+5:45" },
            ZoneCase { "-3:30", "-3:30" }, ZoneCase { "+13:00", "+13:00" },
            ZoneCase { "-12:00", "-12:00" }, ZoneCase { " 0", " 0" }, ZoneCase { "0", " 0" }));

    // One invalid command line and a piece of text its error message must contain; name also
    // becomes the gtest case name through the generator lambda.
    struct UsageCase {
        const char* name;
        QStringList arguments;
        const char* message; // a part of the error text
    };

    void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

    class CliUsageErrorTest : public testing::TestWithParam<UsageCase> { };

    // The message is matched by substring, so a case can pin only the telling part, such as the
    // quoted offending value. The full message is streamed out on a mismatch.
    TEST_P(CliUsageErrorTest, NamesWhatIsWrong)
    {
        const UsageCase& c = GetParam();
        const CliParseResult result = parseCliOptions(c.arguments, TOKYO_ZONE);
        ASSERT_TRUE(std::holds_alternative<UsageError>(result));
        EXPECT_TRUE(std::get<UsageError>(result).message.contains(QString::fromUtf8(c.message)))
            << std::get<UsageError>(result).message.toStdString();
    }

    // A valid track path appended to most cases, so that the option under test, and not a missing
    // track, causes the error.
    const QString T = QStringLiteral("t.trl");

    // Window limits are checked in UTC after the zone offset. With the +9:00 system zone,
    // "1970/01/01 08:59:59" is UTC second -1, and "2106/02/07 15:28:16" is 2^32, one past the
    // largest unsigned 32-bit value. With --zone -3:30, "02:58:16" plus 3:30 reaches the same
    // 2^32.
    INSTANTIATE_TEST_SUITE_P(Arguments, CliUsageErrorTest,
        testing::Values(UsageCase { "UnknownOption", { QStringLiteral("--colour"), T },
                            "Unknown option 'colour'" },
            UsageCase { "NoTrack", {}, "no track file given" },
            UsageCase { "EmptySecondTrack", { T, QString() }, "the track file name is empty" },
            UsageCase {
                "MissingValue", { T, QStringLiteral("--png") }, "Missing value after '--png'" },
            UsageCase { "RepeatedOption",
                { QStringLiteral("--mean"), QStringLiteral("1"), QStringLiteral("--mean"),
                    QStringLiteral("2"), T },
                "--mean is given more than once" },
            UsageCase { "MeanTooLarge", { QStringLiteral("--mean"), QStringLiteral("10000"), T },
                "--mean: '10000' is not an integer from -999 to 9999" },
            UsageCase { "MeanTooSmall", { QStringLiteral("--mean"), QStringLiteral("-1000"), T },
                "--mean: '-1000'" },
            UsageCase { "MeanFraction", { QStringLiteral("--mean"), QStringLiteral("1.5"), T },
                "--mean: '1.5'" },
            UsageCase { "MeanPlusSign", { QStringLiteral("--mean"), QStringLiteral("+5"), T },
                "--mean: '+5'" },
            UsageCase { "MeanFullWidthDigit", { QStringLiteral("--mean"), QStringLiteral("５"), T },
                "--mean: '５'" },
            UsageCase { "MeanEmpty", { QStringLiteral("--mean="), T }, "--mean: ''" },
            UsageCase { "ExaggerationNegative",
                { QStringLiteral("--exaggeration"), QStringLiteral("-1"), T },
                "--exaggeration: '-1' is not an integer from 0 to 999" },
            UsageCase { "ExaggerationTooLarge",
                { QStringLiteral("--exaggeration"), QStringLiteral("1000"), T },
                "--exaggeration: '1000'" },
            UsageCase { "AscentThresholdNegative",
                { QStringLiteral("--ascent-threshold"), QStringLiteral("-1"), T },
                "--ascent-threshold: '-1' is not a number of metres from 0 to 1000" },
            UsageCase { "AscentThresholdTooLarge",
                { QStringLiteral("--ascent-threshold"), QStringLiteral("1000.5"), T },
                "--ascent-threshold: '1000.5'" },
            UsageCase { "AscentThresholdExponent",
                { QStringLiteral("--ascent-threshold"), QStringLiteral("1e2"), T },
                "--ascent-threshold: '1e2'" },
            UsageCase { "AscentThresholdWord",
                { QStringLiteral("--ascent-threshold"), QStringLiteral("five"), T },
                "--ascent-threshold: 'five'" },
            UsageCase { "AscentThresholdEmpty", { QStringLiteral("--ascent-threshold="), T },
                "--ascent-threshold: ''" },
            UsageCase { "AscentThresholdTwice",
                { QStringLiteral("--ascent-threshold"), QStringLiteral("1"),
                    QStringLiteral("--ascent-threshold"), QStringLiteral("2"), T },
                "--ascent-threshold is given more than once" },
            UsageCase { "RecordSize", { QStringLiteral("--record-size"), QStringLiteral("18"), T },
                "--record-size: '18' is neither 16 nor 20" },
            UsageCase { "NoSuchDay",
                { QStringLiteral("--start"), QStringLiteral("2013/02/30 00:00:00"), T },
                "--start: '2013/02/30 00:00:00' is not a date and time" },
            UsageCase { "NoLeapDay",
                { QStringLiteral("--end"), QStringLiteral("1900/02/29 12:00:00"), T },
                "--end: '1900/02/29" },
            UsageCase { "Hour24",
                { QStringLiteral("--end"), QStringLiteral("2013/09/04 24:00:00"), T },
                "--end: '2013/09/04 24:00:00'" },
            UsageCase { "LeapSecond",
                { QStringLiteral("--end"), QStringLiteral("2016/12/31 23:59:60"), T },
                "--end: '2016/12/31 23:59:60'" },
            UsageCase { "OneDigitMonth",
                { QStringLiteral("--start"), QStringLiteral("2013/9/04 08:05:09"), T },
                "--start: '2013/9/04" },
            UsageCase { "IsoSeparator",
                { QStringLiteral("--start"), QStringLiteral("2013-09-04T08:05:09"), T },
                "--start: '2013-09-04T08:05:09'" },
            UsageCase { "NoSeconds",
                { QStringLiteral("--start"), QStringLiteral("2013/09/04 08:05"), T },
                "--start: '2013/09/04 08:05'" },
            UsageCase { "TrailingBlank",
                { QStringLiteral("--start"), QStringLiteral("2013/09/04 08:05:09 "), T },
                "--start: '2013/09/04 08:05:09 '" },
            UsageCase { "ZoneWithoutMinutes", { QStringLiteral("--zone"), QStringLiteral("+9"), T },
                "--zone: '+9' is no entry" },
            UsageCase { "ZoneLeadingZero",
                { QStringLiteral("--zone"), QStringLiteral("+09:00"), T }, "--zone: '+09:00'" },
            UsageCase { "ZoneNotListed", { QStringLiteral("--zone"), QStringLiteral("+14:00"), T },
                "--zone: '+14:00'" },
            UsageCase { "ZoneUtcWithSign", { QStringLiteral("--zone"), QStringLiteral("+0:00"), T },
                "--zone: '+0:00'" },
            UsageCase { "EmptyOutputName", { QStringLiteral("--png="), T },
                "--png: the file name is empty" },
            UsageCase { "SameOutputTwice",
                { QStringLiteral("--png"), QStringLiteral("x"), QStringLiteral("--points"),
                    QStringLiteral("./x"), T },
                "--png and --points name the same file" },
            UsageCase { "OutputOverTrack", { QStringLiteral("--text"), QStringLiteral("t.trl"), T },
                "--text would overwrite the track file" },
            // The window's limits are unsigned 32-bit UTC seconds; nothing may wrap round.
            UsageCase { "EndLongBeforeTrlTimes",
                { QStringLiteral("--end"), QStringLiteral("0001/01/01 00:00:00"), T },
                "--end: '0001/01/01 00:00:00' lies outside the times a trl log can hold" },
            UsageCase { "StartBeforeTheFirstTrlSecond",
                { QStringLiteral("--start"), QStringLiteral("1970/01/01 08:59:59"), T },
                "--start: '1970/01/01 08:59:59' lies outside" },
            UsageCase { "EndAfterTheLastTrlSecond",
                { QStringLiteral("--end"), QStringLiteral("2106/02/07 15:28:16"), T },
                "--end: '2106/02/07 15:28:16' lies outside" },
            UsageCase { "LastSecondInAnotherZone",
                { QStringLiteral("--zone"), QStringLiteral("-3:30"), QStringLiteral("--end"),
                    QStringLiteral("2106/02/07 02:58:16"), T },
                "--end: '2106/02/07 02:58:16' lies outside" }),
        [](const testing::TestParamInfo<UsageCase>& param) {
            // gtest builds test names from this string, so each case name must be unique and a
            // valid identifier.
            return std::string(param.param.name);
        });

    // Accepts plain decimals, inclusive of both ends, so "1000.0" passes where "1000.5" failed in
    // the usage cases. Without the option the threshold is 5.
    TEST(CliOptionsTest, AscentThresholdTakesMetresFromZeroToAThousand)
    {
        // On a parse failure this records the failure and returns -1, which lies outside the
        // accepted range. The value comparison below therefore fails too, instead of reading a
        // wrong variant alternative.
        const auto thresholdOf = [](const char* text) {
            const CliParseResult result = parseCliOptions(
                { QStringLiteral("--ascent-threshold"), QString::fromLatin1(text), T }, TOKYO_ZONE);
            EXPECT_TRUE(std::holds_alternative<CliOptions>(result)) << text;
            return std::holds_alternative<CliOptions>(result)
                ? std::get<CliOptions>(result).ascentThresholdM
                : -1;
        };
        EXPECT_EQ(thresholdOf("0"), 0);
        EXPECT_EQ(thresholdOf("2.5"), 2.5);
        EXPECT_EQ(thresholdOf("1000"), 1000);
        EXPECT_EQ(thresholdOf("1000.0"), 1000);
        const CliParseResult defaults = parseCliOptions({ T }, TOKYO_ZONE);
        ASSERT_TRUE(std::holds_alternative<CliOptions>(defaults));
        EXPECT_EQ(std::get<CliOptions>(defaults).ascentThresholdM, 5);
        // The help text must document the option together with its metre argument.
        EXPECT_TRUE(cliHelpText().contains(QStringLiteral("--ascent-threshold M")));
    }

    // A system zone missing from the list is only fatal when --zone is absent; the message then
    // tells the user to give --zone.
    TEST(CliOptionsTest, WithoutZoneTheSystemsEntryIsNeeded)
    {
        const CliParseResult result = parseCliOptions({ QStringLiteral("t.trl") }, NO_ZONE);
        ASSERT_TRUE(std::holds_alternative<UsageError>(result));
        EXPECT_TRUE(std::get<UsageError>(result).message.contains(QStringLiteral("give --zone")));
        // An explicit zone needs no system entry.
        EXPECT_EQ(
            parsed({ QStringLiteral("--zone"), QStringLiteral("+1:00"), QStringLiteral("t.trl") },
                NO_ZONE)
                .zoneIndex,
            zoneIndexForText(QStringLiteral("+1:00")));
    }

    // A value starting with '-' belongs to an option that expects one, both for a negative mean
    // and for a western zone. A bare "--" ends option parsing, so "-odd.trl" becomes the track
    // path.
    TEST(CliOptionsTest, ValuesThatLookLikeOptionsBelongToTheirOption)
    {
        const CliOptions options
            = parsed({ QStringLiteral("--mean"), QStringLiteral("-5"), QStringLiteral("--zone"),
                QStringLiteral("-1:00"), QStringLiteral("--"), QStringLiteral("-odd.trl") });
        EXPECT_EQ(options.mean, -5);
        EXPECT_EQ(options.zoneIndex, zoneIndexForText(QStringLiteral("-1:00")));
        EXPECT_EQ(options.trackPath, QStringLiteral("-odd.trl"));
    }

    // The expected value is 64-bit so that times before 1970 and past 32 bits can be expressed.
    struct DateTimeCase {
        const char* text;
        std::int64_t seconds; // local seconds since 1970, read as if UTC
    };

    void PrintTo(const DateTimeCase& c, std::ostream* os) { *os << c.text; }

    class CliDateTimeTest : public testing::TestWithParam<DateTimeCase> { };

    // Pure calendar arithmetic with no range check: -1 before 1970 and 4294967296 past 32 bits
    // come back unchanged. The trl window limits are therefore enforced only by parseCliOptions.
    TEST_P(CliDateTimeTest, ReadsTheCalendar)
    {
        EXPECT_EQ(parseLocalDateTime(QString::fromUtf8(GetParam().text)), GetParam().seconds);
    }

    // "2106/02/07 06:28:15" is 4294967295, the largest unsigned 32-bit value, so the following
    // second is the first one that no longer fits.
    INSTANTIATE_TEST_SUITE_P(Texts, CliDateTimeTest,
        testing::Values(DateTimeCase { "1970/01/01 00:00:00", 0 },
            DateTimeCase { "1969/12/31 23:59:59", -1 },
            DateTimeCase { "2013/09/04 08:05:09", 1378281909 },
            DateTimeCase { "2000/02/29 12:34:56", 951827696 },
            DateTimeCase { "2106/02/07 06:28:15", 4294967295 },
            // kept whole here; the window limit takes the low 32 bits
            DateTimeCase { "2106/02/07 06:28:16", 4294967296 }));

} // namespace
} // namespace ridgel
