// Fuzz target: record-size recognition and the open command's reads on arbitrary bytes.
#include "FuzzTargets.h"

#include "profile/ProfileBuilder.h"
#include "track/Endian.h"
#include "track/LogFormat.h"
#include "track/RecordSize.h"
#include "track/TrackFile.h"
#include "track/TrackOpen.h"
#include "track/TrlFormat.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace ridgel::fuzz {
namespace {

// One scratch file for the whole process, on a memory file system when there is one, so
// a long run does not wear a disk.
class ScratchFile {
public:
    // Uses /dev/shm when it exists, else Qt's temporary folder; the process id in the name keeps
    // parallel fuzzing processes apart.
    ScratchFile()
    {
        const QString folder = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        m_path = QDir(folder).filePath(QStringLiteral("ridgel-fuzz-%1.trl").arg(getpid()));
    }
    // Held in a function-local static, so the file is removed when the process exits.
    ~ScratchFile() { QFile::remove(m_path); }
    // Copying is deleted so two objects never remove the same path.
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    const QString& path() const { return m_path; }
    // Truncates so that a shorter input leaves no tail from the previous one; true only when the
    // whole span was written.
    bool write(Input bytes) const
    {
        QFile file(m_path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()))
            == static_cast<qint64>(bytes.size());
    }

private:
    QString m_path;
};

// The switch names every enumerator; the final return covers a value outside them.
const char* guessName(RecordSizeGuess guess)
{
    switch (guess) {
    case RecordSizeGuess::Trl16:
        return "Trl16";
    case RecordSizeGuess::Trl20:
        return "Trl20";
    case RecordSizeGuess::AskDefaultNo:
        return "AskDefaultNo";
    case RecordSizeGuess::AskDefaultYes:
        return "AskDefaultYes";
    case RecordSizeGuess::AskDefaultAbort:
        return "AskDefaultAbort";
    }
    return "not a RecordSizeGuess";
}

// The recognition table, for a head long enough that every probe is read whole.
RecordSizeGuess expectedGuess(Input head)
{
    // Little-endian 16-bit words, which must match the word at offset 2: at 18 and 34 for a
    // 16-byte stride, at 22 and 42 for a 20-byte stride. If 18 matches, 34 decides between Trl16
    // and AskDefaultNo; otherwise a mismatch at 22 gives AskDefaultAbort, and 42 decides between
    // Trl20 and AskDefaultYes.
    const auto word = [&head](std::size_t offset) { return readU16LE(head.data() + offset); };
    const std::uint16_t reference = word(2);
    if (word(18) == reference)
        return word(34) == reference ? RecordSizeGuess::Trl16 : RecordSizeGuess::AskDefaultNo;
    if (word(22) != reference)
        return RecordSizeGuess::AskDefaultAbort;
    return word(42) == reference ? RecordSizeGuess::Trl20 : RecordSizeGuess::AskDefaultYes;
}

// Reads a little-endian 32-bit time; the caller makes sure 4 bytes exist at offset.
std::uint32_t timeAt(Input input, std::int64_t offset)
{
    return readU32LE(input.data() + offset);
}

// What the summary of `input` read with `recordSize` must hold.
std::string checkSummary(Input input, int recordSize, const TrackSummary& summary)
{
    const auto size = static_cast<std::int64_t>(input.size());
    // Only whole records count, e.g. 50 bytes at record size 16 are 3 records with 2 bytes left
    // over.
    const std::int64_t count = size / recordSize;
    std::uint32_t first = 0;
    std::uint32_t third = 0;
    std::uint32_t last = 0;
    if (count == 0) {
        // Without a whole record the first time comes from the first FIELD_SIZE bytes when there
        // are that many, else it is 0, and all three times are equal.
        first = size >= FIELD_SIZE ? timeAt(input, 0) : 0;
        third = last = first;
    } else {
        first = timeAt(input, 0);
        last = timeAt(input, (count - 1) * recordSize);
        // With fewer than 3 records the third time falls back to the last.
        third = count >= 3 ? timeAt(input, 2 * recordSize) : last;
    }
    // third - first wraps in 32 bits before the cast, e.g. first 100 and third 90 give -10, and
    // first 1000 and third 1030 give 30; the result is capped at MAX_PROPOSED_MEAN.
    const std::int32_t mean = std::min(static_cast<std::int32_t>(third - first), MAX_PROPOSED_MEAN);
    const std::string where = " (record size " + std::to_string(recordSize) + ", " + std::to_string(size) + " bytes)";
    if (summary.recordCount != count)
        return "record count " + std::to_string(summary.recordCount) + ", expected " + std::to_string(count) + where;
    if (summary.firstTime != first || summary.thirdTime != third || summary.lastTime != last)
        return "first/third/last time " + std::to_string(summary.firstTime) + "/" + std::to_string(summary.thirdTime)
            + "/" + std::to_string(summary.lastTime) + ", expected " + std::to_string(first) + "/"
            + std::to_string(third) + "/" + std::to_string(last) + where;
    if (summary.proposedMean != mean)
        return "proposed mean " + std::to_string(summary.proposedMean) + ", expected " + std::to_string(mean) + where;
    // hasFewRecords must be true exactly for 5 records or fewer.
    if (summary.hasFewRecords() != (count <= 5))
        return "hasFewRecords disagrees with the count" + where;
    return {};
}

// Byte comparison, so NaN points or extremes compare equal when their bits match.
bool sameProfile(const Profile& a, const Profile& b)
{
    return a.points.size() == b.points.size()
        && std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(ProfilePoint)) == 0
        && std::memcmp(&a.minAltitude, &b.minAltitude, sizeof(float)) == 0
        && std::memcmp(&a.maxAltitude, &b.maxAltitude, sizeof(float)) == 0;
}

// The create command over the whole log, from the file, against the scanner on memory:
// the chunked reading must hand over exactly the file's whole records.
std::string checkBuildFromFile(Input input, const QString& path, int recordSize, const TrackSummary& summary)
{
    ProfileSettings settings;
    // The window covers the whole log, from its first time to its last.
    settings.windowStart = summary.firstTime;
    settings.windowEnd = summary.lastTime;
    // The limit is one above the proposed mean, clamped to int16, e.g. a mean of 32767 gives 32767
    // and -40000 gives -32768.
    settings.averagingLimit = static_cast<std::int16_t>(
        std::clamp<std::int32_t>(summary.proposedMean + 1, std::numeric_limits<std::int16_t>::min(),
                                 std::numeric_limits<std::int16_t>::max()));
    const BuildResult built = buildProfile(path, recordSize, settings);
    // A log of at most FEW_RECORDS_LIMIT records must be refused with exactly fewRecordsMessage.
    if (summary.recordCount <= FEW_RECORDS_LIMIT) {
        if (built.status != BuildStatus::TooFewRecords || built.message != fewRecordsMessage())
            return "a log of " + std::to_string(summary.recordCount) + " records was not refused as too short";
        return {};
    }
    ProfileScanner scanner(recordSize, settings);
    // Only the whole records go to the scanner, so a trailing partial record in the file must not
    // reach buildProfile's profile either.
    scanner.feed(input.first(static_cast<std::size_t>(summary.recordCount) * static_cast<std::size_t>(recordSize)));
    const Profile& expected = scanner.profile();
    // When the scanner finds no point in the window, buildProfile must report NoPoints with its
    // message.
    if (expected.points.empty()) {
        if (built.status != BuildStatus::NoPoints || built.message != noPointsMessage())
            return "a window without points did not give the no-points message";
        return {};
    }
    if (built.status != BuildStatus::Built)
        return "buildProfile refused a window with points: " + built.message.toStdString();
    if (!sameProfile(built.profile, expected))
        return "buildProfile from the file differs from the scanner on the same bytes (record size "
            + std::to_string(recordSize) + ")";
    return {};
}

} // namespace

std::string checkTrackOpen(Input input)
{
    // Static: a single scratch file serves every input of the process.
    static const ScratchFile scratch;

    if (!scratch.write(input))
        return "cannot write the scratch file " + scratch.path().toStdString();
    // Bytes that another log format claims are opened as that format: only crashes count.
    {
        TrackFile probe;
        if (!probe.open(scratch.path()))
            return "cannot open the scratch file: " + probe.errorString().toStdString();
        const LogKind kind = recogniseLog(probe, scratch.path());
        // Any format other than TRL, or a gzip-wrapped TRL, goes to openTrack with no question
        // handler, and only Opened or Unreadable are accepted before returning.
        if (kind.format != LogFormat::Trl || kind.gzip) {
            // The probe is closed before openTrack opens the same path.
            probe.close();
            const OpenedTrack opened = openTrack(scratch.path(), {});
            if (opened.status != OpenStatus::Opened && opened.status != OpenStatus::Unreadable)
                return "a " + formatName(kind.format).toStdString() + " log was neither opened nor refused";
            return {};
        }
    }

    // An input shorter than RECOGNITION_HEAD_BYTES gives a shorter head, and the table in
    // expectedGuess is checked only against a full head.
    const Input head = input.first(std::min<std::size_t>(input.size(), RECOGNITION_HEAD_BYTES));
    const RecordSizeGuess guess = recogniseRecordSize(head);
    // 0 means the probes leave the size open and the user is asked.
    const int settled = recordSizeOf(guess);
    if (settled != 0 && settled != TRL16_RECORD_SIZE && settled != TRL20_RECORD_SIZE)
        return "recordSizeOf gave " + std::to_string(settled);
    if (head.size() == RECOGNITION_HEAD_BYTES && guess != expectedGuess(head))
        return std::string("recognised ") + guessName(guess) + ", the probes say " + guessName(expectedGuess(head));

    if (!scratch.write(input))
        return "cannot write the scratch file " + scratch.path().toStdString();

    // The answer to the question, should it come, is taken from the last byte: 20, 16,
    // abandon, or an answer that is no record size (which abandons too).
    constexpr int answers[] = {TRL20_RECORD_SIZE, TRL16_RECORD_SIZE, 0, 7};
    // The last byte modulo 4 picks the answer, e.g. a last byte of 7 gives index 3 and answer 7;
    // an empty input answers 0.
    const int answer = input.empty() ? 0 : answers[input.back() % 4];
    bool asked = false;
    const OpenedTrack opened = openTrack(scratch.path(), [&](RecordSizeGuess question) {
        asked = true;
        // Only the question matching the recognised guess gets the chosen answer; any other
        // question is answered -1.
        return question == guess ? answer : -1;
    });
    // The question must come exactly when the probes left the size open.
    if (asked != (settled == 0))
        return asked ? "asked although the probes settle the size" : "not asked although the probes leave it open";
    // The settled size, else the answer when it is 16 or 20, else 0 for abandoned, e.g. nothing
    // settled and answer 7 give 0.
    const int expectedSize = settled != 0 ? settled : (answer == 16 || answer == 20 ? answer : 0);
    if (expectedSize == 0) {
        if (opened.status != OpenStatus::Abandoned || opened.recordSize != 0)
            return "an abandoned question did not abandon the file";
        return {};
    }
    if (opened.status != OpenStatus::Opened || opened.recordSize != expectedSize)
        return "the file was not opened with record size " + std::to_string(expectedSize) + ": "
            + opened.message.toStdString();
    if (std::string failure = checkSummary(input, expectedSize, opened.summary); !failure.empty())
        return "openTrack: " + failure;

    // Either size read directly, as the create command would after a different answer.
    TrackFile file;
    if (!file.open(scratch.path()))
        return "cannot open the scratch file: " + file.errorString().toStdString();
    // Both record sizes are summarised directly from the same open file, whichever size openTrack
    // chose.
    for (const int recordSize : {TRL16_RECORD_SIZE, TRL20_RECORD_SIZE}) {
        if (std::string failure = checkSummary(input, recordSize, summariseTrack(file, recordSize)); !failure.empty())
            return "summariseTrack: " + failure;
    }
    file.close();
    // The build uses the size openTrack settled on and the summary it reported.
    return checkBuildFromFile(input, scratch.path(), expectedSize, opened.summary);
}

} // namespace ridgel::fuzz
