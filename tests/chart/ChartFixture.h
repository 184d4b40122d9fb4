// A profile owned by the test, handed to the chart as a ChartInput.
#pragma once

#include "chart/ChartLayout.h"
#include "profile/ProfilePoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace ridgel::test {

struct DistanceAltitude {
    float distanceM = 0;
    float altitudeM = 0;
};

struct ChartProfile {
    std::vector<ProfilePoint> points;
    float minAltitude = 0;
    float maxAltitude = 0;
    std::int16_t exaggeration = 1;

    ChartInput input() const { return { points, minAltitude, maxAltitude, exaggeration }; }
};

// The extremes are given apart from the points: the chart takes them as handed over.
inline ChartProfile chartProfile(std::initializer_list<DistanceAltitude> points, float minAltitude,
    float maxAltitude, std::int16_t exaggeration = 1)
{
    ChartProfile profile { {}, minAltitude, maxAltitude, exaggeration };
    for (const DistanceAltitude& p : points)
        profile.points.push_back({ p.distanceM, p.altitudeM, 0 });
    return profile;
}

// Names a table row after its `name` field.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& row) const
    {
        return row.param.name;
    }
};

} // namespace ridgel::test
