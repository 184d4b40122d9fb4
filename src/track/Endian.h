// Little-endian field access for the trl format: every binary field goes through here.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace ridgel {

inline std::uint16_t readU16LE(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t readU32LE(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The float is rebuilt bit for bit from its four little-endian bytes.
inline float readF32LE(const unsigned char* p)
{
    return std::bit_cast<float>(readU32LE(p));
}

} // namespace ridgel
