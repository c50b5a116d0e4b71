// Q16.16 fixed-point numbers: the rules every fixed-point result is built on.
//
// Nothing saturates: a result that does not fit keeps its low 32 bits, so the
// arithmetic goes through unsigned or 64-bit types and never overflows a
// signed type.
#pragma once

#include <cstdint>

#include "numbers/constants.h"
#include "numbers/numeric.h"
#include "outside/fixmath.h"
#include "vantro.h"

namespace vantro {

inline constexpr q16 q16_one = 0x10000;
inline constexpr q16 q16_half = 0x8000;
inline constexpr q16 q16_two = 0x20000;
inline constexpr q16 q16_ten = 0xA0000;
inline constexpr q16 q16_deg89 = 0x590000;
inline constexpr q16 q16_deg90 = 0x5A0000;
inline constexpr q16 q16_deg180 = 0xB40000;
inline constexpr q16 q16_deg360 = 0x1680000;
inline constexpr int q16_frac_bits = 16;

// Low 32 bits of a wider value, as two's complement.
constexpr q16 q16_wrap(int64_t v) { return static_cast<q16>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Sum and difference with the wrap of 32-bit hardware.
constexpr q16 q16_add(q16 a, q16 b) { return static_cast<q16>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
constexpr q16 q16_sub(q16 a, q16 b) { return static_cast<q16>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
constexpr q16 q16_neg(q16 a) { return static_cast<q16>(0u - static_cast<uint32_t>(a)); }

// x * 65536 in single precision, then +0.5 (x > 0) or -0.5 (otherwise) in
// single precision, then truncation toward zero.
constexpr q16 q16_from_float(float x)
{
    float t = x * 65536.0f;
    t = x > 0.0f ? t + 0.5f : t - 0.5f;
    return to_int_saturating(t);
}

// The raw integer as float, scaled by the platform's factor for 16 fraction
// bits (2^-16).
inline float q16_to_float(q16 q) { return static_cast<float>(q) * fx_xtof_tab[q16_frac_bits]; }

// n << 16 on 32 bits.
constexpr q16 q16_from_int(int32_t n) { return static_cast<q16>(static_cast<uint32_t>(n) << 16); }

// Arithmetic shift right: rounds toward minus infinity.
constexpr int32_t q16_to_int(q16 q) { return q >> 16; }

// Exact product rounded to nearest, halves toward plus infinity: ((p >> 15)
// + 1) >> 1, which is (p + 2^15) >> 16 in one shift.
constexpr q16 q16_mul(q16 a, q16 b)
{
    int64_t p = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    return q16_wrap((p + 0x8000) >> 16);
}

// a / b rounded to nearest, halves away from zero. A zero divisor has no
// quotient; it gives 0 rather than trapping, and callers that can meet one
// test for it first.
//
// The definition is the 64-bit integer division of a * 2^16 plus or minus
// half the divisor.
constexpr q16 q16_div_integer(q16 a, q16 b)
{
    if (b == 0)
        return 0;
    int64_t bb = b;
    int64_t h = (bb < 0 ? -bb : bb) / 2;
    int64_t n = static_cast<int64_t>(a) * 65536 + (a < 0 ? -h : h);
    return q16_wrap(n / bb);
}

// The same quotient through double division, for 32-bit ARM: it has no
// 64-bit divide instruction (the library call costs some hundred cycles) but
// has a double one. The dividend is below 2^48 and exact in double, and a
// correctly rounded quotient of two such integers lies less than 1/|b| from
// the true one, so it never reaches the next integer and truncates to the
// same one. Quotients beyond int32 (results that keep their low 32 bits)
// take the integer path.
constexpr q16 q16_div_double(q16 a, q16 b)
{
    if (b == 0)
        return 0;
    const uint32_t magnitude = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    const double h = static_cast<double>(magnitude / 2);
    const double n = static_cast<double>(a) * 65536.0 + (a < 0 ? -h : h);
    // A quotient at or beyond the int32 limits converts to a limit; those
    // (true limits included) take the integer path, which wraps.
    const int q = to_int_saturating(n / static_cast<double>(b));
    if (q != INT32_MIN && q != INT32_MAX)
        return q;
    return q16_div_integer(a, b);
}

// Where 64-bit division is one instruction (x86-64: some 14 cycles against
// the double form's 30) the integer form is the faster one.
constexpr q16 q16_div(q16 a, q16 b)
{
#if defined(__arm__)
    return q16_div_double(a, b);
#else
    return q16_div_integer(a, b);
#endif
}

// Half with halves away from zero (raw 3 gives 2), not a shift: the quotient
// q16_div gives for a divisor of 2, (x +- 1) / 2 truncated, without a
// division. In 32 bits, where x +- 1 would overflow at the ends: for x >= 0
// that is x / 2 rounded up, the shift plus the bit shifted out; for x < 0 it
// is -(|x| + 1) / 2 truncated, minus |x| / 2 rounded up, which is x / 2
// rounded down: the arithmetic shift alone.
constexpr q16 q16_halve(q16 x)
{
    return x < 0 ? x >> 1 : (x >> 1) + (x & 1);
}
// The product with 2, which is exact (the rounding adds less than one raw
// unit to an even number) and wraps as the sum does: the sum.
constexpr q16 q16_double(q16 x) { return q16_add(x, x); }

constexpr q16 q16_deg_to_rad(q16 deg) { return q16_mul(deg, q16_dtor); }
constexpr q16 q16_rad_to_deg(q16 rad) { return q16_mul(rad, q16_rtod); }
constexpr q16 q16_deg_to_half_rad(q16 deg) { return q16_mul(deg, q16_half_dtor); }

// The platform's fixed-point functions, always with 16 fraction bits.
inline q16 fx_sin(q16 rad) { return fx_sinx(rad, q16_frac_bits); }
inline q16 fx_cos(q16 rad) { return fx_cosx(rad, q16_frac_bits); }
inline q16 fx_sqrt(q16 v) { return fx_sqrtx(v, q16_frac_bits); }
inline q16 fx_acos(q16 v) { return fx_acosx(v, q16_frac_bits); }

}  // namespace vantro
