// The totals of a profile (distance, times, extremes, ascent) and the point under a distance.
#pragma once

#include "profile/ProfilePoint.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ridgel {

inline constexpr double DEFAULT_ASCENT_THRESHOLD_M = 5;
inline constexpr double MAX_ASCENT_THRESHOLD_M = 1000;
// The thresholds always computed side by side, so a reader sees how much the figure
// depends on the rule.
inline constexpr std::array<int, 4> COMPARED_ASCENT_THRESHOLDS_M { 0, 2, 5, 10 };

struct AscentFigures {
    double ascentM = 0;
    double descentM = 0;
};

// Ascent and descent with hysteresis: a rise counts once the altitude has climbed at least
// `thresholdM` above the lowest point since the last counted turn, and then grows with every
// further metre up to the next counted turn; a fall likewise. A rise or fall must also be
// above zero, so threshold 0 sums every step up and every step down.
class AscentCounter {
public:
    explicit AscentCounter(double thresholdM = DEFAULT_ASCENT_THRESHOLD_M)
        : m_threshold(thresholdM)
    {
    }
    void add(double altitudeM);
    AscentFigures figures() const { return { m_ascent, m_descent }; }

private:
    enum class Trend { Unknown, Rising, Falling };
    double m_threshold;
    Trend m_trend = Trend::Unknown;
    bool m_started = false;
    double m_low = 0; // lowest altitude since the last counted turn
    double m_high = 0; // highest altitude since the last counted turn
    double m_ascent = 0;
    double m_descent = 0;
};

struct ProfileTotals {
    std::size_t pointCount = 0; // 0: every other field is zero
    double distanceM = 0; // the last point's distance
    double startTime = 0; // SerialDateTime, local, of the first point
    double endTime = 0; // of the last point
    std::int64_t durationS = 0; // end minus start in whole seconds
    float lowestM = 0;
    double lowestAtM = 0; // where the lowest altitude first occurs
    double lowestAtTime = 0;
    float highestM = 0;
    double highestAtM = 0; // where the highest altitude first occurs
    double highestAtTime = 0;
    double ascentThresholdM = DEFAULT_ASCENT_THRESHOLD_M;
    AscentFigures ascent; // at ascentThresholdM
    std::array<AscentFigures, COMPARED_ASCENT_THRESHOLDS_M.size()> ascentByThreshold {};
    // Kilometres per hour over durationS; 0 when the duration is not positive.
    double averageSpeedKmh = 0;
};

// One pass over the drawn points, nothing allocated. A threshold below 0 counts as 0.
ProfileTotals computeTotals(
    std::span<const ProfilePoint> points, double ascentThresholdM = DEFAULT_ASCENT_THRESHOLD_M);

// Index of the point whose distance is nearest to `distanceM` (the earlier one on a tie), by
// binary search over the never decreasing distances; 0 for an empty span.
std::size_t nearestPointIndex(std::span<const ProfilePoint> points, double distanceM);

// "距離 42.26 km　上り 123 m　下り 120 m（5 m 基準）　最高 52 m　最低 16 m　時間 2:53:36"
QString totalsLine(const ProfileTotals& totals);
// "開始 08:02:11　終了 10:55:47　平均 14.62 km/h"
QString totalsTimesLine(const ProfileTotals& totals);
// "基準別 上り／下り　0 m: 160/157 m　2 m: 131/128 m　5 m: 123/120 m　10 m: 101/98 m"
QString ascentComparisonLine(const ProfileTotals& totals);
// "12.34 km　523 m　10:15:42": the point's distance, altitude and local time of day.
QString readoutText(const ProfilePoint& point);

// Local time of day "HH:MM:SS" and a duration "H:MM:SS" (hours run past 24).
QString timeOfDayText(double serial);
QString durationText(std::int64_t seconds);

} // namespace ridgel
