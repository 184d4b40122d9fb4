// One logged position fix, the unit every log reader yields.
#pragma once

#include <cstdint>

namespace ridgel {

struct Fix {
    std::uint32_t time = 0; // UTC seconds since 1970
    float latitude = 0; // degrees
    float longitude = 0; // degrees
    float altitude = 0; // metres
};

} // namespace ridgel
