// The one conversion from floating point to int.
//
// C++ leaves out-of-range conversions undefined and x86 and ARM hardware
// disagree (x86 gives INT_MIN, ARM saturates), so this does what the camera's
// ARM does on every target: beyond the range the nearest limit, NaN gives 0,
// otherwise truncation toward zero.
#pragma once

#include <climits>
#include <cstdint>

namespace vantro {

constexpr int to_int_saturating(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return INT_MAX;
    if (v <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace vantro
