// TCX: every Trackpoint of activities and courses, in document order.
#include "track/TcxReader.h"

#include "track/FixConversion.h"
#include "track/XmlFixReader.h"

#include <optional>

namespace ridgel {

namespace {

    // Reads one Trackpoint at a time, keyed by its depth. Time and AltitudeMeters are read one
    // level below it, and the coordinates two levels below, inside Position.
    class TcxReader final : public XmlFixReader {
    public:
        explicit TcxReader(FixSink sink)
            : XmlFixReader(std::move(sink), QStringLiteral("TCX"))
        {
        }

    private:
        enum class Field { None, Time, Altitude, Latitude, Longitude };

        void startElement(std::string_view name, const char**, int depth) override
        {
            // Outside a Trackpoint only the start of a new one matters. Its values are reset so
            // that nothing carries over from the previous point.
            if (m_pointDepth == 0) {
                if (name == "Trackpoint") {
                    m_pointDepth = depth;
                    m_inPosition = false;
                    m_time.reset();
                    m_latitude.reset();
                    m_longitude.reset();
                    m_altitude.reset();
                }
                return;
            }
            // Every child start clears m_field, so text is captured only for the four elements
            // read and not for anything else inside the point.
            m_field = Field::None;
            if (depth == m_pointDepth + 1) {
                if (name == "Time")
                    m_field = Field::Time;
                else if (name == "AltitudeMeters")
                    m_field = Field::Altitude;
                else if (name == "Position")
                    m_inPosition = true;
            } else if (depth == m_pointDepth + 2 && m_inPosition) {
                if (name == "LatitudeDegrees")
                    m_field = Field::Latitude;
                else if (name == "LongitudeDegrees")
                    m_field = Field::Longitude;
            }
            // Text is captured only for elements that will be parsed.
            if (m_field != Field::None)
                captureText();
        }

        void endElement(std::string_view, int depth) override
        {
            if (m_pointDepth == 0)
                return;
            // A captured field ends at the first element end after it, which stores the value.
            // When a field repeats, the last one wins.
            if (m_field != Field::None) {
                switch (m_field) {
                case Field::Time:
                    // A Time that does not parse, or that fixTime refuses, leaves m_time empty, so
                    // the point is skipped.
                    if (const std::optional<std::int64_t> seconds = parseIsoDateTime(text()))
                        m_time = fixTime(*seconds);
                    else
                        m_time.reset();
                    break;
                case Field::Altitude:
                    m_altitude = parseCoordinate(text());
                    break;
                case Field::Latitude:
                    m_latitude = parseCoordinate(text());
                    break;
                case Field::Longitude:
                    m_longitude = parseCoordinate(text());
                    break;
                case Field::None:
                    break;
                }
                m_field = Field::None;
                return;
            }
            // Any element closing one level below the Trackpoint ends the Position state, so
            // coordinates outside Position are not read.
            if (depth == m_pointDepth + 1) {
                m_inPosition = false;
            } else if (depth == m_pointDepth) {
                // The point is complete only with all four values. Otherwise it is counted through
                // skipPoint.
                m_pointDepth = 0;
                if (m_latitude && m_longitude && m_altitude && m_time)
                    emitFix(Fix { *m_time, *m_latitude, *m_longitude, *m_altitude });
                else
                    skipPoint();
            }
        }

        int m_pointDepth = 0; // of the Trackpoint being read; 0 outside one
        bool m_inPosition = false;
        Field m_field = Field::None;
        std::optional<std::uint32_t> m_time;
        std::optional<float> m_latitude;
        std::optional<float> m_longitude;
        std::optional<float> m_altitude;
    };

} // namespace

std::unique_ptr<FixReader> makeTcxReader(FixSink sink)
{
    return std::make_unique<TcxReader>(std::move(sink));
}

} // namespace ridgel
