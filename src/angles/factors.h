// Degree and radian factors of the float paths, as the firmware has always
// rounded them. They are literal copies of the exported dtor_f and rtod_f, and
// exact scalings of them, so that every float result stays bit for bit the
// same on every target.
#pragma once

#include <bit>
#include <cstdint>

namespace vantro::angles {

inline constexpr float dtor = 0.017453292f;       // degrees to radians
inline constexpr float half_dtor = dtor * 0.5f;   // degrees to half the angle in radians (exact)
inline constexpr float rtod = 57.29578f;          // radians to degrees
inline constexpr float two_rtod = rtod * 2.0f;    // half angle in radians to full angle in degrees (exact)
inline constexpr double rtod_wide = rtod;         // rtod where a step runs in double

static_assert(std::bit_cast<uint32_t>(dtor) == 0x3C8EFA35u);
static_assert(std::bit_cast<uint32_t>(half_dtor) == 0x3C0EFA35u);
static_assert(std::bit_cast<uint32_t>(rtod) == 0x42652EE1u);
static_assert(std::bit_cast<uint32_t>(two_rtod) == 0x42E52EE1u);
static_assert(rtod_wide == 57.295780181884766);

}  // namespace vantro::angles
