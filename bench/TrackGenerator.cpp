// Realistic large trl logs for the benchmarks: 1 Hz walking and cycling over hills.
#include "TrackGenerator.h"

#include "track/TrlFormat.h"

#include <QFile>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace ridgel::bench {
namespace {

// This is the metres along one degree on a sphere of that radius, about 111.13 km, and it is used
// for latitude.
constexpr double METRES_PER_DEGREE = 6367445.0 * std::numbers::pi / 180.0;

// Rolling hills: a few hundred metres of relief over wavelengths of one to ten kilometres.
double terrainAltitude(double northM, double eastM)
{
    // The four amplitudes add up to 297 m, so the altitude stays between 123 and 717 m.
    return 420.0 + 160.0 * std::sin(eastM / 2300.0 + 0.3)
        + 90.0 * std::sin(northM / 1700.0) * std::cos(eastM / 3100.0)
        + 35.0 * std::sin((northM + eastM) / 700.0) + 12.0 * std::sin(northM / 230.0 - eastM / 310.0);
}

void putU32LE(unsigned char* p, std::uint32_t v)
{
    // The bytes are written little-endian whatever the byte order of the host.
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

struct Fix {
    std::uint32_t time = 0;
    float latitude = 0;
    float longitude = 0;
    float altitude = 0;
};

// The logger keeps the longitude at 8-11 and the altitude's three upper bytes at 12-14.
void encodeRecord(const Fix& fix, unsigned char* p, int recordSize)
{
    // Zeroing first leaves every byte outside the fields at 0. recordSize must reach at least
    // offset 14.
    std::memset(p, 0, static_cast<std::size_t>(recordSize));
    putU32LE(p + TIME_OFFSET, fix.time);
    putU32LE(p + LATITUDE_OFFSET, std::bit_cast<std::uint32_t>(fix.latitude));
    putU32LE(p + LONGITUDE_OFFSET, std::bit_cast<std::uint32_t>(fix.longitude));
    unsigned char altitude[4];
    putU32LE(altitude, std::bit_cast<std::uint32_t>(fix.altitude));
    // Bytes 1 to 3 of the little-endian float hold its top 24 bits: the sign, the exponent and the
    // upper 15 mantissa bits. The lowest 8 mantissa bits are dropped.
    std::memcpy(p + 12, altitude + 1, 3);
}

enum class Activity { Walking, Cycling, Paused };

class Walker {
public:
    explicit Walker(const TrackShape& shape)
        : m_rng(shape.seed)
        , m_originLatitude(shape.originLatitude)
        , m_originLongitude(shape.originLongitude)
        , m_metresPerLongitude(METRES_PER_DEGREE * std::cos(shape.originLatitude * std::numbers::pi / 180.0))
        , m_time(shape.startTime)
    {
        // Starting with a walk fills m_last before any pause, because a pause only ever follows a
        // moving segment.
        startSegment(Activity::Walking);
    }

    Fix next()
    {
        if (m_segmentLeft <= 0)
            startSegment(chooseActivity());
        // A segment counts records, not seconds, so a record that covers a signal gap uses up only
        // one count.
        --m_segmentLeft;
        if (m_activity == Activity::Paused) {
            // A resting logger repeats its last fix exactly, one record a second.
            ++m_time;
            m_last.time = m_time;
            return m_last;
        }
        int seconds = 1;
        // This happens for 1 in 3000 records. uniform(2, 30) truncates to 2 to 29 extra seconds,
        // and every one of them is walked, so one record jumps in both time and place.
        if (uniform(0, 1) < 1.0 / 3000.0)
            seconds += static_cast<int>(uniform(2, 30)); // signal lost for a while
        for (int s = 0; s < seconds; ++s)
            step();
        m_time += static_cast<std::uint32_t>(seconds);
        m_last = observe();
        return m_last;
    }

private:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(m_rng); }
    double normal(double sigma) { return std::normal_distribution<double>(0.0, sigma)(m_rng); }

    Activity chooseActivity()
    {
        // After a moving segment the odds are pause 0.5, walking 0.3 and cycling 0.2. After a
        // pause, the next segment always moves.
        if (m_activity != Activity::Paused && uniform(0, 1) < 0.5)
            return Activity::Paused;
        return uniform(0, 1) < 0.6 ? Activity::Walking : Activity::Cycling;
    }

    void startSegment(Activity activity)
    {
        m_activity = activity;
        switch (activity) {
        case Activity::Paused:
            // Segment lengths are in records. A pause leaves m_baseSpeed as it was.
            m_segmentLeft = static_cast<std::int64_t>(uniform(60, 1800));
            break;
        case Activity::Walking:
            m_segmentLeft = static_cast<std::int64_t>(uniform(600, 3600));
            m_baseSpeed = uniform(1.0, 1.6);
            break;
        case Activity::Cycling:
            m_segmentLeft = static_cast<std::int64_t>(uniform(900, 5400));
            m_baseSpeed = uniform(4.0, 9.0);
            break;
        }
    }

    void step()
    {
        // Each simulated second the heading takes a random step with a standard deviation of 0.05
        // rad.
        m_heading += normal(0.05);
        if (uniform(0, 1) < 0.002)
            m_heading += uniform(-1.5, 1.5); // a turn at a junction
        // Keep long logs near home: beyond 15 km, steer back toward the origin.
        const double range = std::hypot(m_northM, m_eastM);
        if (range > 15000.0) {
            const double home = std::atan2(-m_eastM, -m_northM);
            // remainder gives the signed difference in [-π, π], so the walker turns the short way,
            // by 2% of the gap each second.
            m_heading += 0.02 * std::remainder(home - m_heading, 2 * std::numbers::pi);
        }
        const double dn = std::cos(m_heading);
        const double de = std::sin(m_heading);
        // The altitude change over one metre along the heading is the grade.
        const double slope = (terrainAltitude(m_northM + dn, m_eastM + de) - terrainAltitude(m_northM, m_eastM));
        // For example, a base of 1.3 m/s on a 0.05 grade gives 1.3 * 0.7 = 0.91 before noise,
        // clamped to the range 0.39 to 1.95 m/s.
        const double speed = std::clamp(m_baseSpeed * (1.0 - 6.0 * slope) + normal(0.1 * m_baseSpeed),
                                        0.3 * m_baseSpeed, 1.5 * m_baseSpeed);
        m_northM += speed * dn;
        m_eastM += speed * de;
        // GPS error wanders slowly: a first-order autoregression of about 2.5 m horizontally.
        constexpr double rho = 0.95;
        // Scaling the innovation by sqrt(1 - rho²) makes the long-run variance σ²(1 - rho²)/(1 -
        // rho²) = σ². The noise therefore settles at 2.5 m horizontally and 4 m vertically.
        const double innovation = std::sqrt(1 - rho * rho);
        m_noiseN = rho * m_noiseN + normal(2.5 * innovation);
        m_noiseE = rho * m_noiseE + normal(2.5 * innovation);
        m_noiseV = rho * m_noiseV + normal(4.0 * innovation);
    }

    Fix observe() const
    {
        Fix fix;
        fix.time = m_time;
        // Near 35 degrees a float moves in steps of 2^-18 degree, about 0.4 m, so positions are
        // stored at that grain.
        fix.latitude = static_cast<float>(m_originLatitude + (m_northM + m_noiseN) / METRES_PER_DEGREE);
        fix.longitude = static_cast<float>(m_originLongitude + (m_eastM + m_noiseE) / m_metresPerLongitude);
        // The altitude comes from the true position, not the noisy one, and then gets its own
        // vertical noise.
        fix.altitude = static_cast<float>(terrainAltitude(m_northM, m_eastM) + m_noiseV);
        return fix;
    }

    std::mt19937_64 m_rng;
    double m_originLatitude;
    double m_originLongitude;
    double m_metresPerLongitude;
    std::uint32_t m_time;
    Activity m_activity = Activity::Walking;
    std::int64_t m_segmentLeft = 0;
    double m_baseSpeed = 1.3;  // m/s
    double m_heading = 0.7;    // radians from north
    double m_northM = 0;
    double m_eastM = 0;
    double m_noiseN = 0;
    double m_noiseE = 0;
    double m_noiseV = 0;
    Fix m_last;
};

} // namespace

std::optional<QString> writeTrack(const QString& path, const TrackShape& shape)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return file.errorString();
    Walker walker(shape);
    const auto recordSize = static_cast<std::size_t>(shape.recordSize);
    // With 16-byte records, each write is 65536 * 16 bytes = 1 MiB.
    constexpr std::int64_t RECORDS_PER_WRITE = 65536;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(RECORDS_PER_WRITE) * recordSize);
    std::int64_t written = 0;
    while (written < shape.fixes) {
        // The last batch can be shorter. A fixes value of 0 or below writes nothing and leaves an
        // empty file.
        const std::int64_t count = std::min(RECORDS_PER_WRITE, shape.fixes - written);
        for (std::int64_t i = 0; i < count; ++i)
            encodeRecord(walker.next(), buffer.data() + static_cast<std::size_t>(i) * recordSize, shape.recordSize);
        const auto bytes = static_cast<qint64>(static_cast<std::size_t>(count) * recordSize);
        if (file.write(reinterpret_cast<const char*>(buffer.data()), bytes) != bytes)
            return file.errorString();
        written += count;
    }
    // flush pushes out the buffered bytes, so a late write error is reported here.
    if (!file.flush())
        return file.errorString();
    return std::nullopt;
}

} // namespace ridgel::bench
