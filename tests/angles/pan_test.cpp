#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "angles/pan.h"
#include "numbers/q16.h"
#include "vantro.h"

namespace vantro {
namespace {

// The folds differ in where they start and in how often they apply; each
// row separates two of them.
TEST(PanWraps, WhereEachFoldStartsAndHowOftenItApplies)
{
    struct Case {
        float x, once, once_above, turn_once;
        q16 turns_q16;  // reduce_turns of x in q16
    } cases[] = {
        {180, 180, 180, 180, q16_deg180},
        {190, -170, -170, 190, q16_from_int(190)},
        {-190, 170, -190, -190, q16_from_int(-190)},
        {540, 180, 180, 180, q16_deg180},
        {600, 240, 240, 240, q16_from_int(240)},
        {360, 0, 0, 360, q16_deg360},
        {-360, 0, -360, -360, -q16_deg360},
        {800, 440, 440, 440, q16_from_int(80)},
        {-1000, -640, -1000, -640, q16_from_int(-280)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(angles::wrap_once(c.x), c.once) << c.x;
        EXPECT_EQ(angles::wrap_once(q16_from_float(c.x)), q16_from_float(c.once)) << c.x;
        EXPECT_EQ(angles::wrap_once_above(c.x), c.once_above) << c.x;
        EXPECT_EQ(angles::reduce_turn_once(c.x), c.turn_once) << c.x;
        EXPECT_EQ(angles::reduce_turns(q16_from_float(c.x)), c.turns_q16) << c.x;
    }
}

TEST(PanDelta, ShortWayRoundInBothForms)
{
    struct Case {
        float a, b, delta;
    } cases[] = {
        {10, 20, 10},  {20, 10, 10},     {170, -170, 20}, {-170, 170, 20}, {0, 180, 180},
        {0, 181, 179}, {359, 0, 1},      {-180, 180, 0},  {0.5f, -0.25f, 0.75f},
        // The fold is applied once only: pans more than a turn apart go negative.
        {0, 400, -40}, {0, 540, -180},   {0, 720, -360},  {720, 0, -360},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vantro_get_pan_delta(c.a, c.b), c.delta) << c.a << " " << c.b;
        EXPECT_EQ(vantro_get_pan_delta_x(q16_from_float(c.a), q16_from_float(c.b)), q16_from_float(c.delta))
            << c.a << " " << c.b;
    }
}

TEST(PanDelta, FoldSumsInTheWrittenOrder)
{
    // (lo + 180) + (180 - hi) differs from 360 - (hi - lo) in float here.
    float lo = -140.047577f, hi = 160.751724f;
    ASSERT_NE((lo + 180.0f) + (180.0f - hi), 360.0f - (hi - lo));
    EXPECT_EQ(vantro_get_pan_delta(lo, hi), (lo + 180.0f) + (180.0f - hi));
    EXPECT_EQ(vantro_get_pan_delta(hi, lo), (lo + 180.0f) + (180.0f - hi));
}

TEST(WrapPan, OneTurnAtMost)
{
    struct Case {
        float pan, wrapped;
    } cases[] = {
        {190, -170}, {-190, 170}, {180, 180}, {-180, -180}, {0, 0},
        {600, 240},  {-600, -240}, {540, 180}, {180.00002f, 180.00002f - 360.0f},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vantro_wrap_pan(c.pan), c.wrapped) << c.pan;
}

struct GreatCircleCase {
    float p1, t1, p2, t2, angle;
};

const GreatCircleCase great_circle_cases[] = {
    {0, 0, 90, 0, 90},     {0, 0, 0, 90, 90},       {0, 0, 180, 0, 180},
    {0, -90, 0, 90, 180},  {0, 10, 180, 10, 160},   {0, 0, 30, 40, 48.439236f},
    {170, 0, -170, 0, 20}, {0, 0, 400, 0, 40},  // a negative pan difference has the same cosine
};

TEST(GreatCircle, FloatIsExact)
{
    for (const GreatCircleCase &c : great_circle_cases)
        EXPECT_EQ(vantro_get_great_circle(c.p1, c.t1, c.p2, c.t2), c.angle)
            << c.p1 << " " << c.t1 << " " << c.p2 << " " << c.t2;
}

// The q16 radian factor is 0.016 % large and the arc cosine resolves about
// 0.0055 rad next to +-1: the fixed form stays within 0.03 degrees here.
TEST(GreatCircle, FixedIsCloseAndSlightlyLargeAtRightAngles)
{
    for (const GreatCircleCase &c : great_circle_cases) {
        q16 got = vantro_get_great_circle_x(q16_from_float(c.p1), q16_from_float(c.t1), q16_from_float(c.p2),
                                            q16_from_float(c.t2));
        EXPECT_NEAR(q16_to_float(got), c.angle, 0.03) << c.p1 << " " << c.t1 << " " << c.p2 << " " << c.t2;
    }
    EXPECT_EQ(vantro_get_great_circle_x(0, 0, q16_deg90, 0), 5899173);  // 90.0142
}

TEST(GreatCircle, DirectionWithItselfIsZeroNotNaN)
{
    // For this tilt sin^2 + cos^2 rounds to 1 + 2^-52 in double.
    float tilt = 0x1.6c03e8p+5f;  // 45.5019073
    EXPECT_EQ(vantro_get_great_circle(0, tilt, 0, tilt), 0.0f);
    EXPECT_EQ(vantro_get_great_circle(-33, -tilt, 327, -tilt), 0.0f);

    std::mt19937 gen(5);
    std::uniform_real_distribution<float> pan(-180, 180), tlt(-90, 90);
    for (int i = 0; i < 2000; i++) {
        float p = pan(gen), t = tlt(gen);
        float got = vantro_get_great_circle(p, t, p, t);
        ASSERT_TRUE(got >= 0.0f && got < 1e-5f) << p << " " << t << " gives " << got;
    }
}

TEST(GreatCircle, FixedDirectionWithItselfWithinQ16Resolution)
{
    // The rounded sin^2 + cos^2 lands up to two raw units either side of 1.0.
    // Here it is one unit above.
    q16 tilt = -5886921;
    EXPECT_EQ(vantro_get_great_circle_x(0, tilt, 0, tilt), 0);
    // One unit below: acos of 1 - 2^-16 is 0.32 degrees; two below, 0.45.
    EXPECT_NEAR(q16_to_float(vantro_get_great_circle_x(0, -5882623, 0, -5882623)), 0.32, 0.01);
    EXPECT_NEAR(q16_to_float(vantro_get_great_circle_x(0, -5623292, 0, -5623292)), 0.448, 0.001);

    std::mt19937 gen(6);
    std::uniform_int_distribution<q16> pan(-180 * 65536, 180 * 65536), tlt(-90 * 65536, 90 * 65536);
    for (int i = 0; i < 2000; i++) {
        q16 p = pan(gen), t = tlt(gen);
        q16 got = vantro_get_great_circle_x(p, t, p, t);
        ASSERT_TRUE(got >= 0 && got <= q16_from_float(0.448f)) << p << " " << t << " gives " << got;
    }
}

// Away from 0 and 180 degrees the two forms differ by the radian factor; next
// to them by the arc cosine's resolution in Q16, at most 0.45 degrees.
TEST(GreatCircle, FixedFollowsFloat)
{
    std::mt19937 gen(7);
    std::uniform_real_distribution<float> pan(-180, 180), tlt(-90, 90);
    for (int i = 0; i < 5000; i++) {
        q16 p1 = q16_from_float(pan(gen)), t1 = q16_from_float(tlt(gen));
        q16 p2 = q16_from_float(pan(gen)), t2 = q16_from_float(tlt(gen));
        float ref = vantro_get_great_circle(q16_to_float(p1), q16_to_float(t1), q16_to_float(p2), q16_to_float(t2));
        float got = q16_to_float(vantro_get_great_circle_x(p1, t1, p2, t2));
        ASSERT_NEAR(got, ref, 0.45) << p1 << " " << t1 << " " << p2 << " " << t2;
    }
}

}  // namespace
}  // namespace vantro
