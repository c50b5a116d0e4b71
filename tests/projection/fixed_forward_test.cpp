#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "fixed_test_support.h"
#include "projection/forward.h"
#include "projection/lens_models.h"

using namespace vantro::test;

namespace {

struct Pix {
    int x, y;
    bool operator==(const Pix &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Pix &p) { return os << '(' << p.x << ", " << p.y << ')'; }

struct Projected {
    Pix pixel;
    q16 angle;
};

Projected project(const FixedView &v, q16 pan, q16 tilt)
{
    Projected p{{INT_MIN, INT_MIN}, 0};
    p.angle = vantro_to_pixel_x2(v.ctx, &p.pixel.x, &p.pixel.y, pan, tilt);
    return p;
}

class ToPixelX : public ::testing::TestWithParam<bool> {};

// The edge cases of the fixed-point forward projection, on both number modes.
TEST_P(ToPixelX, EdgeCases)
{
    struct Case {
        const char *what;
        double cam_pan;
        int rot, width, height;
        double hfov;
        double pan, tilt;
        Pix pixel;
        double angle_lo, angle_hi;  // degrees
    } cases[] = {
        {"centre", 0, 0, 1920, 1080, 60, 0, 0, {960, 540}, 0, 0},
        {"right edge", 0, 0, 1920, 1080, 60, 30, 0, {1920, 540}, 30.004, 30.006},
        {"left edge", 0, 0, 1920, 1080, 60, -30, 0, {0, 540}, 30.004, 30.006},
        {"top edge", 0, 0, 1920, 1080, 60, 0, 20, {960, 0}, 20.003, 20.005},
        {"bottom edge", 0, 0, 1920, 1080, 60, 0, -20, {960, 1080}, 20.003, 20.005},
        {"inside", 0, 0, 1920, 1080, 60, 10, 5, {1253, 408}, 11.168, 11.171},
        {"pan limited to 89", 0, 0, 1920, 1080, 60, 100, 0, {19200, 540}, 88.99, 89.0},
        {"behind, limited to 89", 0, 0, 1920, 1080, 60, 170, 0, {19200, 540}, 88.99, 89.0},
        {"limited left, rotation truncates", 0, 0, 1920, 1080, 60, -100, 0, {-19199, 540}, 88.99, 89.0},
        {"just past the limit", 0, 0, 1920, 1080, 60, 89.25, 0, {19200, 540}, 5832653 / 65536.0, 5832653 / 65536.0},
        {"just past the limit, left", 0, 0, 1920, 1080, 60, -89.25, 0, {-19199, 540}, 5832653 / 65536.0,
         5832653 / 65536.0},
        {"just inside the limit", 0, 0, 1920, 1080, 60, 88.75, 0, {19200, 540}, 5815292 / 65536.0, 5815292 / 65536.0},
        {"tilt 30 is not limited", 0, 0, 1920, 1080, 60, 100, 30, {10376, -4387}, 98.65, 98.67},
        // Code 2 is equidistant only where the q16 angle rounds to within
        // 1e-5 rad of 90 degrees; the next angle q16 reaches (r one raw unit
        // below 1.0) is rectilinear, at the ten-size limit.
        {"90 off axis in q16: equidistant", 0, 0, 1920, 1080, 60, 89.9, 30, {3453, -674}, 5898256 / 65536.0,
         5898256 / 65536.0},
        {"next angle below: rectilinear", 0, 0, 1920, 1080, 60, 89.8, 30, {19200, -10799}, 5877515 / 65536.0,
         5877515 / 65536.0},
        {"rotation 90", 0, 90, 1920, 1080, 60, 0, 0, {540, 960}, 0, 0},
        {"rotation 90 inside", 0, 90, 1920, 1080, 60, 10, 5, {672, 1253}, 11.168, 11.171},
        {"rotation 180 inside", 0, 180, 1920, 1080, 60, 10, 5, {667, 672}, 11.168, 11.171},
        {"rotation 270 inside", 0, 270, 1920, 1080, 60, 10, 5, {408, 667}, 11.168, 11.171},
        {"rotation 360 inside", 0, 360, 1920, 1080, 60, 10, 5, {1253, 408}, 11.168, 11.171},
        {"unsupported rotation", 0, 45, 1920, 1080, 60, 10, 5, {960, 540}, 11.168, 11.171},
        {"zero fov", 0, 0, 1920, 1080, 0, 10, 5, {960, 540}, 0, 0},
        {"zero fov, odd size", 0, 0, 641, 481, 0, 10, 5, {320, 240}, 0, 0},
        {"zero fov is not rotated", 0, 90, 641, 481, 0, 10, 5, {320, 240}, 0, 0},
        {"pan folded across the seam", 170, 0, 1920, 1080, 60, -170, 0, {1565, 540}, 20.003, 20.005},
    };
    for (const Case &c : cases) {
        FixedView v(GetParam());
        vantro_set_pantilt_x(v.ctx, deg(c.cam_pan), 0);
        vantro_set_pic_rot(v.ctx, c.rot);
        vantro_set_pic_dim(v.ctx, c.width, c.height);
        vantro_set_horiz_fov_x(v.ctx, deg(c.hfov));
        Projected p = project(v, deg(c.pan), deg(c.tilt));
        EXPECT_EQ(p.pixel, c.pixel) << c.what;
        EXPECT_GE(value(p.angle), c.angle_lo) << c.what;
        EXPECT_LE(value(p.angle), c.angle_hi) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, ToPixelX, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "float_mode" : "q16_mode"; });

TEST(ToPixelX, SecondNameIsTheSameOperation)
{
    FixedView v;
    vantro_set_pantilt_x(v.ctx, deg(-20), deg(10));
    Pix a, b;
    q16 ra = vantro_to_pixel_x2(v.ctx, &a.x, &a.y, deg(-12.5), deg(3));
    q16 rb = vantro_to_pixel_x(v.ctx, &b.x, &b.y, deg(-12.5), deg(3));
    EXPECT_EQ(a, b);
    EXPECT_EQ(ra, rb);
}

// The horizon window is strictly inside +-30 degrees: raw 0x1DFFFF is limited,
// 30 degrees exactly is not (the direction then projects as the mirror image
// of one behind the camera, and its angle says so).
TEST(ToPixelX, HorizonWindowBounds)
{
    FixedView v;
    for (q16 tilt : {0x1DFFFF, -0x1DFFFF}) {
        Projected p = project(v, deg(100), tilt);
        EXPECT_EQ(p.pixel.x, 19200) << tilt;
        EXPECT_LT(value(p.angle), 90.0) << tilt;
    }
    for (q16 tilt : {0x1E0000, -0x1E0000}) {
        Projected p = project(v, deg(100), tilt);
        EXPECT_LT(p.pixel.x, 19200) << tilt;
        EXPECT_GT(value(p.angle), 90.0) << tilt;
    }
}

// The horizon limit is computed on raw values; its rule is stated on their
// floats: below -89 degrees or above 89 the limit, else the value converted
// back. Both agree at and beside each limit and at the ends of the range.
TEST(ToPixelX, HorizonLimitFollowsTheFloatRule)
{
    using vantro::projection::limit_near_horizon;
    const auto by_float = [](q16 dp) {
        const float f = vantro::q16_to_float(dp);
        return f < -89.0f ? -vantro::q16_deg89 : f > 89.0f ? vantro::q16_deg89 : vantro::q16_from_float(f);
    };
    for (q16 edge : {-vantro::q16_deg89, vantro::q16_deg89, 0})
        for (q16 dp = edge - 3; dp <= edge + 3; ++dp)
            EXPECT_EQ(limit_near_horizon(dp, 0), by_float(dp)) << dp;
    // The window's tilts, either side of each end; the most negative tilt
    // is far outside (its magnitude does not fit a signed int).
    for (q16 dp : {INT_MIN, INT_MIN + 1, -deg(100), deg(100), INT_MAX - 1, INT_MAX}) {
        for (q16 tilt : {0x1DFFFF, -0x1DFFFF, 0})
            EXPECT_EQ(limit_near_horizon(dp, tilt), by_float(dp)) << dp << " at tilt " << tilt;
        for (q16 tilt : {0x1E0000, -0x1E0000, INT_MIN, INT_MAX})
            EXPECT_EQ(limit_near_horizon(dp, tilt), dp) << dp << " at tilt " << tilt;  // outside: unlimited
    }
}

// The near-right-angle test of a q16 angle is on its raw value; its rule is
// stated on the float. Every raw value within 2^20 of the limit agrees, and
// the float is monotonic in the raw value, so none farther is near.
TEST(ToPixelX, NearRightAngleOnTheRawValueFollowsTheFloatRule)
{
    using vantro::projection::near_right_angle;
    const q16 centre = vantro::projection::near_right_angle_raw;
    for (q16 raw = centre - (1 << 20); raw <= centre + (1 << 20); ++raw)
        ASSERT_EQ(near_right_angle(raw), near_right_angle(vantro::q16_to_float(raw))) << raw;
    for (q16 raw : {INT_MIN, -centre, 0, INT_MAX})
        EXPECT_FALSE(near_right_angle(vantro::q16_to_float(raw))) << raw;
}

// Exact half turns fold to -180 when the target pan is the larger one and to
// +180 otherwise; the two sides differ by the sign of a tiny sine, one pixel.
TEST(ToPixelX, HalfTurnFoldsBySide)
{
    FixedView v;
    auto at = [&](double cam, double pan) {
        vantro_set_pantilt_x(v.ctx, deg(cam), 0);
        return project(v, deg(pan), deg(30)).pixel;
    };
    Pix minus = at(0, 180);   // d = -180
    Pix plus = at(0, -180);   // d = +180
    EXPECT_EQ(minus, (Pix{960, -316}));
    EXPECT_EQ(plus, (Pix{959, -316}));
    EXPECT_EQ(at(-90, 90), minus);
    EXPECT_EQ(at(90, -90), plus);
}

// 90 degrees off axis the rectilinear model (code 2) turns equidistant for the
// whole call, normalisers included; any other rectilinear code has no such
// exception and lands at the ten-width limit.
TEST(ToPixelX, RectilinearCode2AtNinetyDegrees)
{
    FixedView v;
    auto at = [&](int model) {
        vantro_set_projection_type(v.ctx, model);
        return project(v, deg(90), deg(30));
    };
    Projected eq = at(1);
    Projected code2 = at(2);
    EXPECT_EQ(code2.pixel, eq.pixel);
    EXPECT_EQ(code2.pixel, (Pix{3453, -674}));
    EXPECT_EQ(code2.angle, eq.angle);
    Projected code7 = at(7);
    EXPECT_EQ(code7.pixel, (Pix{19200, -10799}));
}

// A field of view whose half in radians rounds to 0 (raw 1 to 56, either sign)
// has no edge in q16 and gives the centre with angle 0; raw 57 is the
// narrowest real one. A rectilinear fov of about 359.94 degrees has a tangent
// that rounds to 0: no position, so the centre, but the true angle.
TEST(ToPixelX, FieldsOfViewTooNarrowForQ16)
{
    struct Case {
        q16 hfov, vfov;
        bool centre;
        q16 angle;  // when centre
    } cases[] = {
        {1, deg(40), true, 0}, {56, deg(40), true, 0}, {-56, deg(40), true, 0}, {deg(60), 56, true, 0},
        {23589180, deg(40), true, 732011},  // 359.94 degrees
        {23589121, deg(40), true, 732011},
        {57, deg(40), false, 0}, {deg(60), 57, false, 0},
    };
    for (const Case &c : cases) {
        FixedView v;
        vantro_set_horiz_fov_x(v.ctx, c.hfov);
        vantro_set_vert_fov_x(v.ctx, c.vfov);
        Projected p = project(v, deg(10), deg(5));
        if (c.centre) {
            EXPECT_EQ(p.pixel, (Pix{960, 540})) << c.hfov << ' ' << c.vfov;
            EXPECT_EQ(p.angle, c.angle) << c.hfov << ' ' << c.vfov;
        } else {
            EXPECT_NE(p.pixel, (Pix{960, 540})) << c.hfov << ' ' << c.vfov;
            EXPECT_GT(value(p.angle), 11.0) << c.hfov << ' ' << c.vfov;
        }
    }
    // One raw unit narrower the tangent is a raw unit: a position far out,
    // and the same angle.
    FixedView v;
    vantro_set_horiz_fov_x(v.ctx, 23589120);
    Projected p = project(v, deg(10), deg(5));
    EXPECT_EQ(p.pixel, (Pix{-19199, 408}));
    EXPECT_EQ(p.angle, 732011);
}

// A picture size of 0 or below is no reason to stop: the pixel scales by
// it, and the rotation's trip through float turns the infinities and NaNs of
// a zero size into ints by the saturating rule (NaN gives 0). The angle is
// the direction's own. Only a derived vertical fov of 0 (height 0) is a view
// without a field of view.
TEST(ToPixelX, ZeroAndNegativePictureSizesAreProjected)
{
    struct Case {
        int width, height;
        bool set_vfov;
        Pix pixel;
        q16 angle;
    } cases[] = {
        {0, 1080, true, {0, 408}, 732011},
        {1920, 0, true, {1253, 0}, 732011},
        {0, 0, true, {0, 0}, 732011},
        {-1920, 1080, true, {-1253, 408}, 732011},
        {1920, -1080, true, {1253, -408}, 732011},
        {0, 1080, false, {0, 540}, 732011},  // derived vertical fov 180 degrees
        {1920, 0, false, {960, 0}, 0},       // the derived vertical fov is 0
    };
    for (const Case &c : cases) {
        vantro_context *ctx = vantro::context::create(false, vantro::context::Calibration::skip);
        vantro_set_horiz_fov_x(ctx, deg(60));
        if (c.set_vfov)
            vantro_set_vert_fov_x(ctx, deg(40));
        vantro_set_pic_dim(ctx, c.width, c.height);
        vantro_set_projection_type(ctx, 2);
        Pix p{-1, -1};
        EXPECT_EQ(vantro_to_pixel_x2(ctx, &p.x, &p.y, deg(10), deg(5)), c.angle) << c.width << 'x' << c.height;
        EXPECT_EQ(p, c.pixel) << c.width << 'x' << c.height;
        vantro::context::destroy(ctx);
    }
}

// The degenerate views through every form of the forward projection.
TEST(ToPixelX, DegenerateViewsInEveryForm)
{
    struct Case {
        const char *what;
        q16 cam_pan, cam_tilt, hfov, vfov;
        int width, height, model;
        q16 pan, tilt;
        Pix pixel;
        q16 angle;
    } cases[] = {
        {"zero height, negative hfov, orthographic", 7041176, -5242880, -82060, 7215514, 1920, 0, 0, -93749, -9309128,
         {-19199, 0}, 3242884},
        {"tangent of half the hfov rounds to 0", 0, 0, 23589121, deg(40), 1920, 1080, 2, deg(10), deg(5), {960, 540},
         732011},
    };
    for (const Case &c : cases) {
        vantro_context *ctx = vantro::context::create(false, vantro::context::Calibration::skip);
        vantro_set_pantilt_x(ctx, c.cam_pan, c.cam_tilt);
        vantro_set_horiz_fov_x(ctx, c.hfov);
        vantro_set_vert_fov_x(ctx, c.vfov);
        vantro_set_pic_dim(ctx, c.width, c.height);
        vantro_set_projection_type(ctx, c.model);
        vantro_set_dewarp_status(ctx, 1);  // not read by the forward projection
        Pix a{-1, -1}, b{-1, -1}, batch{-1, -1};
        q16 batch_angle = -1;
        EXPECT_EQ(vantro_to_pixel_x2(ctx, &a.x, &a.y, c.pan, c.tilt), c.angle) << c.what;
        EXPECT_EQ(vantro_to_pixel_x(ctx, &b.x, &b.y, c.pan, c.tilt), c.angle) << c.what;
        vantro_to_pixel_x2_batch(ctx, &batch.x, &batch.y, &batch_angle, &c.pan, &c.tilt, 1);
        EXPECT_EQ(batch_angle, c.angle) << c.what;
        for (Pix p : {a, b, batch})
            EXPECT_EQ(p, c.pixel) << c.what;
        vantro::context::destroy(ctx);
    }
}

// Beyond 3276 pixels ten picture widths no longer fit in q16: the position
// keeps its low 32 bits, a defined (if useless) pixel on the far side.
TEST(ToPixelX, WidePictureAtTheLimitWraps)
{
    FixedView v;
    vantro_set_pic_dim(v.ctx, 4000, 1080);
    EXPECT_EQ(project(v, deg(100), 0).pixel, (Pix{-25535, 540}));
    EXPECT_EQ(project(v, deg(-100), 0).pixel, (Pix{25536, 540}));
    vantro_set_pic_dim(v.ctx, 3276, 1080);
    EXPECT_EQ(project(v, deg(100), 0).pixel, (Pix{32760, 540}));
}

TEST(ToPixelX, CameraLookingStraightDown)
{
    FixedView v;
    vantro_set_pantilt_x(v.ctx, 0, deg(-90));
    Pix above = project(v, 0, deg(-80)).pixel;
    Pix right = project(v, deg(90), deg(-80)).pixel;
    Pix below = project(v, deg(180), deg(-80)).pixel;
    EXPECT_EQ(above.x, 960);
    EXPECT_LT(above.y, 540);
    EXPECT_GT(right.x, 960);
    EXPECT_NEAR(right.y, 540, 1);  // rounded down from just above the centre line
    EXPECT_EQ(below.x, 960);
    EXPECT_GT(below.y, 540);
}

}  // namespace
