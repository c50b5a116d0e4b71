/*
 * Checks integer conversions, wrapping subtraction and small float helpers at the values where
 * rounding, range or NaN decides the result. Tables pair an input with its exact expected output,
 * with many inputs on or right beside the int limits. The conversions also read their input
 * through a volatile variable, because the compiler may fold a constant call and leave the
 * run-time path untested.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "numbers/float_math.h"
#include "numbers/numeric.h"

namespace vantro {
namespace {

TEST(Numeric, ToIntSaturatesAndMapsNanToZero)
{
    struct Case {
        double v;
        int want;
    } cases[] = {
        {0.0, 0},
        {1.9, 1},
        {-1.9, -1},
        {2147483646.5, 2147483646},
        {2147483647.0, INT_MAX},
        {1e300, INT_MAX},
        {std::numeric_limits<double>::infinity(), INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-1e300, INT_MIN},
        {-std::numeric_limits<double>::infinity(), INT_MIN},
        {std::nan(""), 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(to_int_saturating(c.v), c.want) << c.v;
        volatile double at_run_time = c.v;  // the instruction, where the target has one
        EXPECT_EQ(to_int_saturating(at_run_time), c.want) << c.v;
    }
}

TEST(Numeric, FloatToIntFollowsTheSameRule)
{
    struct Case {
        float v;
        int want;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {0.99999994f, 0},
        {-1.9f, -1},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {2147483648.0f, INT_MAX},
        {-2147483648.0f, INT_MIN},
        {-2147483904.0f, INT_MIN},
        {std::numeric_limits<float>::infinity(), INT_MAX},
        {-std::numeric_limits<float>::infinity(), INT_MIN},
        {std::nanf(""), 0},
        {-std::nanf(""), 0},
    };
    for (const Case &c : cases) {
        volatile float at_run_time = c.v;
        EXPECT_EQ(to_int_saturating(at_run_time), c.want) << c.v;
        // A float widens to double without loss, so both argument types must give the same int.
        EXPECT_EQ(to_int_saturating(static_cast<double>(c.v)), c.want) << c.v;
    }
    // The float form must also work in constant expressions, with the same saturation and
    // truncation.
    static_assert(to_int_saturating(1e10f) == INT_MAX && to_int_saturating(-2.5f) == -2);
}

TEST(FloatMath, TangentIsCorrectlyRounded)
{
    // tan(pi/6 as float): the double tangent narrowed once. Some C libraries'
    // tanf return the next float up here.
    float a = 30.0f * 0.017453292f;
    EXPECT_EQ(fm::tanf(a), static_cast<float>(std::tan(static_cast<double>(a))));
    EXPECT_EQ(fm::tanf(a), 0.57735026f);
}

TEST(FloatMath, ClampUnit)
{
    EXPECT_EQ(fm::clamp_unit(1.0000001f), 1.0f);
    // Without the f suffix the argument is a double, so this line covers the double form.
    EXPECT_EQ(fm::clamp_unit(-1.0000001), -1.0);
    EXPECT_EQ(fm::clamp_unit(0.5f), 0.5f);
    // NaN passes through unclamped. It does not equal itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(fm::clamp_unit(std::nanf(""))));
}

TEST(Numeric, WrappingSubtractionKeepsTheLow32Bits)
{
    struct Case {
        int32_t a, b, want;
    } cases[] = {
        {5, 3, 2}, {3, 5, -2}, {INT_MIN, 1, INT_MAX}, {INT_MAX, -1, INT_MIN}, {0, INT_MIN, INT_MIN}, {-1, INT_MAX, INT_MIN},
    };
    // 0 - INT_MIN is 2^31 and wraps to INT_MIN, while -1 - INT_MAX is exactly -2^31 and just fits.
    for (const Case &c : cases)
        EXPECT_EQ(wrapping_sub(c.a, c.b), c.want) << c.a << " - " << c.b;
}

}  // namespace
}  // namespace vantro
