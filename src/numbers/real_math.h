// The math calls of the conversion steps, as one type the projection kernels
// take as a template parameter. The library runs the kernels on RealMath; the
// benchmark runs the same kernels on a type that also notes each call, so
// that its floors make exactly the kernels' calls.
#pragma once

#include <cmath>

#include "numbers/float_math.h"
#include "numbers/q16.h"

namespace vantro {

struct RealMath {
    [[gnu::always_inline]] static float sinf(float x) { return fm::sinf(x); }
    [[gnu::always_inline]] static float cosf(float x) { return fm::cosf(x); }
    [[gnu::always_inline]] static float tanf(float x) { return fm::tanf(x); }
    [[gnu::always_inline]] static float asinf(float x) { return fm::asinf(x); }
    [[gnu::always_inline]] static float atanf(float x) { return fm::atanf(x); }
    [[gnu::always_inline]] static float sqrtf(float x) { return fm::sqrtf(x); }
    [[gnu::always_inline]] static void sincos(double x, double *s, double *c) { fm::sincos(x, s, c); }
    [[gnu::always_inline]] static double sqrt(double x) { return std::sqrt(x); }
    [[gnu::always_inline]] static double asin(double x) { return std::asin(x); }
    [[gnu::always_inline]] static double atan(double x) { return std::atan(x); }
    [[gnu::always_inline]] static q16 fx_sin(q16 rad) { return vantro::fx_sin(rad); }
    [[gnu::always_inline]] static q16 fx_cos(q16 rad) { return vantro::fx_cos(rad); }
    [[gnu::always_inline]] static q16 fx_sqrt(q16 v) { return vantro::fx_sqrt(v); }
};

}  // namespace vantro
