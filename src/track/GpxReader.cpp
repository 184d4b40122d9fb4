// GPX 1.0 and 1.1: every trkpt of every track segment, in document order.
#include "track/GpxReader.h"

#include "track/FixConversion.h"
#include "track/XmlFixReader.h"

#include <optional>

namespace ridgel {

namespace {

    // Reads one trkpt at a time. Its start reads lat and lon from the attributes, its ele and time
    // children fill in altitude and time, and its end sends a fix or a skip.
    class GpxReader final : public XmlFixReader {
    public:
        explicit GpxReader(FixSink sink)
            : XmlFixReader(std::move(sink), QStringLiteral("GPX"))
        {
        }

    private:
        enum class Field { None, Elevation, Time };

        void startElement(std::string_view name, const char** attributes, int depth) override
        {
            // Outside a point only trkpt matters. Altitude and time are cleared here so nothing
            // carries over from the previous point, and a trkpt nested inside a point is not taken
            // as a new one.
            if (m_pointDepth == 0) {
                if (name == "trkpt") {
                    m_pointDepth = depth;
                    m_latitude = coordinate(attribute(attributes, "lat"));
                    m_longitude = coordinate(attribute(attributes, "lon"));
                    m_altitude.reset();
                    m_time.reset();
                }
                return;
            }
            // Only the point's own ele and time; the same names inside extensions are not it.
            m_field = Field::None;
            if (depth == m_pointDepth + 1) {
                if (name == "ele")
                    m_field = Field::Elevation;
                else if (name == "time")
                    m_field = Field::Time;
                if (m_field != Field::None)
                    captureText();
            }
        }

        void endElement(std::string_view, int depth) override
        {
            if (m_pointDepth == 0)
                return;
            // A later ele or time child overwrites an earlier one. A time that cannot be parsed,
            // or that a fix cannot hold, leaves m_time empty.
            if (depth == m_pointDepth + 1 && m_field != Field::None) {
                if (m_field == Field::Elevation)
                    m_altitude = parseCoordinate(text());
                else if (const std::optional<std::int64_t> seconds = parseIsoDateTime(text()))
                    m_time = fixTime(*seconds);
                else
                    m_time.reset();
                m_field = Field::None;
                return;
            }
            // Only the end of the trkpt itself lands here. All four values must be present, or the
            // point goes to skipPoint.
            if (depth == m_pointDepth) {
                m_pointDepth = 0;
                if (m_latitude && m_longitude && m_altitude && m_time)
                    emitFix(Fix { *m_time, *m_latitude, *m_longitude, *m_altitude });
                else
                    skipPoint();
            }
        }

        // A missing attribute gives nothing instead of a parse of a null pointer.
        static std::optional<float> coordinate(const char* value)
        {
            return value ? parseCoordinate(value) : std::nullopt;
        }

        int m_pointDepth = 0; // of the trkpt being read; 0 outside one
        // The child of the point now open: set at its start, then read and cleared at its end.
        Field m_field = Field::None;
        std::optional<float> m_latitude;
        std::optional<float> m_longitude;
        std::optional<float> m_altitude;
        std::optional<std::uint32_t> m_time;
    };

} // namespace

std::unique_ptr<FixReader> makeGpxReader(FixSink sink)
{
    return std::make_unique<GpxReader>(std::move(sink));
}

} // namespace ridgel
