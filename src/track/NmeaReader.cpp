// NMEA 0183: fixes from GGA (time, position, altitude) dated by RMC.
#include "track/NmeaReader.h"

#include "track/FixConversion.h"
#include "track/LineSplitter.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace ridgel {

namespace {

    // A sentence is at most 82 characters; anything much longer is not one.
    constexpr std::size_t MAX_LINE = 1024;
    // GGA sentences kept while no RMC has given a date yet: a few minutes of fixes at most
    // in a real log; beyond this they are skipped.
    constexpr std::size_t MAX_UNDATED = 65536;
    // Twelve hours in seconds. A GGA whose time of day is further than this from the RMC's is
    // taken to lie across midnight from it.
    constexpr std::int64_t HALF_DAY = 43200;
    // Fields after the 24th are not split out and are dropped. RMC and GGA read no further than
    // index 9.
    constexpr std::size_t MAX_FIELDS = 24;

    // Upper- and lower-case hex digits are both accepted, so "*4f" and "*4F" give the same
    // checksum.
    std::optional<int> hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return std::nullopt;
    }

    // Returns nullopt when fewer than two characters remain at pos or either one is not a digit.
    // For example, "1234" at pos 2 gives 34.
    std::optional<int> twoDigits(std::string_view text, std::size_t pos)
    {
        if (pos + 2 > text.size() || text[pos] < '0' || text[pos] > '9' || text[pos + 1] < '0'
            || text[pos + 1] > '9')
            return std::nullopt;
        return (text[pos] - '0') * 10 + (text[pos + 1] - '0');
    }

    // "hhmmss" with any fraction after it, which is dropped.
    std::optional<std::int64_t> secondOfDay(std::string_view text)
    {
        const std::optional<int> h = twoDigits(text, 0);
        const std::optional<int> m = twoDigits(text, 2);
        const std::optional<int> s = twoDigits(text, 4);
        // A second of 60 is allowed so that a leap second is still read.
        if (!h || !m || !s || *h > 23 || *m > 59 || *s > 60)
            return std::nullopt;
        // After the six digits only a '.' may follow. The fraction is not checked further. For
        // example, "123519.00" gives 12*3600 + 35*60 + 19 = 45319.
        if (text.size() > 6 && text[6] != '.')
            return std::nullopt;
        return *h * 3600LL + *m * 60LL + *s;
    }

    // "ddmm.mmmm" or "dddmm.mmmm": the two digits before the point (or the end) start the
    // minutes; the sign comes from the hemisphere letter.
    std::optional<float> degreesMinutes(std::string_view text, std::string_view hemisphere,
        char positive, char negative)
    {
        // An empty or unexpected hemisphere field rejects the coordinate, so a GGA without a
        // position yields nullopt here.
        if (hemisphere.size() != 1 || (hemisphere[0] != positive && hemisphere[0] != negative))
            return std::nullopt;
        // Without a point, the whole text is taken as the integer part, so "4807" is read like
        // "4807.0".
        std::size_t point = text.find('.');
        if (point == std::string_view::npos)
            point = text.size();
        // At least two digits of minutes are needed before the point. "7.5" is refused.
        if (point < 2)
            return std::nullopt;
        // For "4807.038", point is 4, so the degrees are "48" and the minutes "07.038". The
        // degrees may be empty, as in "07.5", which then counts as 0 degrees.
        const std::string_view degreesText = text.substr(0, point - 2);
        for (char c : degreesText) {
            if (c < '0' || c > '9')
                return std::nullopt;
        }
        const std::string_view minutesText = text.substr(point - 2);
        // The minutes must start with a digit, so a sign or a second '.' cannot enter through
        // them.
        if (minutesText.front() < '0' || minutesText.front() > '9')
            return std::nullopt;
        const std::optional<double> degrees
            = degreesText.empty() ? std::optional<double>(0.0) : parseDecimal(degreesText);
        const std::optional<double> minutes = parseDecimal(minutesText);
        if (!degrees || !minutes || *minutes >= 60)
            return std::nullopt;
        // The sign goes on both parts, so "4807.038" with "S" becomes -48 degrees and -7.038
        // minutes, and the value stays negative throughout.
        const double sign = hemisphere[0] == negative ? -1.0 : 1.0;
        return floatFromDegreesMinutes(sign * *degrees, sign * *minutes);
    }

    bool isTalker(std::string_view talker)
    {
        return talker == "GP" || talker == "GN" || talker == "GL" || talker == "GA"
            || talker == "BD" || talker == "GB";
    }

    // Bytes go through m_lines into readLine. RMC sentences set the current date, and GGA
    // sentences become fixes through emitDated, or wait in m_undated until the first dated RMC
    // arrives.
    class NmeaReader final : public FixReader {
    public:
        explicit NmeaReader(FixSink sink)
            : m_sink(std::move(sink))
            , m_lines(MAX_LINE)
        {
        }

        bool feed(std::span<const unsigned char> bytes) override
        {
            return m_lines.feed(bytes, [this](std::string_view line, std::int64_t, bool overlong) {
                // Lines longer than MAX_LINE are dropped without being parsed or counted.
                if (!overlong)
                    readLine(line);
                return true;
            });
        }

        bool finish() override
        {
            // The last line may have no line end, and the splitter hands it over here.
            m_lines.finish([this](std::string_view line, std::int64_t, bool overlong) {
                if (!overlong)
                    readLine(line);
                return true;
            });
            // GGAs still waiting when the input ends never received a date, so they count as
            // skipped points.
            m_skipped += static_cast<std::int64_t>(m_undated.size());
            m_undated.clear();
            return true;
        }

        // Bad lines are passed over silently. Only GGA points enter the skipped count.
        QString errorString() const override { return {}; }
        QStringList warnings() const override { return {}; }
        std::int64_t skippedPoints() const override { return m_skipped; }

    private:
        // A GGA fix held with its time of day until a date is known.
        struct Undated {
            std::int64_t secondOfDay = 0;
            float latitude = 0;
            float longitude = 0;
            float altitude = 0;
        };

        void readLine(std::string_view line)
        {
            // Anything before the first '$' is ignored, such as a receiver's timestamp prefix.
            const std::size_t dollar = line.find('$');
            if (dollar == std::string_view::npos)
                return;
            line.remove_prefix(dollar + 1);
            // Trailing blanks and tabs are trimmed so that the "*hh" check finds the checksum at
            // the very end.
            while (!line.empty() && (line.back() == ' ' || line.back() == '\t'))
                line.remove_suffix(1);
            // "...*hh": the checksum is the XOR of every byte between "$" and "*".
            if (line.size() < 3 || line[line.size() - 3] != '*')
                return;
            const std::optional<int> high = hexDigit(line[line.size() - 2]);
            const std::optional<int> low = hexDigit(line[line.size() - 1]);
            const std::string_view body = line.substr(0, line.size() - 3);
            unsigned sum = 0;
            for (char c : body)
                sum ^= static_cast<unsigned char>(c);
            // A sentence with a non-hex checksum or a wrong sum is dropped whatever its type.
            if (!high || !low || sum != static_cast<unsigned>(*high * 16 + *low))
                return;

            std::array<std::string_view, MAX_FIELDS> fields {};
            std::size_t count = 0;
            std::size_t start = 0;
            while (count < MAX_FIELDS) {
                const std::size_t comma = body.find(',', start);
                // When no comma is left, comma - start wraps to a huge count. substr clamps that
                // count, so the last field runs to the end of the body.
                fields[count++] = body.substr(start, comma - start);
                if (comma == std::string_view::npos)
                    break;
                start = comma + 1;
            }
            // The first field must be exactly two talker letters and a three-letter type, for
            // example "GNRMC".
            if (fields[0].size() != 5 || !isTalker(fields[0].substr(0, 2)))
                return;
            const std::string_view type = fields[0].substr(2);
            if (type == "RMC")
                readRmc(fields, count);
            else if (type == "GGA")
                readGga(fields, count);
        }

        void readRmc(const std::array<std::string_view, MAX_FIELDS>& f, std::size_t count)
        {
            // Fewer than 10 fields means the date field is missing. Status "V" (void) is dropped
            // without counting a skipped point.
            if (count < 10 || f[2] != "A")
                return;
            const std::optional<std::int64_t> time = secondOfDay(f[1]);
            const std::optional<int> day = twoDigits(f[9], 0);
            const std::optional<int> month = twoDigits(f[9], 2);
            const std::optional<int> year = twoDigits(f[9], 4);
            // The size check makes the date exactly ddmmyy, so "230394" gives day 23, month 3,
            // year 94.
            if (!time || !day || !month || !year || f[9].size() != 6)
                return;
            const std::optional<std::int64_t> days
                = daysFromCivil(yearFromTwoDigits(*year), *month, *day);
            if (!days)
                return;
            // Each valid RMC replaces the date, so later GGAs are dated against the most recent
            // RMC.
            m_dateDays = *days;
            m_dateSecondOfDay = *time;
            // m_dateDays is never reset, so once it is set the queue is not used again and its
            // memory is released.
            for (const Undated& point : m_undated)
                emitDated(point);
            m_undated.clear();
            m_undated.shrink_to_fit();
        }

        void readGga(const std::array<std::string_view, MAX_FIELDS>& f, std::size_t count)
        {
            // A GGA too short to hold the altitude field is ignored without being counted.
            if (count < 10)
                return;
            const std::optional<std::int64_t> time = secondOfDay(f[1]);
            const std::optional<float> latitude = degreesMinutes(f[2], f[3], 'N', 'S');
            const std::optional<float> longitude = degreesMinutes(f[4], f[5], 'E', 'W');
            const std::optional<float> altitude = parseCoordinate(f[9]);
            // Fix quality empty or "0" means no fix. Such a GGA, or one with any unreadable field,
            // counts as skipped.
            if (f[6].empty() || f[6] == "0" || !time || !latitude || !longitude || !altitude) {
                ++m_skipped;
                return;
            }
            const Undated point { *time, *latitude, *longitude, *altitude };
            if (m_dateDays) {
                emitDated(point);
            } else if (m_undated.size() < MAX_UNDATED) {
                m_undated.push_back(point);
            } else {
                ++m_skipped;
            }
        }

        // The RMC's date, moved a day on or back when the GGA lies across midnight from it.
        void emitDated(const Undated& point)
        {
            std::int64_t days = *m_dateDays;
            const std::int64_t difference = point.secondOfDay - m_dateSecondOfDay;
            // RMC at 86390 (23:59:50) and GGA at 5 give a difference of -86385, so the GGA goes to
            // the next day. RMC at 10 and GGA at 86395 give +86385, so it goes to the previous
            // day.
            if (difference < -HALF_DAY)
                ++days;
            else if (difference > HALF_DAY)
                --days;
            // A time that fixTime cannot represent is counted as skipped instead of being emitted.
            const std::optional<std::uint32_t> time = fixTime(days * 86400 + point.secondOfDay);
            if (!time) {
                ++m_skipped;
                return;
            }
            m_sink(Fix { *time, point.latitude, point.longitude, point.altitude });
        }

        FixSink m_sink;
        LineSplitter m_lines;
        std::optional<std::int64_t> m_dateDays; // of the last valid RMC
        std::int64_t m_dateSecondOfDay = 0;
        // Waiting GGAs in arrival order; empty once a date has been seen.
        std::vector<Undated> m_undated;
        std::int64_t m_skipped = 0;
    };

} // namespace

std::unique_ptr<FixReader> makeNmeaReader(FixSink sink)
{
    return std::make_unique<NmeaReader>(std::move(sink));
}

} // namespace ridgel
