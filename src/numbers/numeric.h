// The one conversion from floating point to int.
//
// C++ leaves out-of-range conversions undefined and x86 and ARM hardware
// disagree (x86 gives INT_MIN, ARM saturates), so this does what the camera's
// ARM does on every target: beyond the range the nearest limit, NaN gives 0,
// otherwise truncation toward zero. On ARM's VFP that rule is the conversion
// instruction itself, so there it is that one instruction instead of three
// compares, each of which waits for the floating-point status.
#pragma once

#include <bit>
#include <climits>
#include <cstdint>
#include <type_traits>

namespace vantro {

namespace detail {

template <class T>
constexpr int saturate_to_int(T v)
{
    if (!(v == v))
        return 0;
    if (v >= T(2147483647.0))
        return INT_MAX;
    if (v <= T(-2147483648.0))
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace detail

#if defined(__arm__) && defined(__ARM_FP) && !defined(__SOFTFP__)
#define VANTRO_VFP_CONVERSION 1
#endif

constexpr int to_int_saturating(double v)
{
#ifdef VANTRO_VFP_CONVERSION
    if (!std::is_constant_evaluated()) {
        float bits;
        __asm__("vcvt.s32.f64 %0, %P1" : "=t"(bits) : "w"(v));
        return std::bit_cast<int>(bits);
    }
#endif
    return detail::saturate_to_int(v);
}

// The same rule for a float (every float is exact in double, so this is
// to_int_saturating of the widened value).
constexpr int to_int_saturating(float v)
{
#ifdef VANTRO_VFP_CONVERSION
    if (!std::is_constant_evaluated()) {
        float bits;
        __asm__("vcvt.s32.f32 %0, %1" : "=t"(bits) : "t"(v));
        return std::bit_cast<int>(bits);
    }
#endif
    return detail::saturate_to_int(v);
}

// a - b on 32 bits as the camera's integer unit computes it: two's
// complement, the low 32 bits of the true difference (motor steps, pixels).
constexpr int32_t wrapping_sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace vantro
