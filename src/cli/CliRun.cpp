// The batch command's run: every computation is the window's own core call, in the window's order.
#include "cli/CliRun.h"

#include "chart/ChartImage.h"
#include "chart/ChartLayout.h"
#include "export/ChunkWriter.h"
#include "export/PngWriter.h"
#include "export/SafeSave.h"
#include "export/TextExport.h"
#include "profile/FieldValue.h"
#include "profile/ProfileBuilder.h"
#include "profile/ProfileTotals.h"
#include "track/FileName.h"
#include "track/SerialDateTime.h"
#include "track/TimeZones.h"
#include "track/TrackFile.h"
#include "track/LogFormat.h"
#include "track/TrackOpen.h"

#include <QImage>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>
#include <variant>
#include <vector>

namespace ridgel {

namespace {

    // edMean has four digit positions; the proposal reaches the create command through them.
    constexpr int MEAN_FIELD_POSITIONS = 4;

    // Carries a log's refusal text until runCli turns it into a CliExit::Refused outcome through
    // refused().
    struct Refusal {
        QString message;
    };

    // The record size used, given or recognised, with the summary the open step produced.
    struct OpenedLog {
        int recordSize = 0;
        TrackSummary summary;
    };

    // Only AskDefaultYes and AskDefaultNo add a hint; AskDefaultAbort gets none.
    QString recordSizeRefusal(const QString& path, RecordSizeGuess guess)
    {
        QString likelier;
        if (guess == RecordSizeGuess::AskDefaultYes)
            likelier = QStringLiteral(" (20 is the likelier)");
        else if (guess == RecordSizeGuess::AskDefaultNo)
            likelier = QStringLiteral(" (16 is the likelier)");
        return QStringLiteral(
            "%1: the record size cannot be recognised from the first time stamps; "
            "give --record-size 16 or --record-size 20%2")
            .arg(path, likelier);
    }

    // With a given record size the probes are not read at all, as after the window's question.
    std::variant<OpenedLog, Refusal> openWithRecordSize(const QString& path, int recordSize)
    {
        // Checking existence first gives a missing file notFoundMessage instead of a generic open
        // error.
        if (!fileExists(path))
            return Refusal { notFoundMessage(path) };
        TrackFile file;
        if (!file.open(path))
            return Refusal { openErrorMessage(path, file.errorString()) };
        // summariseTrack gets the record size directly, so no recognition or question takes place.
        return OpenedLog { recordSize, summariseTrack(file, recordSize) };
    }

    std::variant<OpenedLog, Refusal> openLog(const CliOptions& options)
    {
        if (options.recordSize)
            return openWithRecordSize(options.trackPath, *options.recordSize);

        // No one is there to answer the question: refuse and say how to settle it.
        std::optional<RecordSizeGuess> asked;
        // The callback only records the guess it is asked about and answers 0. When openTrack then
        // ends Abandoned, that guess chooses the hint; if no question was asked, value_or falls
        // back to AskDefaultAbort, which gives no hint.
        const OpenedTrack opened = openTrack(options.trackPath, [&asked](RecordSizeGuess guess) {
            asked = guess;
            return 0;
        });
        switch (opened.status) {
        case OpenStatus::Opened:
            return OpenedLog { opened.recordSize, opened.summary };
        case OpenStatus::NotFound:
        case OpenStatus::OpenFailed:
        case OpenStatus::Unreadable:
            return Refusal { opened.message };
        case OpenStatus::Abandoned:
            break;
        }
        return Refusal { recordSizeRefusal(
            options.trackPath, asked.value_or(RecordSizeGuess::AskDefaultAbort)) };
    }

    // The proposal as the window's create command would read it back from edMean.
    std::variant<std::int32_t, Refusal> proposedMeanAsRead(std::int32_t proposedMean)
    {
        // The proposal goes through the same four-position write as the window's field and is
        // parsed back, so the run uses whatever the field would hold; text that no longer parses
        // as an integer is refused with notIntegerMessage.
        const QString value
            = fieldValueAfterWrite(QString::number(proposedMean), MEAN_FIELD_POSITIONS);
        const std::optional<std::int32_t> mean = parseFieldInteger(value);
        if (!mean)
            return Refusal { notIntegerMessage(value) };
        return *mean;
    }

    // A picker's local time, as the create command turns it into a UTC window limit.
    std::uint32_t windowLimit(std::int64_t localSecondsSince1970, std::int32_t zoneOffset)
    {
        // The local seconds become a serial time first, so the CLI limit follows the same
        // conversion as a picker value.
        return utcWindowLimit(serialFromSeconds(localSecondsSince1970), zoneOffset);
    }

    // printf's %.9g, but immune to the locale the GUI application sets up.
    QByteArray g9(double value)
    {
        // Forty bytes is ample for nine significant digits with sign and exponent; to_chars writes
        // no terminating zero, so the length comes from end.ptr.
        char buffer[40];
        const std::to_chars_result end
            = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
        return QByteArray(buffer, static_cast<qsizetype>(end.ptr - buffer));
    }

    // "YYYY/MM/DD hh:mm:ss" at `out`, which has room for 40 bytes; returns its end.
    char* putLocalTime(char* out, double serial)
    {
        const CalendarTime t = calendarFromSerial(serial);
        // The 40 matches the room the callers promise; the return points past the text, before the
        // zero snprintf adds, so the next character written overwrites that zero.
        const int length = std::snprintf(out, 40, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month,
            t.day, t.hour, t.minute, t.second);
        return out + length;
    }

    QByteArray localTimeText(double serial)
    {
        char buffer[40];
        return QByteArray(buffer, putLocalTime(buffer, serial) - buffer);
    }

    // %.9g of a float: nine digits carry it exactly; at most 15 characters ("-1.23456789e+38").
    char* putG9(char* out, float value)
    {
        // The bound of 16 bytes leaves room for the widest 15-character form in the existing
        // comment.
        return std::to_chars(
            out, out + 16, static_cast<double>(value), std::chars_format::general, 9)
            .ptr;
    }

    // The widest points line: two values of 15 characters, a date and time of at most 26 (a
    // year of up to eleven characters) and the room snprintf wants for its terminating zero.
    constexpr qsizetype MAX_POINTS_LINE_BYTES = 80;

    // Written through a bounded buffer: the file is never held whole in memory.
    bool writePointsCsv(const std::vector<ProfilePoint>& points, QIODevice& device)
    {
        // room(n) gives a pointer with at least n free bytes, or null, which is treated as a write
        // failure; advance(p) marks everything up to p as written.
        ChunkWriter out(device);
        static constexpr char HEADER[] = "distance_m,altitude_m,local_time\n";
        char* p = out.room(MAX_POINTS_LINE_BYTES);
        if (!p)
            return false;
        // sizeof HEADER - 1 leaves out the literal's terminating zero.
        out.advance(std::copy(HEADER, HEADER + sizeof HEADER - 1, p));
        for (const ProfilePoint& point : points) {
            p = out.room(MAX_POINTS_LINE_BYTES);
            if (!p)
                return false;
            // Each line is distance, altitude and local time, separated by commas and ended by LF,
            // all within the one room of MAX_POINTS_LINE_BYTES.
            p = putG9(p, point.Distance);
            *p++ = ',';
            p = putG9(p, point.Altitude);
            *p++ = ',';
            p = putLocalTime(p, point.Time);
            *p++ = '\n';
            out.advance(p);
        }
        // The last partial chunk is written here, and its success decides the result.
        return out.flush();
    }

    struct RunFigures {
        int recordSize = 0; // 0 for a log that is not trl
        TrackSummary summary;
        std::uint32_t windowStart = 0;
        std::uint32_t windowEnd = 0;
        LogFormat format = LogFormat::Trl;
        std::int64_t skippedPoints = 0;
        QStringList warnings;
        // Carried per run so that jsonSummary computes its totals with the threshold the options
        // chose.
        double ascentThresholdM = DEFAULT_ASCENT_THRESHOLD_M;
    };

    // A JSON string: quotes, backslashes and control characters escaped.
    QByteArray jsonString(const QString& text)
    {
        QByteArray out("\"");
        for (const char c : text.toUtf8()) {
            const auto b = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (b < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", b);
                out += escape;
            } else {
                out += c;
            }
        }
        out += '"';
        return out;
    }

    // No escaping is done here, so this is used only for numbers and time texts made of digits,
    // slashes, colons and blanks.
    QByteArray quoted(const QByteArray& text) { return '"' + text + '"'; }

    // One member per entry of COMPARED_ASCENT_THRESHOLDS_M, keyed by the threshold as a string,
    // since JSON object keys must be strings.
    QByteArray ascentByThreshold(const ProfileTotals& totals)
    {
        QByteArray object("{");
        for (std::size_t i = 0; i < COMPARED_ASCENT_THRESHOLDS_M.size(); ++i) {
            const AscentFigures& figures = totals.ascentByThreshold[i];
            object += i > 0 ? ", " : "";
            object += quoted(QByteArray::number(COMPARED_ASCENT_THRESHOLDS_M[i]));
            object += ": {\"ascent_m\": " + g9(figures.ascentM)
                + ", \"descent_m\": " + g9(figures.descentM) + "}";
        }
        return object + "}";
    }

    // The fields always come out in this fixed order, two-space indented, and the object ends with
    // a newline; "warnings" is added last, and only when there are any.
    QByteArray jsonSummary(const RunFigures& run, const Profile& profile, const ChartLayout& layout)
    {
        QByteArray warnings("[");
        for (const QString& warning : run.warnings) {
            // The array holds only "[" until the first warning, so a size above 1 means a
            // separator is needed.
            if (warnings.size() > 1)
                warnings += ", ";
            warnings += jsonString(warning);
        }
        warnings += ']';
        const ProfileTotals totals = computeTotals(profile.points, run.ascentThresholdM);
        std::vector<std::pair<const char*, QByteArray>> fields {
            // Only a trl log has a record size.
            { "record_size",
                run.format == LogFormat::Trl ? QByteArray::number(run.recordSize) : "null" },
            { "record_count", QByteArray::number(run.summary.recordCount) },
            { "first_time_utc", QByteArray::number(run.summary.firstTime) },
            { "last_time_utc", QByteArray::number(run.summary.lastTime) },
            { "proposed_mean", QByteArray::number(run.summary.proposedMean) },
            { "window_start_utc", QByteArray::number(run.windowStart) },
            { "window_end_utc", QByteArray::number(run.windowEnd) },
            { "points", QByteArray::number(static_cast<qlonglong>(profile.points.size())) },
            { "min_altitude", g9(profile.minAltitude) },
            { "max_altitude", g9(profile.maxAltitude) },
            { "total_distance_m", g9(profile.points.back().Distance) },
            { "chart_width", QByteArray::number(layout.chartWidth) },
            { "chart_height", QByteArray::number(layout.chartHeight()) },
            { "base_altitude", QByteArray::number(layout.baseAltitude) },
            { "plot_height", QByteArray::number(layout.plotHeight) },
            { "metres_per_pixel", g9(layout.metresPerPixel) },
            { "proposed_exaggeration", QByteArray::number(layout.proposedExaggeration) },
            { "duration_s", QByteArray::number(static_cast<qlonglong>(totals.durationS)) },
            { "start_local", quoted(localTimeText(totals.startTime)) },
            { "end_local", quoted(localTimeText(totals.endTime)) },
            { "ascent_m", g9(totals.ascent.ascentM) },
            { "descent_m", g9(totals.ascent.descentM) },
            { "ascent_threshold_m", g9(totals.ascentThresholdM) },
            { "ascent_by_threshold", ascentByThreshold(totals) },
            // No speed without time passing.
            { "average_speed_kmh",
                totals.durationS > 0 ? g9(totals.averageSpeedKmh) : QByteArray("null") },
            { "lowest_at_m", g9(totals.lowestAtM) },
            { "lowest_at_local", quoted(localTimeText(totals.lowestAtTime)) },
            { "highest_at_m", g9(totals.highestAtM) },
            { "highest_at_local", quoted(localTimeText(totals.highestAtTime)) },
            { "format", jsonString(formatName(run.format)) },
            { "skipped_points", QByteArray::number(static_cast<qlonglong>(run.skippedPoints)) },
        };
        if (!run.warnings.isEmpty())
            fields.emplace_back("warnings", warnings);
        QByteArray json("{\n");
        // A comma follows every field except the last, keeping the object valid JSON whatever the
        // field count.
        for (std::size_t i = 0; i < fields.size(); ++i) {
            json += "  \"";
            json += fields[i].first;
            json += "\": ";
            json += fields[i].second;
            json += i + 1 < fields.size() ? ",\n" : "\n";
        }
        json += "}\n";
        return json;
    }

    CliOutcome refused(const QString& message)
    {
        CliOutcome outcome;
        outcome.exit = CliExit::Refused;
        outcome.error = message;
        return outcome;
    }

} // namespace

namespace {

    // The open and create commands' results that the outputs and the summary need.
    struct Prepared {
        // Both parts come from one preparation path, so runCli handles trl and other logs alike
        // from here on.
        RunFigures run;
        Profile profile;
    };

    // The window's way for a trl log: the open command, then the create command.
    std::variant<Prepared, Refusal> prepareTrl(const CliOptions& options)
    {
        // The open command.
        const std::variant<OpenedLog, Refusal> opened = openLog(options);
        if (const auto* refusal = std::get_if<Refusal>(&opened))
            return *refusal;
        const OpenedLog& log = std::get<OpenedLog>(opened);
        // A log with too few records is refused before any window or mean is worked out.
        if (log.summary.hasFewRecords())
            return Refusal { fewRecordsMessage() };

        // The create command: pickers and fields, then the profile.
        const std::int32_t zoneOffset = ZoneOffsetSeconds(options.zoneIndex);
        RunFigures run;
        run.recordSize = log.recordSize;
        run.summary = log.summary;
        run.ascentThresholdM = options.ascentThresholdM;
        // A missing start or end takes the first or last fix, converted to local time and back
        // through windowLimit, the same route a picker's value takes.
        run.windowStart = windowLimit(
            options.startLocal.value_or(localSeconds(log.summary.firstTime, zoneOffset)),
            zoneOffset);
        run.windowEnd = windowLimit(
            options.endLocal.value_or(localSeconds(log.summary.lastTime, zoneOffset)), zoneOffset);

        std::int32_t mean = 0;
        if (options.mean) {
            mean = *options.mean;
        } else {
            const std::variant<std::int32_t, Refusal> proposed
                = proposedMeanAsRead(log.summary.proposedMean);
            if (const auto* refusal = std::get_if<Refusal>(&proposed))
                return *refusal;
            mean = std::get<std::int32_t>(proposed);
        }

        ProfileSettings settings;
        settings.windowStart = run.windowStart;
        settings.windowEnd = run.windowEnd;
        // Both limits keep the field's value well inside 16 bits.
        settings.averagingLimit = static_cast<std::int16_t>(mean + 1);
        settings.zoneOffsetSeconds = zoneOffset;

        // buildProfile reads the file again by path, using the record size the open step settled.
        BuildResult built = buildProfile(options.trackPath, log.recordSize, settings);
        if (built.status != BuildStatus::Built)
            return Refusal { built.message };
        return Prepared { run, std::move(built.profile) };
    }

    // Any other log: the open and create commands in one pass over the file, with the same
    // windows, proposal and refusals as the window would give.
    std::variant<Prepared, Refusal> prepareOtherLog(const CliOptions& options, LogKind kind)
    {
        const std::int32_t zoneOffset = ZoneOffsetSeconds(options.zoneIndex);
        OnePassRequest request;
        // Only limits the user gave are set; otherwise the request keeps its own values and the
        // builder's choice is read back from built.settings below.
        if (options.startLocal)
            request.windowStart = windowLimit(*options.startLocal, zoneOffset);
        if (options.endLocal)
            request.windowEnd = windowLimit(*options.endLocal, zoneOffset);
        request.zoneOffsetSeconds = zoneOffset;
        QString meanRefusal;
        // The builder calls this with the proposal it found. On a refusal the text is kept in
        // meanRefusal and nullopt is returned, which the builder reports as MeanRefused.
        request.averagingLimit
            = [&options, &meanRefusal](std::int32_t proposedMean) -> std::optional<std::int16_t> {
            std::int32_t mean = 0;
            if (options.mean) {
                mean = *options.mean;
            } else {
                const std::variant<std::int32_t, Refusal> proposed = proposedMeanAsRead(proposedMean);
                if (const auto* refusal = std::get_if<Refusal>(&proposed)) {
                    meanRefusal = refusal->message;
                    return std::nullopt;
                }
                mean = std::get<std::int32_t>(proposed);
            }
            return static_cast<std::int16_t>(mean + 1);
        };

        OnePassResult built = buildProfileInOnePass(options.trackPath, kind, request);
        switch (built.status) {
        case OnePassStatus::Built:
            break;
        case OnePassStatus::MeanRefused:
            return Refusal { meanRefusal };
        case OnePassStatus::OpenFailed:
        case OnePassStatus::Unreadable:
        case OnePassStatus::TooFewRecords:
        case OnePassStatus::NoPoints:
            return Refusal { built.message };
        }
        RunFigures run;
        run.ascentThresholdM = options.ascentThresholdM;
        run.summary = built.summary;
        run.windowStart = built.settings.windowStart;
        run.windowEnd = built.settings.windowEnd;
        run.format = kind.format;
        run.skippedPoints = built.skippedPoints;
        run.warnings = built.warnings;
        return Prepared { run, std::move(built.profile) };
    }

    // Whether the track exists and opens, and which format its content is.
    std::variant<LogKind, Refusal> recogniseTrack(const QString& path)
    {
        if (!fileExists(path))
            return Refusal { notFoundMessage(path) };
        TrackFile file;
        if (!file.open(path))
            return Refusal { openErrorMessage(path, file.errorString()) };
        // The same existence and open checks as openWithRecordSize, so a missing or unopenable
        // file is refused with the same messages on either path.
        return recogniseLog(file, path);
    }

} // namespace

CliOutcome runCli(const CliOptions& options)
{
    // The order: recognise the format, prepare the profile, lay out the chart, write every output,
    // then build the summary. A refusal at any step returns before anything is written.
    const std::variant<LogKind, Refusal> recognised = recogniseTrack(options.trackPath);
    if (const auto* refusal = std::get_if<Refusal>(&recognised))
        return refused(refusal->message);
    const LogKind kind = std::get<LogKind>(recognised);
    // A gzip-compressed trl log goes the one-pass way, so --record-size is a usage error for it as
    // well.
    const bool isTrl = kind.format == LogFormat::Trl && !kind.gzip;
    if (!isTrl && options.recordSize) {
        CliOutcome usage;
        usage.exit = CliExit::Usage;
        usage.error = QStringLiteral("--record-size applies to trl logs only; %1 is a %2 log")
                          .arg(options.trackPath, formatName(kind.format));
        return usage;
    }

    std::variant<Prepared, Refusal> prepared
        = isTrl ? prepareTrl(options) : prepareOtherLog(options, kind);
    if (const auto* refusal = std::get_if<Refusal>(&prepared))
        return refused(refusal->message);
    const RunFigures& run = std::get<Prepared>(prepared).run;
    const Profile& profile = std::get<Prepared>(prepared).profile;

    // The layout uses the user's exaggeration; no layout means the profile cannot be drawn, and
    // the log is refused.
    const std::optional<ChartLayout> layout = layoutChart(ChartInput {
        profile.points, profile.minAltitude, profile.maxAltitude, options.exaggeration });
    if (!layout)
        return refused(undrawableMessage());

    // The text export needs at least two points; this is checked before any output is started.
    if (!options.textPath.isEmpty() && profile.points.size() < 2)
        return refused(tooFewPointsMessage());

    // Every output is written whole to a temporary file before any of them replaces its
    // file: a full disk, a name too long or a size limit met by the last one changes nothing.
    SaveSet save;
    // The first error stops the remaining writes and the commit, so nothing replaces any file.
    std::optional<SaveError> error;
    if (!options.pngPath.isEmpty()) {
        // The chart is rendered only when a PNG is asked for.
        const QImage chart = renderChart(*layout);
        error = save.write(
            options.pngPath, [&chart](QIODevice& device) { return writePng(chart, device); });
    }
    if (!error && !options.textPath.isEmpty()) {
        error = save.write(options.textPath,
            [&profile](QIODevice& device) { return writeProfileText(profile.points, device); });
    }
    if (!error && !options.pointsPath.isEmpty()) {
        error = save.write(options.pointsPath,
            [&profile](QIODevice& device) { return writePointsCsv(profile.points, device); });
    }
    if (!error)
        error = save.commit();
    if (error)
        return refused(error->detailedMessage());

    CliOutcome outcome;
    // Warnings are returned even when no JSON is printed.
    outcome.warnings = run.warnings;
    if (options.printsJson())
        outcome.standardOutput = jsonSummary(run, profile, *layout);
    return outcome;
}

} // namespace ridgel
