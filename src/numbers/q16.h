// Q16.16 fixed-point numbers: the rules every fixed-point result is built on.
//
// Nothing saturates: a result that does not fit keeps its low 32 bits, so the
// arithmetic goes through unsigned or 64-bit types and never overflows a
// signed type.
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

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
// single precision, then truncation toward zero: the steps as defined.
constexpr q16 q16_from_float_steps(float x)
{
    float t = x * 65536.0f;
    t = x > 0.0f ? t + 0.5f : t - 0.5f;
    return to_int_saturating(t);
}

// The same result as x +- 2^-17 (the sign of x, so never a compare) in
// single precision, then converted to fixed point with 16 fraction bits,
// which truncates the exact value times 2^16, saturates and gives 0 for NaN:
// on ARM that conversion is one VFP instruction.
//
// Why the bits agree: scaling by 2^16 is exact wherever x * 65536 is finite,
// and |x| + 2^-17 is at least 2^-17, a normal float, so the rounded sum
// scaled by 2^16 is the rounded sum of the scaled values, t +- 0.5, the ties
// to even above 2^23 included. Where x * 65536 overflows both saturate; both
// zeros give 0 (+-0.5 truncated), and NaN gives 0. All 2^32 floats agree
// (tests/numbers).
inline q16 q16_from_float_fixed(float x)
{
    const uint32_t sign = std::bit_cast<uint32_t>(x) & 0x80000000u;
    float s = x + std::bit_cast<float>(sign | 0x37000000u);  // 0x37000000: 2^-17
#ifdef VANTRO_VFP_CONVERSION
    __asm__("vcvt.s32.f32 %0, %0, #16" : "+t"(s));
    return std::bit_cast<int>(s);
#else
    // The conversion's rule: the product is exact in double.
    return to_int_saturating(static_cast<double>(s) * 65536.0);
#endif
}

constexpr q16 q16_from_float(float x)
{
#ifdef VANTRO_VFP_CONVERSION
    if (!std::is_constant_evaluated())
        return q16_from_float_fixed(x);
#endif
    return q16_from_float_steps(x);
}

// The raw integer as float, scaled by the platform's factor for 16 fraction
// bits (2^-16): the steps as defined.
inline float q16_to_float_steps(q16 q) { return static_cast<float>(q) * fx_xtof_tab[q16_frac_bits]; }

// The same result as the product with the constant 2^-16 the factor is: on
// ARM one conversion from fixed point with 16 fraction bits (VFP's
// instruction, no load of the factor and no product). It is written as that
// instruction: the compiler makes the same one of the product, but the
// forward conversion then comes out 7 instructions longer.
//
// Why the bits agree: scaling by a power of two commutes with rounding to
// float wherever the result stays normal; every nonzero raw value is at
// least 1 in magnitude, so raw * 2^-16 is at least 2^-16, and 0 gives +0
// both ways. All 2^32 raw values agree (tests/numbers).
inline float q16_to_float_fixed(q16 q)
{
#ifdef VANTRO_VFP_CONVERSION
    float f;
    __asm__("vmov %0, %1\n\tvcvt.f32.s32 %0, %0, #16" : "=t"(f) : "r"(q));
    return f;
#else
    return static_cast<float>(q) * 0x1p-16f;
#endif
}

inline float q16_to_float(q16 q)
{
#ifdef VANTRO_VFP_CONVERSION
    return q16_to_float_fixed(q);
#else
    return q16_to_float_steps(q);
#endif
}

// n << 16 on 32 bits.
constexpr q16 q16_from_int(int32_t n) { return static_cast<q16>(static_cast<uint32_t>(n) << 16); }

// Arithmetic shift right: rounds toward minus infinity.
constexpr int32_t q16_to_int(q16 q) { return q >> 16; }

// Exact product rounded to nearest, halves toward plus infinity: ((p >> 15)
// + 1) >> 1, which is (p + 2^15) >> 16 in one shift.
constexpr q16 q16_mul(q16 a, q16 b)
{
#if defined(__arm__)
    // The multiply-accumulate onto 2^15 itself: written out, the compiler
    // loses that an operand that is a quotient or a choice of two fits in 32
    // bits and multiplies in 64 by 64 bits.
    if (!std::is_constant_evaluated()) {
        uint32_t lo = 0x8000;
        uint32_t hi = 0;
        __asm__("smlal %0, %1, %2, %3" : "+r"(lo), "+r"(hi) : "r"(a), "r"(b));
        return static_cast<q16>((lo >> 16) | (hi << 16));
    }
#endif
    int64_t p = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    return q16_wrap((p + 0x8000) >> 16);
}

// q16_mul by a constant c below 2^15 in magnitude: the product is below
// 2^46, so the result fits without a wrap, and (x * c + 2^15) >> 16 is the
// high word of x * (c * 2^16) + 2^31, which ARM's rounding high multiply
// gives in one instruction.
template <q16 c>
constexpr q16 q16_mul_by(q16 x)
{
    static_assert(c > -0x8000 && c < 0x8000);
#if defined(__arm__)
    if (!std::is_constant_evaluated()) {
        q16 r;
        __asm__("smmulr %0, %1, %2" : "=r"(r) : "r"(x), "r"(c * 0x10000));
        return r;
    }
#endif
    return q16_mul(x, c);
}

// q16_mul of two values below 2^23 (128.0) in magnitude, as the platform's
// sines and cosines (within 1.0) and their products and sums of two: then
// a * 2^8 and b * 2^8 fit in 32 bits, the product is below 2^46 and needs no
// wrap, and (a * b + 2^15) >> 16 is the high word of (a * 2^8) * (b * 2^8) +
// 2^31, ARM's rounding high multiply. The scaling shifts unsigned bits, so
// that a value beyond the bound gives a wrong product, never undefined
// behaviour.
constexpr q16 q16_mul_narrow(q16 a, q16 b)
{
#if defined(__arm__)
    if (!std::is_constant_evaluated()) {
        q16 r;
        __asm__("smmulr %0, %1, %2" : "=r"(r) : "r"(static_cast<uint32_t>(a) << 8), "r"(static_cast<uint32_t>(b) << 8));
        return r;
    }
#endif
    return q16_mul(a, b);
}

// q16_mul(v, q16_from_int(n)): that factor is n's low 16 bits, sign-extended,
// times 2^16, so the product is exact and the rounding adds nothing; its low
// 32 bits are the 32-bit product.
constexpr q16 q16_mul_int(q16 v, int n)
{
    return static_cast<q16>(static_cast<uint32_t>(static_cast<int16_t>(n)) * static_cast<uint32_t>(v));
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
//
// Both sides are taken times 2^-16, which changes neither the quotient nor
// its rounding (a + h * 2^-16 needs 47 bits, exact as the scaled divisor):
// on ARM the scaled values are conversions from fixed point, one
// instruction each, and the half divisor takes the dividend's sign in
// integer arithmetic.
inline double q16_to_double(q16 v)
{
#ifdef VANTRO_VFP_CONVERSION
    double d;
    __asm__("vmov %P0, %1, %1\n\tvcvt.f64.s32 %P0, %P0, #16" : "=w"(d) : "r"(v));
    return d;
#else
    return static_cast<double>(v) * 0x1p-16;
#endif
}

inline q16 q16_div_double(q16 a, q16 b)
{
    if (b == 0)
        return 0;
    const uint32_t magnitude = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    const uint32_t sign = static_cast<uint32_t>(a >> 31);  // all ones for a < 0
    const q16 h = static_cast<q16>(((magnitude / 2) ^ sign) - sign);
    const double n = static_cast<double>(a) + q16_to_double(h);
    // A quotient at or beyond the int32 limits converts to a limit; those
    // (true limits included) take the integer path, which wraps.
    const int q = to_int_saturating(n / q16_to_double(b));
    // q ^ (q >> 31) is INT32_MAX for both limits only: one test, on the
    // overflow flag of the sum with 1.
    int beyond;
    if (!__builtin_add_overflow(q ^ (q >> 31), 1, &beyond))
        return q;
    return q16_div_integer(a, b);
}

// Where 64-bit division is one instruction (x86-64: some 14 cycles against
// the double form's 30) the integer form is the faster one.
inline q16 q16_div(q16 a, q16 b)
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
// rounded down: the arithmetic shift alone. On ARM the bit shifted out is
// added with the sign bit cleared from it (bit 0 of x, less x's bit 31 taken
// down to bit 0), two instructions with no compare and no conditional
// instructions; written in C the compiler turns it back into a choice.
// x86-64's compiler does better with the choice.
constexpr q16 q16_halve(q16 x)
{
#if defined(__arm__)
    if (!std::is_constant_evaluated()) {
        uint32_t kept;
        __asm__("and %0, %1, #1\n\tbic %0, %0, %1, lsr #31" : "=&r"(kept) : "r"(x));
        return (x >> 1) + static_cast<q16>(kept);
    }
    const uint32_t kept = static_cast<uint32_t>(x) & ~static_cast<uint32_t>(x >> 31);
    return (x >> 1) + static_cast<q16>(kept & 1u);
#else
    return x < 0 ? x >> 1 : (x >> 1) + (x & 1);
#endif
}
// The product with 2, which is exact (the rounding adds less than one raw
// unit to an even number) and wraps as the sum does: the sum.
constexpr q16 q16_double(q16 x) { return q16_add(x, x); }

constexpr q16 q16_deg_to_rad(q16 deg) { return q16_mul_by<q16_dtor>(deg); }
constexpr q16 q16_rad_to_deg(q16 rad) { return q16_mul(rad, q16_rtod); }
// q16_rad_to_deg of an angle below 2^24 (256 rad) in magnitude: rad * 2^7
// and the factor times 2^9 (below 2^31) fit in 32 bits, and the high word of
// their product plus 2^31 is (rad * factor + 2^15) >> 16, which needs no wrap
// (below 2^46).
constexpr q16 q16_rad_to_deg_narrow(q16 rad)
{
    static_assert(q16_rtod < (1 << 22));
#if defined(__arm__)
    if (!std::is_constant_evaluated()) {
        q16 r;
        __asm__("smmulr %0, %1, %2" : "=r"(r) : "r"(static_cast<uint32_t>(rad) << 7), "r"(q16_rtod * 512));
        return r;
    }
#endif
    return q16_rad_to_deg(rad);
}
constexpr q16 q16_deg_to_half_rad(q16 deg) { return q16_mul_by<q16_half_dtor>(deg); }

// The platform's fixed-point functions, always with 16 fraction bits.
inline q16 fx_sin(q16 rad) { return fx_sinx(rad, q16_frac_bits); }
inline q16 fx_cos(q16 rad) { return fx_cosx(rad, q16_frac_bits); }
inline q16 fx_sqrt(q16 v) { return fx_sqrtx(v, q16_frac_bits); }
inline q16 fx_acos(q16 v) { return fx_acosx(v, q16_frac_bits); }

}  // namespace vantro
