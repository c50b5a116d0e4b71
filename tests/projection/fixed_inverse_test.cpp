#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "fixed_test_support.h"
#include "projection/inverse.h"

using namespace vantro::test;

namespace {

struct Dir {
    q16 pan, tilt;
};

Dir at(const FixedView &v, int x, int y)
{
    Dir d{INT_MIN, INT_MIN};
    vantro_to_ptz_x(v.ctx, &d.pan, &d.tilt, x, y);
    return d;
}

Dir rel(const FixedView &v, int x, int y)
{
    Dir d{INT_MIN, INT_MIN};
    vantro_to_ptz_x_rel(v.ctx, &d.pan, &d.tilt, x, y);
    return d;
}

class ToPtzX : public ::testing::TestWithParam<bool> {};

// The edge cases of the fixed-point inverse projection, on both number modes.
TEST_P(ToPtzX, EdgeCases)
{
    struct Case {
        const char *what;
        double cam_pan, cam_tilt;
        int rot;
        double hfov;
        int x, y;
        double pan, tilt;  // expected, degrees
        double tol;        // 0: bit exact
    } cases[] = {
        {"centre", 0, 0, 0, 60, 960, 540, 0, 0, 0},
        {"right edge, a little over 30", 0, 0, 0, 60, 1920, 540, 1966410 / 65536.0, 0, 0},
        {"beyond the right edge is on it", 0, 0, 0, 60, 2500, 540, 1966410 / 65536.0, 0, 0},
        {"left of the picture is taken as is", 0, 0, 0, 60, -500, 540, -41.3, 0, 0.05},
        {"inside", 0, 0, 0, 60, 1253, 408, 10, 5, 0.01},
        {"corner", 0, 0, 0, 60, 1920, 1080, 30.005, -17.498, 0.001},
        {"over the zenith keeps the pan", 0, 80, 0, 60, 960, 20, 0, 99.33, 0.01},
        {"tilted over up", 0, 100, 0, 60, 960, 540, 0, 100, 0.02},
        {"tilted over down", 0, -100, 0, 60, 960, 540, 0, -100, 0.02},
        {"tilted over far", 0, 170, 0, 60, 960, 540, 0, 170, 0.01},
        {"tilted over, picture upside down", 0, 170, 0, 60, 960, 669, 0, 165, 0.01},
        {"tilted over, right of centre", 0, 170, 0, 60, 1440, 540, -16.34, 170.39, 0.01},
        {"zero fov gives the camera", 10, 20, 0, 0, 100, 100, 10, 20, 0},
        {"unsupported rotation gives the centre", 0, 0, 45, 60, 100, 100, 0, 0, 0},
        {"rotation 90 centre", 0, 0, 90, 60, 540, 960, 0, 0, 0},
        {"rotation 90 undone on the pixel", 0, 0, 90, 60, 672, 1253, 10, 5, 0.03},
        {"rotation 270 undone on the pixel", 0, 0, 270, 60, 408, 667, 10, 5, 0.03},
        {"pan wrapped once", 170, 0, 0, 60, 1440, 540, -173.9, 0, 0.01},
    };
    for (const Case &c : cases) {
        FixedView v(GetParam());
        vantro_set_pantilt_x(v.ctx, deg(c.cam_pan), deg(c.cam_tilt));
        vantro_set_pic_rot(v.ctx, c.rot);
        vantro_set_horiz_fov_x(v.ctx, deg(c.hfov));
        Dir d = at(v, c.x, c.y);
        if (c.tol == 0) {
            EXPECT_EQ(d.pan, deg(c.pan)) << c.what;
            EXPECT_EQ(d.tilt, deg(c.tilt)) << c.what;
        } else {
            EXPECT_NEAR(value(d.pan), c.pan, c.tol) << c.what;
            EXPECT_NEAR(value(d.tilt), c.tilt, c.tol) << c.what;
        }
    }
}

// The relative form, with and without dewarp mode, on both number modes.
TEST_P(ToPtzX, RelativeCases)
{
    struct Case {
        const char *what;
        bool dewarp;
        double cam_pan, cam_tilt, hfov, vfov;
        int x, y;
        double dpan, dtilt;  // expected, degrees
        double tol;          // 0: bit exact
    } cases[] = {
        {"centre", false, 0, 0, 60, 40, 960, 540, 0, 0, 0},
        {"across the seam stays near -360", false, 170, 0, 60, 40, 1440, 540, -343.89, 0, 0.01},
        {"one turn off", false, 300, 0, 60, 40, 872, 540, -3.03, 0, 0.01},
        {"zero fov", false, 10, 20, 0, 40, 100, 100, 0, 0, 0},
        {"dewarp left edge", true, 0, 0, 360, 90, 0, 540, -180, 0, 0},
        {"dewarp right edge", true, 0, 0, 360, 90, 1920, 540, 180, 0, 0},
        {"dewarp beyond the right edge", true, 0, 0, 360, 90, 2500, 540, 180, 0, 0},
        {"dewarp left of the picture wraps once", true, 0, 0, 360, 90, -100, 540, 161.4385986328125, 0, 0},
        {"dewarp top", true, 0, 0, 360, 90, 960, 0, 0, 45, 0},
        {"dewarp bottom", true, 0, 0, 360, 90, 960, 1080, 0, -45, 0},
        {"dewarp row below is row 1", true, 0, 0, 360, 90, 960, 1081, 0, 44.916229248046875, 0},
        {"dewarp two heights down is row 0", true, 0, 0, 360, 90, 960, 2160, 0, 45, 0},
        {"dewarp pan is absolute, tilt relative", true, 30, 10, 360, 90, 960, 540, -30, 0, 0},
        {"dewarp ignores the fov test", true, 30, 10, 0, 0, 960, 540, -30, 0, 0},
        {"reduced by whole turns", true, -1000, 0, 360, 90, 960, 540, 280, 0, 0},
        {"-720 is left at 360", true, -720, 0, 360, 90, 960, 540, 360, 0, 0},
        {"720 is left at -360", true, 720, 0, 360, 90, 960, 540, -360, 0, 0},
    };
    for (const Case &c : cases) {
        FixedView v(GetParam());
        vantro_set_dewarp_status(v.ctx, c.dewarp);
        vantro_set_pantilt_x(v.ctx, deg(c.cam_pan), deg(c.cam_tilt));
        vantro_set_horiz_fov_x(v.ctx, deg(c.hfov));
        vantro_set_vert_fov_x(v.ctx, deg(c.vfov));
        Dir d = rel(v, c.x, c.y);
        if (c.tol == 0) {
            EXPECT_EQ(d.pan, deg(c.dpan)) << c.what;
            EXPECT_EQ(d.tilt, deg(c.dtilt)) << c.what;
        } else {
            EXPECT_NEAR(value(d.pan), c.dpan, c.tol) << c.what;
            EXPECT_NEAR(value(d.tilt), c.dtilt, c.tol) << c.what;
        }
    }
}

// Cameras tilted over and directions past the zenith or nadir, bit for bit.
// A tilt beyond 90 is folded back by 180; a camera tilted over by 170 sees
// its top row past the vertical at 190, and one at -170 its bottom row at
// -190, the two turns the correction adds or takes away. The quadrant rule
// follows the sign of the q16 forward component, which beside the axis
// (B near 0) can fall the other way than in float.
TEST_P(ToPtzX, TiltedOverAndPastThePole)
{
    struct Case {
        const char *what;
        double cam_pan, cam_tilt;
        int model;
        int x, y;
        Dir want;
    } cases[] = {
        {"past the zenith", 0, 80, 2, 960, 142, {0, 6227635}},
        {"past the zenith, corner", 0, 80, 2, 1920, 0, {-4733464, 7867966}},
        {"tilted over far", 0, 170, 2, 960, 540, {0, 11140958}},
        {"tilted over, upside down", 0, 170, 2, 960, 669, {0, 10814032}},
        {"tilted over, top row past the vertical", 0, 170, 2, 960, 0, {0, 12451944}},  // 190: +360
        {"tilted over down, bottom row past the vertical", 0, -170, 2, 960, 1080, {0, -12451944}},  // -190: -360
        {"tilted over down, bottom corner", 0, -170, 2, 0, 1080, {1890997, -12371976}},
        {"tilted over up", 0, 100, 2, 960, 540, {0, 6552729}},
        {"tilted over down", 0, -100, 2, 960, 540, {0, -6552729}},
        {"tilted over 120, model 0", 100, 120, 0, 1248, 864, {4840779, 7202865}},
        {"tilted over 120, model 1", 100, 120, 1, 1248, 864, {4776930, 7204715}},
        {"tilted over 120, model 2", 100, 120, 2, 1248, 864, {4643501, 7211420}},
        {"tilted over -150, model 0", -30, -150, 0, 288, 270, {-250335, -9339298}},
        {"tilted over -150, model 1", -30, -150, 1, 288, 270, {-219892, -9349686}},
        {"tilted over -150, model 2", -30, -150, 2, 288, 270, {-160816, -9374198}},
        {"straight up", 0, 90, 2, 1440, 405, {-4749040, 7002193}},
        {"straight down", 0, -90, 2, 1440, 405, {4754697, -4794683}},
        {"tilted over 100, beside", 0, 100, 2, 1440, 802, {5891327, 4858169}},
        {"below the zenith, beside", 0, 80, 2, 1440, 278, {-5891327, 6938311}},
        {"tilted over up, rows towards the zenith", 0, 100, 1, 960, 810, {0, 5898240}},
        {"tilted over down, rows towards the nadir", 0, -100, 1, 960, 270, {0, -5898240}},
        {"past the nadir", 0, -80, 2, 960, 938, {0, -6227635}},
    };
    for (const Case &c : cases) {
        FixedView v(GetParam());
        vantro_set_pantilt_x(v.ctx, deg(c.cam_pan), deg(c.cam_tilt));
        vantro_set_projection_type(v.ctx, c.model);
        Dir d = at(v, c.x, c.y);
        EXPECT_EQ(d.pan, c.want.pan) << c.what;
        EXPECT_EQ(d.tilt, c.want.tilt) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, ToPtzX, ::testing::Values(false, true),
                         [](const auto &info) { return info.param ? "float_mode" : "q16_mode"; });

// Without dewarp mode the relative form is the absolute one minus the camera.
TEST(ToPtzX, RelativeIsAbsoluteMinusCamera)
{
    FixedView v;
    vantro_set_pantilt_x(v.ctx, deg(-20), deg(-30));
    for (auto [x, y] : {std::pair{1440, 270}, {0, 0}, {1920, 1080}, {700, 900}}) {
        Dir a = at(v, x, y);
        Dir r = rel(v, x, y);
        EXPECT_EQ(r.pan, a.pan - deg(-20)) << x << ',' << y;
        EXPECT_EQ(r.tilt, a.tilt - deg(-30)) << x << ',' << y;
    }
}

// Camera at 71 degrees: the sine of the elevation at this pixel rounds to raw
// 65537, past 1. Limited to 1 it gives the zenith; unlimited the arc sine
// would be NaN and the tilt whatever NaN converts to.
TEST(ToPtzX, ElevationSineLimitedToOne)
{
    FixedView v;
    vantro_set_pantilt_x(v.ctx, 0, deg(71));
    Dir d = at(v, 960, 26);
    EXPECT_EQ(d.pan, 0);
    EXPECT_EQ(d.tilt, deg(90));
}

// A field of view whose half in radians rounds to 0 (raw 1 to 56) is still a
// field of view: its normaliser is 0, so its axis of the picture collapses
// onto the centre line while the other axis maps as usual. Pixel (0, 0) is
// then the top edge above the camera, or the left edge on its row.
TEST(ToPtzX, FieldsOfViewTooNarrowForQ16)
{
    struct Case {
        q16 hfov, vfov;
        q16 pan, tilt;
    } cases[] = {
        {56, deg(40), deg(10), 2621909},      // 40.007: the top edge, 20 degrees up
        {-56, deg(40), deg(10), 2621909},
        {deg(60), 1, -1413778, 1129287},      // -21.57, 17.23: the left edge
        {1, 1, deg(10), 1310986},             // the axis, with q16's 20.004
        {57, 57, 655299, 1311047},
    };
    for (const Case &c : cases) {
        FixedView v;
        vantro_set_pantilt_x(v.ctx, deg(10), deg(20));
        vantro_set_horiz_fov_x(v.ctx, c.hfov);
        vantro_set_vert_fov_x(v.ctx, c.vfov);
        Dir d = at(v, 0, 0);
        EXPECT_EQ(d.pan, c.pan) << c.hfov << ' ' << c.vfov;
        EXPECT_EQ(d.tilt, c.tilt) << c.hfov << ' ' << c.vfov;
    }
}

// The sine law holds up to an off-axis angle of raw 6553 (0.09999 rad), the
// lens law from 6554 on. The stand-in's square roots, about 5 raw units
// apart there, give no direction and no plane point an angle of exactly 6554
// in any model (6553 and 6555 occur), so the boundary is checked at the stage
// that applies it, on a made-up point.
TEST(ToPtzX, SmallAngleRuleEndsAtRaw6553)
{
    FixedView v;
    const auto view = vantro::projection::Inverse::view_x(*v.ctx);
    const q16 x = 6560;  // straight to the right, a radius the angle need not match
    for (q16 theta : {6552, 6553, 6554, 6555}) {
        const vantro::projection::PlanePoint<q16> p{x, 0, vantro::q16_mul(x, x), x, theta};
        const auto d = vantro::projection::Inverse::direction(view, p);
        if (theta <= 6553)
            EXPECT_EQ(d.right, x) << theta;  // the plane point as it is
        else
            EXPECT_EQ(d.right, vantro::q16_div(vantro::q16_mul(x, vantro::fx_sin(theta)), x)) << theta;  // sin theta along it
    }
}

// A direction across the camera's view (forward exactly 0, right not) lies
// past the zenith or nadir on a camera tilted over and not on an upright
// one, as in the float kernel, which meets a forward of 0.0f there.
TEST(ToPtzX, ForwardZeroOffAxisIsPastThePoleOnlyWhenTiltedOver)
{
    using vantro::projection::Inverse;
    for (q16 tilt : {deg(20), deg(-20), deg(120), deg(-120)}) {
        FixedView v;
        vantro_set_pantilt_x(v.ctx, deg(10), tilt);
        const vantro::projection::TurnedDirection<q16> d{vantro::q16_half, 0x4000, 0};
        const auto seen = Inverse::finish(Inverse::view_x(*v.ctx), d);
        const bool past = seen.tilt_deg > vantro::q16_deg90 || seen.tilt_deg < -vantro::q16_deg90;
        EXPECT_EQ(past, tilt > vantro::q16_deg90 || tilt < -vantro::q16_deg90) << tilt;
        const auto fseen = Inverse::finish(Inverse::view_f(*v.ctx), {0.5f, 0.25f, 0.0f});
        EXPECT_EQ(seen.tilt_deg, vantro::q16_from_float(fseen.tilt_deg)) << tilt;
        EXPECT_EQ(seen.pan_deg, vantro::q16_from_float(fseen.pan_deg)) << tilt;
    }
}

// Narrow fields of view on odd cameras, through every form that runs the
// inverse: absolute, relative, and both batches.
TEST(ToPtzX, NarrowFieldOfViewInEveryForm)
{
    struct Case {
        const char *what;
        bool float_mode;
        float pan_f, tilt_f;  // through the float setter
        q16 pan, tilt;        // through the q16 setter when pan_f is NaN
        q16 hfov;
        float vfov_f;
        int width, height, rot;
        int x, y;
        Dir want, want_rel;
    } cases[] = {
        {"hfov raw 1, tilted down", true, 1.56811523f, -85.4405518f, 0, 0, 1, 306.282501f, 1920, 480, 360, 136, 371,
         {102768, -4588577}, {0, 1010855}},
        {"hfov raw 56, tilted over, derived pan past 180", false, NAN, 0, 18507566, 11796480, 56, -0.326461792f, 1920,
         1080, 0, 583, 385, {-5085394, 11793386}, {-23592960, -3094}},
    };
    for (const Case &c : cases) {
        vantro_context *ctx = vantro::context::create(c.float_mode, vantro::context::Calibration::skip);
        if (std::isnan(c.pan_f))
            vantro_set_pantilt_x(ctx, c.pan, c.tilt);
        else
            vantro_set_pantilt_f(ctx, c.pan_f, c.tilt_f);
        vantro_set_horiz_fov_x(ctx, c.hfov);
        vantro_set_vert_fov_f(ctx, c.vfov_f);
        vantro_set_pic_dim(ctx, c.width, c.height);
        vantro_set_pic_rot(ctx, c.rot);
        vantro_set_projection_type(ctx, 2);

        Dir d{INT_MIN, INT_MIN}, r{INT_MIN, INT_MIN}, bd{INT_MIN, INT_MIN}, br{INT_MIN, INT_MIN};
        vantro_to_ptz_x(ctx, &d.pan, &d.tilt, c.x, c.y);
        vantro_to_ptz_x_rel(ctx, &r.pan, &r.tilt, c.x, c.y);
        vantro_to_ptz_x_batch(ctx, &bd.pan, &bd.tilt, &c.x, &c.y, 1);
        vantro_to_ptz_x_rel_batch(ctx, &br.pan, &br.tilt, &c.x, &c.y, 1);
        for (Dir got : {d, bd}) {
            EXPECT_EQ(got.pan, c.want.pan) << c.what;
            EXPECT_EQ(got.tilt, c.want.tilt) << c.what;
        }
        for (Dir got : {r, br}) {
            EXPECT_EQ(got.pan, c.want_rel.pan) << c.what;
            EXPECT_EQ(got.tilt, c.want_rel.tilt) << c.what;
        }
        vantro::context::destroy(ctx);
    }
}

TEST(ToPtzX, ZeroSizedPictureGivesTheCamera)
{
    for (bool dewarp : {false, true}) {
        for (auto [w, h] : {std::pair{0, 1080}, {1920, 0}}) {
            FixedView v;
            vantro_set_dewarp_status(v.ctx, dewarp);
            vantro_set_pantilt_x(v.ctx, deg(10), deg(20));
            vantro_set_pic_dim(v.ctx, w, h);
            Dir d = at(v, 500, 500);
            EXPECT_EQ(d.pan, deg(10));
            EXPECT_EQ(d.tilt, deg(20));
            Dir r = rel(v, 500, 1500);
            EXPECT_EQ(r.pan, 0) << w << 'x' << h << " dewarp " << dewarp;
            EXPECT_EQ(r.tilt, 0) << w << 'x' << h << " dewarp " << dewarp;
        }
    }
}

// Orthographic corners beyond the lens's 90-degree circle (sin^2 of the half
// fields of view adding up to more than 1) have no direction; they get the
// one 90 degrees off the axis in their bearing.
TEST(ToPtzX, OrthographicBeyondTheCircle)
{
    FixedView v;
    vantro_set_projection_type(v.ctx, 0);
    vantro_set_horiz_fov_x(v.ctx, deg(120));
    vantro_set_vert_fov_x(v.ctx, deg(90));
    Dir corner = at(v, 1920, 0);
    // 90 degrees from the axis at bearing atan(sin 45 / sin 60) above the right.
    EXPECT_NEAR(value(corner.pan), 90.0, 0.05);
    EXPECT_NEAR(value(corner.tilt), 39.23, 0.05);
    Dir edge = at(v, 1920, 540);  // exactly on the circle
    EXPECT_NEAR(value(edge.pan), 60.0, 0.05);
    EXPECT_EQ(edge.tilt, 0);
}

}  // namespace
