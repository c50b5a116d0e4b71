/*
 * Checks zoom magnification and the fields of view derived from it, in float and in q16. The float
 * results are pinned exactly and then act as the reference for the q16 forms over random inputs.
 * Separate tests cover what q16 cannot express, namely infinity and NaN, and the inputs whose sine
 * or cosine rounds to 0. The two calculations are inverses, which one test uses by feeding a
 * magnification back in to recover the angle.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <random>

#include "numbers/q16.h"
#include "vantro.h"

namespace vantro {
namespace {

// The magnification is tan(ref / 2) / tan(fov / 2): for 10 against 50 degrees, 0.4663 / 0.0875 =
// 5.33. A narrower view than the reference therefore gives more than 1, and a view of 0 gives
// infinity.
TEST(ZoomMagnification, FloatIsExact)
{
    struct Case {
        float fov, ref, magnification;
    } cases[] = {
        {10, 50, 5.3299212f}, {50, 10, 0.18762003f}, {50, 50, 1}, {20, 60, 3.274316f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vantro_get_zoom_magnification_f(c.fov, c.ref), c.magnification) << c.fov << " " << c.ref;
    EXPECT_EQ(vantro_get_zoom_magnification_f(0, 50), INFINITY);
}

TEST(ZoomMagnification, FixedEqualAnglesGiveExactlyOne)
{
    for (float fov : {0.01f, 0.5f, 10.0f, 60.0f, 120.0f, 179.0f, -30.0f})
        EXPECT_EQ(vantro_get_zoom_magnification(q16_from_float(fov), q16_from_float(fov)), q16_one) << fov;
    EXPECT_NEAR(q16_to_float(vantro_get_zoom_magnification(q16_from_float(10), q16_from_float(50))), 5.33, 0.005);
}

// q16 has no infinity: the float form's infinite quotient saturates with its
// sign, and its NaN (0 / 0) gives 0.
TEST(ZoomMagnification, FixedZeroDivisorsDoNotTrap)
{
    q16 ref = q16_from_float(50);
    EXPECT_EQ(vantro_get_zoom_magnification(0, ref), INT32_MAX);
    EXPECT_EQ(vantro_get_zoom_magnification(0, q16_neg(ref)), INT32_MIN);
    EXPECT_EQ(vantro_get_zoom_magnification(57, ref), INT32_MAX);  // half of it in radians rounds to 0
    EXPECT_EQ(vantro_get_zoom_magnification(0, 0), 0);

    // A reference of about 179.97 degrees: its half lands on the q16 radian
    // value whose cosine rounds to 0. The zero then takes the sign of the
    // product, as it does in IEEE arithmetic.
    q16 wide_ref = 11794636;
    // Guards the premise: if the cosine or the radian conversion changes so that this is no longer
    // 0, the two checks below would stop testing the zero divisor.
    ASSERT_EQ(fx_cos(q16_deg_to_half_rad(wide_ref)), 0);
    EXPECT_EQ(vantro_get_zoom_magnification(q16_from_float(10), wide_ref), INT32_MAX);
    EXPECT_EQ(vantro_get_zoom_magnification(q16_from_float(-10), wide_ref), INT32_MIN);
    // The true quotient is about -43,700, already beyond the q16 range, so saturating to INT32_MIN
    // fits it.
    EXPECT_LT(vantro_get_zoom_magnification_f(-10, 179.97f), -1000.0f);  // the float form agrees in sign
}

TEST(ZoomMagnification, FixedFollowsFloat)
{
    std::mt19937 gen(11);
    std::uniform_real_distribution<float> fov(10, 150);
    for (int i = 0; i < 5000; i++) {
        // The angles are rounded to q16 first and the float form gets them converted back, so both
        // forms work on the same input and input rounding does not count as error.
        q16 f = q16_from_float(fov(gen)), f0 = q16_from_float(fov(gen));
        float ref = vantro_get_zoom_magnification_f(q16_to_float(f), q16_to_float(f0));
        float got = q16_to_float(vantro_get_zoom_magnification(f, f0));
        ASSERT_NEAR(got / ref, 1.0f, 0.002f) << f << " " << f0;  // 0.2 %
    }
}

struct FovCase {
    float magnification, ref, aspect, hfov, vfov;
};

// The aspect is width over height and divides the tangent, not the angle. For magnification 2 and
// reference 50, tan(25) / 2 = 0.2332 gives 26.25 degrees across; 0.2332 / 1.7778 = 0.1312 gives
// 14.94 down. Magnification 0 opens both angles to 180, aspect 0 only the vertical one.
TEST(ZoomFov, FloatIsExact)
{
    const FovCase cases[] = {
        {2, 50, 16.0f / 9.0f, 26.248537f, 14.943286f},
        {1, 60, 16.0f / 9.0f, 60.000004f, 35.98340f},
        {1, 60, 1, 60.000004f, 60.000004f},
        {10, 60, 4.0f / 3.0f, 6.6086102f, 4.9588623f},
        {0.5f, 60, 16.0f / 9.0f, 98.21321f, 66.00899f},  // needs a correctly rounded tanf
        {0, 60, 16.0f / 9.0f, 180, 180},
        {1, 60, 0, 60.000004f, 180},
    };
    for (const FovCase &c : cases) {
        float h = -1, v = -1;
        float ret = vantro_get_zoom_fov(c.magnification, c.ref, c.aspect, &h, &v);
        EXPECT_EQ(h, c.hfov) << c.magnification << " " << c.ref << " " << c.aspect;
        EXPECT_EQ(v, c.vfov) << c.magnification << " " << c.ref << " " << c.aspect;
        EXPECT_EQ(ret, v);
    }
}

TEST(ZoomFov, InvertsTheMagnification)
{
    std::mt19937 gen(12);
    std::uniform_real_distribution<float> fov(1, 170);
    for (int i = 0; i < 5000; i++) {
        float f0 = fov(gen), f = fov(gen);
        float h, v;
        vantro_get_zoom_fov(vantro_get_zoom_magnification_f(f, f0), f0, 1.0f, &h, &v);
        // The allowed error scales with the angle: 0.002 degrees at 10, 0.034 at 170.
        ASSERT_NEAR(h, f, 2e-4f * f) << f << " " << f0;
        ASSERT_EQ(v, h);
    }
}

// The angle goes in through the slightly large q16 radian factor, and the way back to degrees does
// not cancel it, so 60 becomes about 60.0095.
TEST(ZoomFov, FixedAtMagnificationOneGrowsByTheRadianFactor)
{
    q16 h, v;
    vantro_get_zoom_fov_x(q16_one, q16_from_float(60), q16_one, &h, &v);
    EXPECT_NEAR(q16_to_float(h), 60.0 * 1.000158, 0.001);
    EXPECT_EQ(v, h);
}

// The float form's limits stand in where a q16 divisor is 0: an infinite
// quotient gives +-180 degrees exactly, 0 / 0 gives 0.
TEST(ZoomFov, FixedZeroDivisorsGiveTheFloatLimits)
{
    const q16 deg180 = q16_deg180, f60 = q16_from_float(60);
    q16 h60, ignored;
    // Magnification 1 does not return exactly 60 in q16, so the finite rows below compare with
    // this measured value instead of f60.
    vantro_get_zoom_fov_x(q16_one, f60, q16_one, &h60, &ignored);
    struct Case {
        q16 magnification, ref, aspect, hfov, vfov;
    } cases[] = {
        {0, f60, q16_from_float(16.0f / 9.0f), deg180, deg180},
        {0, f60, 0, deg180, deg180},
        {0, f60, -q16_one, deg180, -deg180},
        {-q16_one, f60, 0, -h60, -deg180},
        {q16_one, f60, 0, h60, deg180},
        {q16_one, f60, -q16_one, h60, -h60},
        {0, 0, q16_one, 0, 0},  // a zero tangent over a zero magnification: 0 / 0
        {q16_one, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        // The raw value -1 is not an expected result in any row, so an output left unwritten shows
        // up.
        q16 h = -1, v = -1;
        vantro_get_zoom_fov_x(c.magnification, c.ref, c.aspect, &h, &v);
        EXPECT_EQ(h, c.hfov) << c.magnification << " " << c.ref << " " << c.aspect;
        EXPECT_EQ(v, c.vfov) << c.magnification << " " << c.ref << " " << c.aspect;
    }
}

// A zero cosine of the half reference does not take the 180 degree limit that a zero magnification
// does: both angles come out as 0.
TEST(ZoomFov, FixedZeroCosineGivesZero)
{
    q16 ref = 11794636;  // half of it lands on the radian value whose cosine rounds to 0
    ASSERT_EQ(fx_cos(q16_deg_to_rad(q16_halve(ref))), 0);
    q16 h = -1, v = -1;
    vantro_get_zoom_fov_x(q16_one, ref, q16_one, &h, &v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
}

TEST(ZoomFov, FixedFollowsFloat)
{
    std::mt19937 gen(13);
    std::uniform_real_distribution<float> mag(0.5f, 30), fov(10, 150), aspect(0.5f, 3);
    for (int i = 0; i < 5000; i++) {
        q16 m = q16_from_float(mag(gen)), f0 = q16_from_float(fov(gen)), k = q16_from_float(aspect(gen));
        float h, v;
        q16 hx, vx;
        vantro_get_zoom_fov(q16_to_float(m), q16_to_float(f0), q16_to_float(k), &h, &v);
        vantro_get_zoom_fov_x(m, f0, k, &hx, &vx);
        // The bound is absolute, a tenth of a degree, unlike the relative one for magnifications.
        ASSERT_NEAR(q16_to_float(hx), h, 0.1) << m << " " << f0 << " " << k;
        ASSERT_NEAR(q16_to_float(vx), v, 0.1) << m << " " << f0 << " " << k;
    }
}

}  // namespace
}  // namespace vantro
