// IGC flight logs: B records dated by the HFDTE header.
#include "track/IgcReader.h"

#include "track/FixConversion.h"
#include "track/LineSplitter.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

namespace ridgel {

namespace {

    // LineSplitter reports lines longer than this as overlong, and feed and finish accept them
    // without reading them.
    constexpr std::size_t MAX_LINE = 4096;
    // Fixes held back while every GNSS altitude so far is zero: over three weeks of one fix
    // a second. A longer run is taken as a file without GNSS altitudes.
    constexpr std::size_t MAX_HELD = 2'000'000;

    // B record columns, counted from 0.
    constexpr std::size_t B_TIME = 1;
    constexpr std::size_t B_LATITUDE = 7; // DDMMmmm + N/S
    constexpr std::size_t B_LONGITUDE = 15; // DDDMMmmm + E/W
    // Only 'V' is looked at; any other letter counts as a valid fix.
    constexpr std::size_t B_VALIDITY = 24;
    // The pressure and GNSS altitudes are five characters each, at columns 25–29 and 30–34; 30 + 5
    // gives the minimum length of 35.
    constexpr std::size_t B_PRESSURE_ALTITUDE = 25;
    constexpr std::size_t B_GNSS_ALTITUDE = 30;
    constexpr std::size_t B_MIN_LENGTH = 35;

    // The whole text must parse. from_chars accepts a leading '-', so a negative altitude such as
    // "-0012" gives -12, while "12a" or an empty field gives nullopt.
    std::optional<int> number(std::string_view text)
    {
        int value = 0;
        const char* end = text.data() + text.size();
        const auto [ptr, error] = std::from_chars(text.data(), end, value);
        if (error != std::errc() || ptr != end)
            return std::nullopt;
        return value;
    }

    // Time and coordinate fields may not carry a minus sign; the sign of a coordinate comes only
    // from its hemisphere letter.
    std::optional<int> unsignedNumber(std::string_view text)
    {
        if (text.empty() || text.front() == '-')
            return std::nullopt;
        return number(text);
    }

    // DD(D)MMmmm and the hemisphere letter: degrees + (MMmmm / 1000) / 60.
    std::optional<float> igcDegrees(
        std::string_view text, std::size_t degreeDigits, char positive, char negative)
    {
        // For "4712345N" with 2 degree digits: degrees 47 and thousandths 12345, that is 12.345
        // minutes. 60000 or more would be 60 minutes or over and is rejected.
        const std::optional<int> degrees = unsignedNumber(text.substr(0, degreeDigits));
        const std::optional<int> thousandths = unsignedNumber(text.substr(degreeDigits, 5));
        // In range: readFix passes substrings of 8 and 9 characters from a line of at least 35, so
        // index degreeDigits + 5 is the last character.
        const char hemisphere = text[degreeDigits + 5];
        if (!degrees || !thousandths || *thousandths >= 60000
            || (hemisphere != positive && hemisphere != negative))
            return std::nullopt;
        // Both parts carry the sign, so a southern latitude passes -47 and -12.345.
        const double sign = hemisphere == negative ? -1.0 : 1.0;
        return floatFromDegreesMinutes(sign * *degrees, sign * (*thousandths / 1000.0));
    }

    // Lines come from LineSplitter in order. HxDTE lines set the current date, and B records
    // become fixes that go straight to the sink or are held until the altitude source is decided.
    // A missing date makes the reader fail for good.
    class IgcReader final : public FixReader {
    public:
        explicit IgcReader(FixSink sink)
            : m_sink(std::move(sink))
            , m_lines(MAX_LINE)
        {
        }

        bool feed(std::span<const unsigned char> bytes) override
        {
            if (m_failed)
                return false;
            return m_lines.feed(bytes, [this](std::string_view line, std::int64_t number,
                                           bool overlong) { return overlong || readLine(line, number); });
        }

        bool finish() override
        {
            if (m_failed)
                return false;
            // finish hands out the last line when the file does not end in a line break; only then
            // are held fixes released.
            if (!m_lines.finish([this](std::string_view line, std::int64_t number, bool overlong) {
                    return overlong || readLine(line, number);
                }))
                return false;
            // No nonzero GNSS altitude was met, so held fixes go out with pressure altitude. This
            // does nothing once the source was decided.
            releaseHeld(AltitudeSource::Pressure);
            return true;
        }

        QString errorString() const override { return m_error; }
        QStringList warnings() const override { return {}; }
        std::int64_t skippedPoints() const override { return m_skipped; }

    private:
        // Undecided until a B record with a nonzero GNSS altitude (Gnss), or until the end or
        // MAX_HELD held fixes (Pressure). releaseHeld never changes a decided source.
        enum class AltitudeSource { Undecided, Gnss, Pressure };

        // No GNSS altitude is stored: every held fix had GNSS altitude 0.
        struct Held {
            std::uint32_t time = 0;
            float latitude = 0;
            float longitude = 0;
            float pressureAltitude = 0;
        };

        bool readLine(std::string_view line, std::int64_t lineNumber)
        {
            // Any letter may stand at column 1, so both HFDTE and HPDTE lines set the date. Other
            // records besides B are ignored.
            if (line.size() >= 5 && line[0] == 'H' && line.substr(2, 3) == "DTE")
                readDate(line);
            else if (!line.empty() && line[0] == 'B')
                return readFix(line, lineNumber);
            return true;
        }

        // "HFDTEddmmyy" or "HFDTEDATE:ddmmyy,nn".
        void readDate(std::string_view line)
        {
            // Past "HxDTE"; for the "DATE:ddmmyy,nn" form, the part after the colon is used, so
            // both forms start with ddmmyy.
            std::string_view value = line.substr(5);
            const std::size_t colon = value.find(':');
            if (colon != std::string_view::npos)
                value.remove_prefix(colon + 1);
            if (value.size() < 6)
                return;
            const std::optional<int> day = unsignedNumber(value.substr(0, 2));
            const std::optional<int> month = unsignedNumber(value.substr(2, 2));
            const std::optional<int> year = unsignedNumber(value.substr(4, 2));
            if (!day || !month || !year)
                return;
            // An impossible day or month leaves the previous date in force. Clearing the previous
            // time keeps a new date from being advanced by a rollover against the old day's times.
            if (const std::optional<std::int64_t> days
                = daysFromCivil(yearFromTwoDigits(*year), *month, *day)) {
                m_dateDays = *days;
                m_previousSecondOfDay.reset();
            }
        }

        bool readFix(std::string_view line, std::int64_t lineNumber)
        {
            // m_failed makes every later feed and finish return false.
            if (!m_dateDays) {
                m_failed = true;
                m_error = QStringLiteral(
                    "IGCファイルの読み込みに失敗しました（%1行）：日付（HFDTE）より前にBレコードがあります")
                              .arg(lineNumber);
                return false;
            }
            // Short records are skipped and counted; the length also keeps every column read below
            // within the line.
            if (line.size() < B_MIN_LENGTH) {
                ++m_skipped;
                return true;
            }
            const std::optional<int> hh = unsignedNumber(line.substr(B_TIME, 2));
            const std::optional<int> mm = unsignedNumber(line.substr(B_TIME + 2, 2));
            const std::optional<int> ss = unsignedNumber(line.substr(B_TIME + 4, 2));
            const std::optional<float> latitude
                = igcDegrees(line.substr(B_LATITUDE, 8), 2, 'N', 'S');
            const std::optional<float> longitude
                = igcDegrees(line.substr(B_LONGITUDE, 9), 3, 'E', 'W');
            const std::optional<int> pressure = number(line.substr(B_PRESSURE_ALTITUDE, 5));
            const std::optional<int> gnss = number(line.substr(B_GNSS_ALTITUDE, 5));
            if (!hh || !mm || !ss || *hh > 23 || *mm > 59 || *ss > 59 || !latitude || !longitude
                || !pressure || !gnss) {
                ++m_skipped;
                return true;
            }
            // A logger without a fix repeats 0°/0° in its V records.
            if (line[B_VALIDITY] == 'V' && *latitude == 0 && *longitude == 0) {
                ++m_skipped;
                return true;
            }

            // From 23:59:59 (86399) to 00:00:05 (5), the time goes backwards, so the date moves on
            // one day. Each backward step adds exactly one day.
            const std::int64_t secondOfDay = *hh * 3600LL + *mm * 60LL + *ss;
            if (m_previousSecondOfDay && secondOfDay < *m_previousSecondOfDay)
                ++*m_dateDays;
            m_previousSecondOfDay = secondOfDay;
            // Times that fixTime does not return a value for are skipped and counted.
            const std::optional<std::uint32_t> time = fixTime(*m_dateDays * 86400 + secondOfDay);
            if (!time) {
                ++m_skipped;
                return true;
            }

            // The held fixes go out first, with altitude 0, so that the sink still receives fixes
            // in file order before this one.
            if (m_source == AltitudeSource::Undecided && *gnss != 0)
                releaseHeld(AltitudeSource::Gnss);
            switch (m_source) {
            case AltitudeSource::Gnss:
                m_sink(Fix { *time, *latitude, *longitude, static_cast<float>(*gnss) });
                break;
            case AltitudeSource::Pressure:
                m_sink(Fix { *time, *latitude, *longitude, static_cast<float>(*pressure) });
                break;
            case AltitudeSource::Undecided:
                m_held.push_back(Held { *time, *latitude, *longitude, static_cast<float>(*pressure) });
                // Bounds memory: after MAX_HELD fixes with zero GNSS altitude, the file is taken
                // to have no GNSS altitudes.
                if (m_held.size() >= MAX_HELD)
                    releaseHeld(AltitudeSource::Pressure);
                break;
            }
            return true;
        }

        // The held fixes had GNSS altitude 0 each; once the source is known they go out.
        void releaseHeld(AltitudeSource source)
        {
            if (m_source != AltitudeSource::Undecided)
                return;
            m_source = source;
            for (const Held& held : m_held) {
                // Under Gnss, a held fix's GNSS altitude was 0.
                const float altitude = source == AltitudeSource::Gnss ? 0.0f : held.pressureAltitude;
                m_sink(Fix { held.time, held.latitude, held.longitude, altitude });
            }
            m_held.clear();
            // Frees the capacity of up to MAX_HELD entries, since the vector is not used again
            // once a source is decided.
            m_held.shrink_to_fit();
        }

        FixSink m_sink;
        LineSplitter m_lines;
        std::optional<std::int64_t> m_dateDays; // of the current B records, rollovers added
        // The time of day of the last accepted B record, used to spot a rollover; it is cleared
        // when a new date is read.
        std::optional<std::int64_t> m_previousSecondOfDay;
        AltitudeSource m_source = AltitudeSource::Undecided;
        std::vector<Held> m_held;
        std::int64_t m_skipped = 0;
        bool m_failed = false;
        QString m_error;
    };

} // namespace

std::unique_ptr<FixReader> makeIgcReader(FixSink sink)
{
    return std::make_unique<IgcReader>(std::move(sink));
}

} // namespace ridgel
