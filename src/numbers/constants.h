// Every constant of the angle arithmetic, with where its value comes from.
//
// Results are compared bit for bit, so each constant is the exact value a
// step rounds with, not the best approximation of its mathematical meaning:
// the float factors are the literals of the exported dtor_f and rtod_f (and
// exact scalings of them), the double ones are the nearest doubles, and the
// static_asserts pin every bit pattern.
#pragma once

#include <bit>
#include <cstdint>

#include "vantro.h"

namespace vantro::constants {

// pi and its multiples, rounded to the nearest double; halving and doubling
// are exact.
inline constexpr double pi = 3.141592653589793;
inline constexpr double half_pi = pi * 0.5;
inline constexpr double two_pi = pi * 2.0;
// pi rounded to the nearest float.
inline constexpr float pi_f = 3.1415927f;

// Degrees to radians and back in float: the exported dtor_f and rtod_f.
inline constexpr float dtor = 0.017453292f;      // pi/180 rounded to float
inline constexpr float half_dtor = dtor * 0.5f;  // degrees to half the angle in radians (exact)
inline constexpr float rtod = 57.29578f;         // 180/pi rounded to float
inline constexpr float two_rtod = rtod * 2.0f;   // half angle in radians to full angle in degrees (exact)
// rtod and two_rtod widened, where a step multiplies in double: they carry
// the float's error, not that of 180/pi in double.
inline constexpr double rtod_wide = rtod;
inline constexpr double two_rtod_wide = two_rtod;
// The float just below rtod: the overview picture's radians-to-degrees
// factor, on which its results depend.
inline constexpr float rtod_below = 57.2957763671875f;
// pi/180 in double, where a step converts degrees to radians in double.
inline constexpr double dtor_wide = pi / 180.0;

static_assert(std::bit_cast<uint64_t>(pi) == 0x400921FB54442D18u);
static_assert(half_pi == 1.5707963267948966 && two_pi == 6.283185307179586);
static_assert(std::bit_cast<uint32_t>(pi_f) == 0x40490FDBu);
static_assert(std::bit_cast<uint32_t>(dtor) == 0x3C8EFA35u);
static_assert(std::bit_cast<uint32_t>(half_dtor) == 0x3C0EFA35u);
static_assert(std::bit_cast<uint32_t>(rtod) == 0x42652EE1u);
static_assert(std::bit_cast<uint32_t>(two_rtod) == 0x42E52EE1u);
static_assert(rtod_wide == 57.295780181884766 && two_rtod_wide == 114.59156036376953);
static_assert(std::bit_cast<uint32_t>(rtod_below) == std::bit_cast<uint32_t>(rtod) - 1u);
static_assert(dtor_wide == 0.017453292519943295);

}  // namespace vantro::constants

namespace vantro {

// The same factors in q16: pi/180 and 180/pi times 65536, rounded to the
// nearest raw unit (the exported dtor_x and rtod_x), and pi/360.
inline constexpr q16 q16_dtor = 1144;       // 1143.82 rounded
inline constexpr q16 q16_half_dtor = 572;   // 571.91 rounded
inline constexpr q16 q16_rtod = 3754936;    // 3754936.21 rounded

}  // namespace vantro
