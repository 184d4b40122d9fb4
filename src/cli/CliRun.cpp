// The batch command's run: every computation is the window's own core call, in the window's order.
#include "cli/CliRun.h"

#include "chart/ChartImage.h"
#include "chart/ChartLayout.h"
#include "export/PngWriter.h"
#include "export/SafeSave.h"
#include "export/TextExport.h"
#include "profile/FieldValue.h"
#include "profile/ProfileBuilder.h"
#include "track/FileName.h"
#include "track/SerialDateTime.h"
#include "track/TimeZones.h"
#include "track/TrackFile.h"
#include "track/TrackOpen.h"

#include <QImage>

#include <charconv>
#include <cstdio>
#include <utility>
#include <variant>
#include <vector>

namespace ridgel {

namespace {

    // edMean has four digit positions; the proposal reaches the create command through them.
    constexpr int MEAN_FIELD_POSITIONS = 4;

    struct Refusal {
        QString message;
    };

    struct OpenedLog {
        int recordSize = 0;
        TrackSummary summary;
    };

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
        if (!fileExists(path))
            return Refusal { notFoundMessage(path) };
        TrackFile file;
        if (!file.open(path))
            return Refusal { openErrorMessage(path, file.errorString()) };
        return OpenedLog { recordSize, summariseTrack(file, recordSize) };
    }

    std::variant<OpenedLog, Refusal> openLog(const CliOptions& options)
    {
        if (options.recordSize)
            return openWithRecordSize(options.trackPath, *options.recordSize);

        // No one is there to answer the question: refuse and say how to settle it.
        std::optional<RecordSizeGuess> asked;
        const OpenedTrack opened = openTrack(options.trackPath, [&asked](RecordSizeGuess guess) {
            asked = guess;
            return 0;
        });
        switch (opened.status) {
        case OpenStatus::Opened:
            return OpenedLog { opened.recordSize, opened.summary };
        case OpenStatus::NotFound:
        case OpenStatus::OpenFailed:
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
        return utcWindowLimit(serialFromSeconds(localSecondsSince1970), zoneOffset);
    }

    // printf's %.9g, but immune to the locale the GUI application sets up.
    QByteArray g9(double value)
    {
        char buffer[40];
        const std::to_chars_result end
            = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
        return QByteArray(buffer, static_cast<qsizetype>(end.ptr - buffer));
    }

    QByteArray localTimeText(double serial)
    {
        const CalendarTime t = calendarFromSerial(serial);
        char buffer[64];
        const int length = std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d %02d:%02d:%02d",
            t.year, t.month, t.day, t.hour, t.minute, t.second);
        return QByteArray(buffer, length);
    }

    QByteArray pointsCsv(const std::vector<ProfilePoint>& points)
    {
        QByteArray csv("distance_m,altitude_m,local_time\n");
        for (const ProfilePoint& point : points) {
            csv += g9(point.Distance);
            csv += ',';
            csv += g9(point.Altitude);
            csv += ',';
            csv += localTimeText(point.Time);
            csv += '\n';
        }
        return csv;
    }

    struct RunFigures {
        int recordSize = 0;
        TrackSummary summary;
        std::uint32_t windowStart = 0;
        std::uint32_t windowEnd = 0;
    };

    QByteArray jsonSummary(const RunFigures& run, const Profile& profile, const ChartLayout& layout)
    {
        const std::vector<std::pair<const char*, QByteArray>> fields {
            { "record_size", QByteArray::number(run.recordSize) },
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
        };
        QByteArray json("{\n");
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
        return CliOutcome { CliExit::Refused, QByteArray(), message };
    }

} // namespace

CliOutcome runCli(const CliOptions& options)
{
    // The open command.
    const std::variant<OpenedLog, Refusal> opened = openLog(options);
    if (const auto* refusal = std::get_if<Refusal>(&opened))
        return refused(refusal->message);
    const OpenedLog& log = std::get<OpenedLog>(opened);
    if (log.summary.hasFewRecords())
        return refused(fewRecordsMessage());

    // The create command: pickers and fields, then the profile.
    const std::int32_t zoneOffset = ZoneOffsetSeconds(options.zoneIndex);
    RunFigures run { log.recordSize, log.summary, 0, 0 };
    run.windowStart = windowLimit(
        options.startLocal.value_or(localSeconds(log.summary.firstTime, zoneOffset)), zoneOffset);
    run.windowEnd = windowLimit(
        options.endLocal.value_or(localSeconds(log.summary.lastTime, zoneOffset)), zoneOffset);

    std::int32_t mean = 0;
    if (options.mean) {
        mean = *options.mean;
    } else {
        const std::variant<std::int32_t, Refusal> proposed
            = proposedMeanAsRead(log.summary.proposedMean);
        if (const auto* refusal = std::get_if<Refusal>(&proposed))
            return refused(refusal->message);
        mean = std::get<std::int32_t>(proposed);
    }

    ProfileSettings settings;
    settings.windowStart = run.windowStart;
    settings.windowEnd = run.windowEnd;
    // Both limits keep the field's value well inside 16 bits.
    settings.averagingLimit = static_cast<std::int16_t>(mean + 1);
    settings.zoneOffsetSeconds = zoneOffset;

    const BuildResult built = buildProfile(options.trackPath, log.recordSize, settings);
    if (built.status != BuildStatus::Built)
        return refused(built.message);
    const Profile& profile = built.profile;

    const std::optional<ChartLayout> layout = layoutChart(ChartInput {
        profile.points, profile.minAltitude, profile.maxAltitude, options.exaggeration });
    if (!layout)
        return refused(undrawableMessage());

    if (!options.textPath.isEmpty() && profile.points.size() < 2)
        return refused(tooFewPointsMessage());

    // Every output is written whole to a temporary file before any of them replaces its
    // file: a full disk, a name too long or a size limit met by the last one changes nothing.
    SaveSet save;
    std::optional<SaveError> error;
    if (!options.pngPath.isEmpty()) {
        const QImage chart = renderChart(*layout);
        error = save.write(
            options.pngPath, [&chart](QIODevice& device) { return writePng(chart, device); });
    }
    if (!error && !options.textPath.isEmpty()) {
        const QByteArray text = profileText(profile.points);
        error = save.write(
            options.textPath, [&text](QIODevice& device) { return writeAll(device, text); });
    }
    if (!error && !options.pointsPath.isEmpty()) {
        const QByteArray csv = pointsCsv(profile.points);
        error = save.write(
            options.pointsPath, [&csv](QIODevice& device) { return writeAll(device, csv); });
    }
    if (!error)
        error = save.commit();
    if (error)
        return refused(error->detailedMessage());

    CliOutcome outcome;
    if (options.printsJson())
        outcome.standardOutput = jsonSummary(run, profile, *layout);
    return outcome;
}

} // namespace ridgel
