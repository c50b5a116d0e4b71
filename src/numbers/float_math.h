// Single-precision math functions, correctly rounded on every target.
//
// The C library's float functions are not correctly rounded everywhere (the
// tanf here is one ulp high at tan(pi/6 as float)), and bit-exact results
// depend on them. Each one is the double function of the widened argument,
// narrowed once. The double functions are also the ones the float paths call
// directly where a step is written in double precision.
#pragma once

#include <cmath>

namespace vantro::fm {

inline float sinf(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
inline float cosf(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
inline float tanf(float x) { return static_cast<float>(std::tan(static_cast<double>(x))); }
inline float asinf(float x) { return static_cast<float>(std::asin(static_cast<double>(x))); }
inline float acosf(float x) { return static_cast<float>(std::acos(static_cast<double>(x))); }
inline float atanf(float x) { return static_cast<float>(std::atan(static_cast<double>(x))); }
inline float sqrtf(float x) { return std::sqrt(x); }  // IEEE sqrt is correctly rounded already
inline void sincosf(float x, float *s, float *c)
{
    double d = static_cast<double>(x);
    *s = static_cast<float>(std::sin(d));
    *c = static_cast<float>(std::cos(d));
}
// Halves away from zero, exact in float.
inline float roundf(float x) { return std::round(x); }

// sincos in double, as one call.
inline void sincos(double x, double *s, double *c)
{
    *s = std::sin(x);
    *c = std::cos(x);
}

// Limits a sine or cosine that rounding carried just past +-1, so that a
// valid input never reaches asin/acos/sqrt outside their domain. NaN passes.
template <class T>
constexpr T clamp_unit(T v)
{
    return v > T(1) ? T(1) : (v < T(-1) ? T(-1) : v);
}

// v, computed where this stands: a value that a later math call needs but the
// one before it does not is then worked out while that call runs, instead of
// after it on the chain of calls (the compiler would sink it to its use).
// Nothing is changed: an empty instruction that keeps v in its register.
inline float computed_here(float v)
{
#if defined(__x86_64__)
    __asm__("" : "+x"(v));
#elif defined(__arm__) && defined(__ARM_PCS_VFP)
    __asm__("" : "+t"(v));
#elif defined(__aarch64__)
    __asm__("" : "+w"(v));
#endif
    return v;
}

}  // namespace vantro::fm
