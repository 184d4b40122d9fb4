// The totals of a profile in one pass, the nearest point by distance, and their texts.
#include "profile/ProfileTotals.h"

#include "track/SerialDateTime.h"

#include <algorithm>
#include <cmath>

namespace ridgel {

namespace {

    // U+3000: the texts are Japanese, and a full-width space parts their items.
    const QChar ITEM_GAP(0x3000);

    QString metres(double value)
    {
        return QString::number(std::llround(value)) + QStringLiteral(" m");
    }

    QString kilometres(double metresValue)
    {
        return QString::number(metresValue / 1000, 'f', 2) + QStringLiteral(" km");
    }

    // 5 -> "5", 2.5 -> "2.5": the threshold as the user gave it.
    QString thresholdText(double thresholdM) { return QString::number(thresholdM, 'g', 6); }

    QString twoDigits(std::int64_t value)
    {
        return QString::number(value).rightJustified(2, QLatin1Char('0'));
    }

} // namespace

// The first altitude only sets both low and high and counts nothing. With threshold 5, the
// altitudes 100, 103, 98, 104 go like this: at 98 the fall from 103 reaches 5, so descent becomes
// 5 and the trend Falling. At 104 the rise from 98 is 6, so ascent becomes 6 and the trend Rising.
void AscentCounter::add(double altitudeM)
{
    const double a = altitudeM;
    if (!m_started) {
        m_started = true;
        m_low = a;
        m_high = a;
        return;
    }
    // A turn is counted only for a change above zero that reaches the threshold.
    const auto risesEnough
        = [this](double from, double to) { return to > from && to - from >= m_threshold; };
    // While the trend is Unknown, low and high span every altitude seen so far. The first change
    // from either end that reaches the threshold sets the trend, and that whole change is counted.
    switch (m_trend) {
    case Trend::Unknown:
        m_low = std::min(m_low, a);
        m_high = std::max(m_high, a);
        if (risesEnough(m_low, a)) {
            m_ascent += a - m_low;
            m_high = a;
            m_trend = Trend::Rising;
        } else if (risesEnough(a, m_high)) {
            m_descent += m_high - a;
            m_low = a;
            m_trend = Trend::Falling;
        }
        break;
    // Each new high adds its gain at once. A drop turns the trend only once it lies a full
    // threshold below the high, and then the whole drop from the high is added. Equal altitudes
    // never turn it.
    case Trend::Rising:
        if (a > m_high) {
            m_ascent += a - m_high;
            m_high = a;
        } else if (risesEnough(a, m_high)) {
            m_descent += m_high - a;
            m_low = a;
            m_trend = Trend::Falling;
        }
        break;
    case Trend::Falling:
        if (a < m_low) {
            m_descent += m_low - a;
            m_low = a;
        } else if (risesEnough(m_low, a)) {
            m_ascent += a - m_low;
            m_high = a;
            m_trend = Trend::Rising;
        }
        break;
    }
}

ProfileTotals computeTotals(std::span<const ProfilePoint> points, double ascentThresholdM)
{
    ProfileTotals totals;
    // A NaN threshold also fails the comparison, so it becomes 0 like a negative one.
    const double threshold = ascentThresholdM > 0 ? ascentThresholdM : 0;
    totals.ascentThresholdM = threshold;
    // An empty span keeps every figure at zero except the threshold, which is already stored.
    if (points.empty())
        return totals;

    AscentCounter chosen(threshold);
    // The initialiser names four counters, one for each entry of the compared thresholds, so it
    // has to change together with that array.
    std::array<AscentCounter, COMPARED_ASCENT_THRESHOLDS_M.size()> compared {
        AscentCounter(COMPARED_ASCENT_THRESHOLDS_M[0]),
        AscentCounter(COMPARED_ASCENT_THRESHOLDS_M[1]),
        AscentCounter(COMPARED_ASCENT_THRESHOLDS_M[2]),
        AscentCounter(COMPARED_ASCENT_THRESHOLDS_M[3]),
    };
    // The extremes start at the first point, so the strict comparisons below keep the first point
    // to reach a new extreme.
    const ProfilePoint& first = points.front();
    totals.lowestM = first.Altitude;
    totals.highestM = first.Altitude;
    totals.lowestAtM = first.Distance;
    totals.highestAtM = first.Distance;
    totals.lowestAtTime = first.Time;
    totals.highestAtTime = first.Time;
    for (const ProfilePoint& point : points) {
        // Strict comparisons: the first point at an extreme is where it lies.
        if (point.Altitude < totals.lowestM) {
            totals.lowestM = point.Altitude;
            totals.lowestAtM = point.Distance;
            totals.lowestAtTime = point.Time;
        }
        if (point.Altitude > totals.highestM) {
            totals.highestM = point.Altitude;
            totals.highestAtM = point.Distance;
            totals.highestAtTime = point.Time;
        }
        // The first point reaches the counters here too; for them it only sets the start.
        chosen.add(point.Altitude);
        for (AscentCounter& counter : compared)
            counter.add(point.Altitude);
    }

    const ProfilePoint& last = points.back();
    totals.pointCount = points.size();
    totals.distanceM = last.Distance;
    totals.startTime = first.Time;
    totals.endTime = last.Time;
    // Durations are taken between whole seconds. They are negative when the last time is earlier
    // than the first, and durationText prints such a value with its sign.
    totals.durationS = secondsFromSerial(last.Time) - secondsFromSerial(first.Time);
    totals.ascent = chosen.figures();
    for (std::size_t i = 0; i < compared.size(); ++i)
        totals.ascentByThreshold[i] = compared[i].figures();
    // For example, 12000 m over 3600 s gives 12 km/h; a duration of zero or less leaves the speed
    // at 0.
    if (totals.durationS > 0)
        totals.averageSpeedKmh
            = totals.distanceM / 1000 / (static_cast<double>(totals.durationS) / 3600);
    return totals;
}

std::size_t nearestPointIndex(std::span<const ProfilePoint> points, double distanceM)
{
    // A distance at or before the first point gives 0, and so does NaN, since the negated
    // comparison catches it.
    if (points.empty() || !(distanceM > points.front().Distance))
        return 0;
    if (distanceM >= points.back().Distance)
        return points.size() - 1;
    // The first point at or beyond the distance, then whichever of it and its predecessor
    // lies nearer; front < distance < back, so both exist.
    const auto after = std::partition_point(points.begin(), points.end(),
        [distanceM](const ProfilePoint& point) { return point.Distance < distanceM; });
    const auto index = static_cast<std::size_t>(after - points.begin());
    // With distances 0, 10 and 30 and a query of 18, the search stops at index 2. The gaps are 8
    // back and 12 forward, so the result is 1. A query of 20 ties at 10 each and gives 1, the
    // earlier point.
    const double toBefore = distanceM - points[index - 1].Distance;
    const double toAfter = static_cast<double>(after->Distance) - distanceM;
    return toBefore <= toAfter ? index - 1 : index;
}

QString timeOfDayText(double serial)
{
    const std::int64_t seconds = secondsFromSerial(serial);
    // The double modulo maps negative seconds into a day. For example, -10 becomes 86390, which
    // prints as 23:59:50.
    const std::int64_t ofDay = ((seconds % SECONDS_PER_DAY) + SECONDS_PER_DAY) % SECONDS_PER_DAY;
    return twoDigits(ofDay / 3600) + u':' + twoDigits(ofDay / 60 % 60) + u':'
        + twoDigits(ofDay % 60);
}

QString durationText(std::int64_t seconds)
{
    // Only the magnitude is split into fields, with the sign set in front once. For example, -3725
    // gives "-1:02:05", and the hours are never padded.
    const QString sign = seconds < 0 ? QStringLiteral("-") : QString();
    const std::int64_t s = seconds < 0 ? -seconds : seconds;
    return sign + QString::number(s / 3600) + u':' + twoDigits(s / 60 % 60) + u':'
        + twoDigits(s % 60);
}

QString totalsLine(const ProfileTotals& totals)
{
    // The ascent and descent shown here are the counts at the chosen threshold, and the threshold
    // text names that rule.
    return QStringLiteral("距離 ") + kilometres(totals.distanceM) + ITEM_GAP
        + QStringLiteral("上り ") + metres(totals.ascent.ascentM) + ITEM_GAP
        + QStringLiteral("下り ") + metres(totals.ascent.descentM) + QStringLiteral("（")
        + thresholdText(totals.ascentThresholdM) + QStringLiteral(" m 基準）") + ITEM_GAP
        + QStringLiteral("最高 ") + metres(totals.highestM) + ITEM_GAP + QStringLiteral("最低 ")
        + metres(totals.lowestM) + ITEM_GAP + QStringLiteral("時間 ")
        + durationText(totals.durationS);
}

QString totalsTimesLine(const ProfileTotals& totals)
{
    return QStringLiteral("開始 ") + timeOfDayText(totals.startTime) + ITEM_GAP
        + QStringLiteral("終了 ") + timeOfDayText(totals.endTime) + ITEM_GAP
        + QStringLiteral("平均 ") + QString::number(totals.averageSpeedKmh, 'f', 2)
        + QStringLiteral(" km/h");
}

QString ascentComparisonLine(const ProfileTotals& totals)
{
    QString line = QStringLiteral("基準別 上り／下り");
    for (std::size_t i = 0; i < COMPARED_ASCENT_THRESHOLDS_M.size(); ++i) {
        const AscentFigures& figures = totals.ascentByThreshold[i];
        // Each compared threshold is printed as an integer, and its figures are rounded to whole
        // metres.
        line += ITEM_GAP + QString::number(COMPARED_ASCENT_THRESHOLDS_M[i]) + QStringLiteral(" m: ")
            + QString::number(std::llround(figures.ascentM)) + u'/'
            + QString::number(std::llround(figures.descentM)) + QStringLiteral(" m");
    }
    return line;
}

QString readoutText(const ProfilePoint& point)
{
    // The distance is converted to kilometres with two decimals, and the altitude is rounded to
    // whole metres.
    return kilometres(point.Distance) + ITEM_GAP + metres(point.Altitude) + ITEM_GAP
        + timeOfDayText(point.Time);
}

} // namespace ridgel
