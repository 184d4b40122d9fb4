// One point of an altitude profile.
#pragma once

namespace ridgel {

struct ProfilePoint {
    float Distance = 0; // metres along the track from the first point; never decreases
    float Altitude = 0; // smoothed altitude, metres
    double Time = 0;    // SerialDateTime of the middle fix, local time
};

} // namespace ridgel
