// Parsing the batch command's arguments: values are checked here, files are not opened.
#include "cli/CliOptions.h"

#include "export/SafeSave.h"
#include "profile/FieldValue.h"
#include "track/FileName.h"
#include "track/TimeZones.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <array>
#include <utility>

#ifndef RIDGEL_VERSION
// The default applies only when the build defines no RIDGEL_VERSION; cliVersionText joins it to
// another literal by adjacent-literal concatenation, so whatever replaces it must also be a plain
// string literal.
#define RIDGEL_VERSION "0.98"
#endif

namespace ridgel {

namespace {

    // Option names without their dashes: the same constants register each option, look it up in
    // the parser and appear in messages as "--%1", so renaming one changes all three uses
    // together.
    const QString ZONE = QStringLiteral("zone");
    const QString RECORD_SIZE = QStringLiteral("record-size");
    const QString START = QStringLiteral("start");
    const QString END = QStringLiteral("end");
    const QString MEAN = QStringLiteral("mean");
    const QString EXAGGERATION = QStringLiteral("exaggeration");
    const QString ASCENT_THRESHOLD = QStringLiteral("ascent-threshold");
    const QString PNG = QStringLiteral("png");
    const QString TEXT = QStringLiteral("text");
    const QString POINTS = QStringLiteral("points");
    const QString JSON = QStringLiteral("json");
    const QString JOBS = QStringLiteral("jobs");
    const QString QUIET = QStringLiteral("quiet");
    const QString RECURSIVE = QStringLiteral("recursive");
    const QString HELP = QStringLiteral("help");
    const QString VERSION = QStringLiteral("version");

    // The largest unsigned 32-bit count of UTC seconds; the start and end checks in
    // parseCliOptions test the UTC value against 0 and this limit.
    constexpr std::int64_t MAX_TRL_TIME = 0xFFFFFFFF; // 2106-02-07 06:28:15 UTC

    // UsageError converts to CliParseResult, so every failure path in parseCliOptions can simply
    // return usageError(...).
    UsageError usageError(const QString& message) { return UsageError { message }; }

    // Digits with an optional leading "-", as the numeric fields take them, within [low, high].
    std::optional<std::int32_t> boundedInteger(
        const QString& text, std::int32_t low, std::int32_t high)
    {
        // Malformed text and an out-of-range number both give nullopt, so callers cannot tell them
        // apart and report both cases with one message from rangeError.
        const std::optional<std::int32_t> value = parseFieldInteger(text);
        if (!value || *value < low || *value > high)
            return std::nullopt;
        return value;
    }

    QString rangeError(
        const QString& option, const QString& text, std::int32_t low, std::int32_t high)
    {
        // For example, "--mean: 'abc' is not an integer from -999 to 9999", with the bounds passed
        // in.
        return QStringLiteral("--%1: '%2' is not an integer from %3 to %4")
            .arg(option, text, QString::number(low), QString::number(high));
    }

    // The list writes the UTC entry as " 0"; nobody types the blank on a command line.
    int zoneIndexForArgument(const QString& text)
    {
        // Exact list text wins: "+9:00" matches here directly, while "0" misses and is retried as
        // " 0"; any other miss returns NO_ZONE.
        const int index = zoneIndexForText(text);
        if (index != NO_ZONE)
            return index;
        if (text == QLatin1String("0"))
            return zoneIndexForText(QStringLiteral(" 0"));
        return NO_ZONE;
    }

    // Plain decimal metres ("5", "2.5"), no sign or exponent, from 0 to MAX_ASCENT_THRESHOLD_M.
    std::optional<double> ascentThreshold(const QString& text)
    {
        static const QRegularExpression form(QStringLiteral("^[0-9]{1,4}(\\.[0-9]{1,3})?$"));
        if (!form.match(text).hasMatch())
            return std::nullopt;
        const double value = text.toDouble();
        if (value > MAX_ASCENT_THRESHOLD_M)
            return std::nullopt;
        return value;
    }

    // Two names of one file: the same cleaned path, or the same file once links are
    // followed (a link to the track, a folder reached through a link).
    bool sameFile(const QString& output, const QString& other, bool otherIsInput)
    {
        // The textual comparison needs no file system. Otherwise both names must yield an
        // identity, and a name that yields none, such as an output not yet created, never counts
        // as the same file.
        if (comparableFileName(output) == comparableFileName(other))
            return true;
        const std::optional<FileIdentity> target = outputIdentity(output);
        const std::optional<FileIdentity> second
            = otherIsInput ? inputIdentity(other) : outputIdentity(other);
        return target && second && *target == *second;
    }

} // namespace

std::optional<std::int64_t> parseLocalDateTime(const QString& text)
{
    // [0-9], not \d: full-width and other Unicode digits are no part of this form.
    static const QRegularExpression form(
        QStringLiteral("^([0-9]{4})/([0-9]{2})/([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})$"));
    // The pattern demands exactly two digits per field, so "2024/1/5 8:00:00" is refused before
    // any calendar check.
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Every capture holds only ASCII digits, so toInt cannot fail here.
    const auto field = [&match](int n) { return match.capturedView(n).toInt(); };
    const QDate date(field(1), field(2), field(3));
    const QTime time(field(4), field(5), field(6));
    // QDate and QTime catch what the pattern lets through, such as month 13, a 31st in a 30-day
    // month, hour 24 or second 60.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // The pickers hold the local time itself; reading it as UTC gives its seconds since 1970.
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

// The first failing check decides the result. Help and version are tested before anything else, so
// "--help" without a track still succeeds. Zone comes before the times because their range check
// needs the zone offset.
CliParseResult parseCliOptions(const QStringList& arguments, int systemZoneIndex)
{
    QCommandLineParser parser;
    // This lets options follow the tracks, as in "a.trl --png out.png"; without it everything
    // after the first track would be taken as positional.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOptions({
        { ZONE, QString(), QStringLiteral("TEXT") },
        { RECORD_SIZE, QString(), QStringLiteral("SIZE") },
        { START, QString(), QStringLiteral("TIME") },
        { END, QString(), QStringLiteral("TIME") },
        { MEAN, QString(), QStringLiteral("N") },
        { EXAGGERATION, QString(), QStringLiteral("N") },
        { ASCENT_THRESHOLD, QString(), QStringLiteral("M") },
        { PNG, QString(), QStringLiteral("FILE") },
        { TEXT, QString(), QStringLiteral("FILE") },
        { POINTS, QString(), QStringLiteral("FILE") },
        { JSON, QString() },
        { JOBS, QString(), QStringLiteral("N") },
        { QUIET, QString() },
        { RECURSIVE, QString() },
        { { QStringLiteral("h"), HELP }, QString() },
        { VERSION, QString() },
    });

    // parse() wants the program name in front; process() would exit with its own codes.
    if (!parser.parse(QStringList { QStringLiteral("ridgel-cli") } + arguments))
        return usageError(parser.errorText());

    CliOptions options;
    // Help is tested first, so with both --help and --version given, help is shown.
    if (parser.isSet(HELP)) {
        options.action = CliAction::ShowHelp;
        return options;
    }
    if (parser.isSet(VERSION)) {
        options.action = CliAction::ShowVersion;
        return options;
    }

    // QCommandLineParser::value returns the last of repeated values; repeating an option is
    // refused instead of silently keeping the last one. The flags without values are not listed,
    // so repeating one of them does no harm.
    for (const QString& name : { ZONE, RECORD_SIZE, START, END, MEAN, EXAGGERATION,
             ASCENT_THRESHOLD, PNG, TEXT, POINTS, JOBS }) {
        if (parser.values(name).size() > 1)
            return usageError(QStringLiteral("--%1 is given more than once").arg(name));
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("no track file given"));
    for (const QString& track : positional) {
        // An argument given as '' would otherwise reach the run as an empty path.
        if (track.isEmpty())
            return usageError(QStringLiteral("the track file name is empty"));
    }
    // trackPath is always the first argument, even when several are given.
    options.trackPath = positional.front();
    options.trackPaths = positional;

    if (parser.isSet(ZONE)) {
        const QString text = parser.value(ZONE);
        options.zoneIndex = zoneIndexForArgument(text);
        if (options.zoneIndex == NO_ZONE)
            return usageError(QStringLiteral("--zone: '%1' is no entry of the zone list "
                                             "(\"+9:00\", \"+5:45\", \"0\", \"-3:30\" ...)")
                                  .arg(text));
    } else {
        // systemZoneIndex must be a real list entry, because ZoneOffsetSeconds is called with the
        // chosen index below.
        if (systemZoneIndex < 0 || systemZoneIndex >= ZONE_COUNT)
            return usageError(QStringLiteral(
                "this system's standard time zone is not in the zone list; give --zone"));
        options.zoneIndex = systemZoneIndex;
    }

    if (parser.isSet(RECORD_SIZE)) {
        const QString text = parser.value(RECORD_SIZE);
        // Exact text comparison: "016" or " 20" is refused, although both would read as a number.
        if (text == QLatin1String("16"))
            options.recordSize = 16;
        else if (text == QLatin1String("20"))
            options.recordSize = 20;
        else
            return usageError(QStringLiteral("--record-size: '%1' is neither 16 nor 20").arg(text));
    }

    // Each pair points at the member to fill, so one loop body parses and reports both --start and
    // --end.
    for (const auto& [name, target] :
        { std::pair { START, &options.startLocal }, std::pair { END, &options.endLocal } }) {
        if (!parser.isSet(name))
            continue;
        const QString text = parser.value(name);
        *target = parseLocalDateTime(text);
        if (!*target)
            return usageError(
                QStringLiteral("--%1: '%2' is not a date and time \"YYYY/MM/DD HH:MM:SS\"")
                    .arg(name, text));
    }

    // The window's limits are unsigned 32-bit UTC seconds: a time outside them would wrap
    // round and select a window nobody asked for.
    const std::int64_t zoneOffset = ZoneOffsetSeconds(options.zoneIndex);
    // The UTC time is the local value minus the zone offset. With an offset of 3600 and a local
    // start 1800 seconds after 1970 began, the UTC value is -1800 and the option is refused.
    for (const auto& [name, value] :
        { std::pair { START, options.startLocal }, std::pair { END, options.endLocal } }) {
        if (value && (*value - zoneOffset < 0 || *value - zoneOffset > MAX_TRL_TIME))
            return usageError(QStringLiteral("--%1: '%2' lies outside the times a trl log can "
                                             "hold (1970/01/01 00:00:00 to 2106/02/07 06:28:15 "
                                             "UTC)")
                                  .arg(name, parser.value(name)));
    }

    if (parser.isSet(MEAN)) {
        const QString text = parser.value(MEAN);
        options.mean = boundedInteger(text, CLI_MIN_MEAN, CLI_MAX_MEAN);
        if (!options.mean)
            return usageError(rangeError(MEAN, text, CLI_MIN_MEAN, CLI_MAX_MEAN));
    }
    if (parser.isSet(EXAGGERATION)) {
        const QString text = parser.value(EXAGGERATION);
        const std::optional<std::int32_t> value
            = boundedInteger(text, CLI_MIN_EXAGGERATION, CLI_MAX_EXAGGERATION);
        if (!value)
            return usageError(
                rangeError(EXAGGERATION, text, CLI_MIN_EXAGGERATION, CLI_MAX_EXAGGERATION));
        // The bounds 0..999 fit in 16 bits, so the cast keeps the value.
        options.exaggeration = static_cast<std::int16_t>(*value);
    }

    if (parser.isSet(ASCENT_THRESHOLD)) {
        const QString text = parser.value(ASCENT_THRESHOLD);
        const std::optional<double> value = ascentThreshold(text);
        if (!value)
            return usageError(
                QStringLiteral("--%1: '%2' is not a number of metres from 0 to %3")
                    .arg(ASCENT_THRESHOLD, text, QString::number(MAX_ASCENT_THRESHOLD_M)));
        options.ascentThresholdM = *value;
    }

    // value() gives an empty string for an unset option, which is the "not written" marker; an
    // explicit empty name is told apart below through isSet.
    options.pngPath = parser.value(PNG);
    options.textPath = parser.value(TEXT);
    options.pointsPath = parser.value(POINTS);
    options.jsonRequested = parser.isSet(JSON);
    options.quiet = parser.isSet(QUIET);
    options.recursive = parser.isSet(RECURSIVE);
    if (parser.isSet(JOBS)) {
        const QString text = parser.value(JOBS);
        // The lower bound is 1, so "--jobs 0" is refused; the default 0 meaning one per core can
        // only arise by leaving the option out.
        const std::optional<std::int32_t> jobs = boundedInteger(text, 1, CLI_MAX_JOBS);
        if (!jobs)
            return usageError(rangeError(JOBS, text, 1, CLI_MAX_JOBS));
        options.jobs = *jobs;
    }

    // Two outputs into one file would leave only the last; an output over the track destroys it.
    const std::array<std::pair<QString, const QString*>, 3> outputs { {
        { PNG, &options.pngPath },
        { TEXT, &options.textPath },
        { POINTS, &options.pointsPath },
    } };
    // Each output is compared with the track, then with every earlier output, so each pair is
    // checked once and the message names the earlier option first.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [name, path] = outputs[i];
        if (parser.isSet(name) && path->isEmpty())
            return usageError(QStringLiteral("--%1: the file name is empty").arg(name));
        if (path->isEmpty())
            continue;
        // The track is compared as an input: it must exist, unlike an output file.
        if (sameFile(*path, options.trackPath, true))
            return usageError(QStringLiteral("--%1 would overwrite the track file").arg(name));
        for (std::size_t j = 0; j < i; ++j) {
            const auto& [otherName, otherPath] = outputs[j];
            if (!otherPath->isEmpty() && sameFile(*path, *otherPath, false))
                return usageError(
                    QStringLiteral("--%1 and --%2 name the same file").arg(otherName, name));
        }
    }
    return options;
}

QString cliUsageLine()
{
    // cliHelpText starts with this text, so both show the same usage.
    return QStringLiteral("Usage: ridgel-cli [OPTIONS] TRACK\n"
                          "       ridgel-cli [OPTIONS] TRACK... (logs and folders of logs)");
}

QString cliHelpText()
{
    // The raw literal begins with a line break, so the description starts on the line after the
    // usage.
    return cliUsageLine() + QStringLiteral(R"(
Draws the altitude profile of a track log, as the window's create command does,
and saves the chart, the profile text or the profile points. Given several logs or a
folder, does the same for every log (the *.trl files in a folder), several at once.

TRACK is a trl, GPX, TCX, FIT, NMEA or IGC log, any of them may be gzip-compressed;
the format is recognised by the content.

Options:
  --zone TEXT            zone entry as the list writes it: "+9:00", "+5:45", "-3:30",
                         "0" (default: the entry for this system's standard time zone)
  --record-size 16|20    take this record size instead of recognising it (trl logs
                         only; a usage error for any other format)
  --start "YYYY/MM/DD HH:MM:SS"
                         local start of the time window (default: the first fix)
  --end "YYYY/MM/DD HH:MM:SS"
                         local end of the time window (default: the last whole record)
  --mean N               averaging time in seconds, -999..9999 (default: the proposal
                         of the open command)
  --exaggeration N       altitude exaggeration, 0..999 (default: 1)
  --ascent-threshold M   metres a climb or a descent must reach before it counts in
                         the ascent and descent of the JSON summary, 0..1000 (default: 5)
  --png FILE             save the chart as PNG
  --text FILE            save the profile as text (CR LF lines)
  --points FILE          save every profile point at full precision (CSV, LF lines)
  --json                 print a JSON summary on standard output (the default when no
                         file is to be saved); for several logs one line per log, with
                         the log's path in "file", in the order the logs were given
  --jobs N               logs run at once, 1..256 (default: the number of cores)
  --recursive            take the logs in the folders' sub-folders too
  --quiet                no progress bar and no summary line
  -h, --help             show this help
  --version              show the version

With several logs (or a folder) each FILE must hold {stem} (the log's name without
its extension) or {name} (the log's file name): --png out/{stem}.png. A log that is
refused is reported with its path, writes nothing, and the others go on.

Exit status: 0 done; 1 the file or its data refused, or an output that cannot be
saved (no output is written then), for any of the logs; 2 a usage error (nothing run).
)");
}

// Adjacent literal concatenation, which is why RIDGEL_VERSION must be a string literal.
QString cliVersionText() { return QStringLiteral("ridgel-cli " RIDGEL_VERSION); }

} // namespace ridgel
