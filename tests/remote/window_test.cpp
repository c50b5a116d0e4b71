#include <gtest/gtest.h>

#include <memory>

#include "numbers/q16.h"
#include "remote/window.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro {
namespace {

using remote::WindowAxis;

using test::Context;

constexpr q16 deg(int d) { return q16_from_int(d); }

// 1920 x 1080 with fields of view of 110 and 62 degrees, centre (0, 0).
Context wide_picture(q16 hfov = deg(110))
{
    Context c(vantro_context_create());
    vantro_set_pic_dim(c.get(), 1920, 1080);
    vantro_set_horiz_fov_x(c.get(), hfov);
    vantro_set_vert_fov_x(c.get(), deg(62));
    return c;
}

TEST(RemoteWindow, AxisOfTheWindowCentredOnThePicture)
{
    struct Case {
        int pixel, extent;
        WindowAxis axis;
    } cases[] = {
        {960, 1920, {3, 3}},      // on the centre line: 3 wide, right edge
        {1152, 1920, {384, 384}}, // right of it: the right edge
        {0, 1920, {1920, 0}},     // left of it: the left edge
        {959, 1920, {2, 0}},
        {961, 1920, {2, 2}},
        {540, 1080, {3, 3}},
        {2, 5, {1, 0}},           // odd extent: the centre line is between pixels
        {3, 5, {1, 1}},
        {-10, 100, {120, 0}},
        {0x7fffffff, 0, {2, 0}},  // 2x wraps to -2 as on 32 bits, no trap
    };
    for (const Case &c : cases) {
        WindowAxis a = remote::window_axis(c.pixel, c.extent);
        EXPECT_EQ(a.size, c.axis.size) << c.pixel << " of " << c.extent;
        EXPECT_EQ(a.corner, c.axis.corner) << c.pixel << " of " << c.extent;
    }
}

TEST(RemoteWindow, FieldsOfViewBitForBit)
{
    Context c = wide_picture();
    q16 hf = 0, vf = 0;
    // On both centre lines both factors are exactly 1: div(110, 1920) is raw
    // 3755 and div(62, 1080) raw 3762, times the window's 3 pixels.
    remote::get_window_fov(c.get(), &hf, &vf, 3, 3, 960, 540);
    EXPECT_EQ(hf, 11265);
    EXPECT_EQ(vf, 11286);

    remote::get_window_fov(c.get(), &hf, &vf, 384, 3, 1152, 540);
    EXPECT_EQ(hf, 1441920);  // 22.001953125 degrees

    // The whole picture from its corner: larger than the picture's fovs.
    remote::get_window_fov(c.get(), &hf, &vf, 1920, 1080, 0, 0);
    EXPECT_NEAR(q16_to_float(hf), 118.11, 0.01);
    EXPECT_NEAR(q16_to_float(vf), 94.23, 0.01);
}

TEST(RemoteWindow, FieldsOfViewUseTheDerivedVerticalFov)
{
    // A context without a vertical fov derives it, as the getter does.
    Context c(vantro_context_create());
    vantro_set_pic_dim(c.get(), 1920, 1080);
    vantro_set_horiz_fov_x(c.get(), deg(110));
    q16 derived;
    vantro_get_vert_fov_x(c.get(), &derived);
    q16 hf, vf;
    remote::get_window_fov(c.get(), &hf, &vf, 3, 3, 960, 540);
    EXPECT_EQ(vf, q16_mul(q16_mul(q16_one, q16_from_int(3)), q16_div(derived, q16_from_int(1080))));
}

TEST(RemoteWindow, OutsideTheLimitsNothingTraps)
{
    Context c(vantro_context_create());
    q16 hf = 1, vf = 1;
    remote::get_window_fov(c.get(), &hf, &vf, 3, 3, 0, 0);  // 0 x 0 picture
    EXPECT_EQ(hf, 0);
    EXPECT_EQ(vf, 0);
    vantro_set_pic_dim(c.get(), 30000, 30000);
    vantro_set_horiz_fov_x(c.get(), deg(120));
    remote::get_window_fov(c.get(), &hf, &vf, 30000, 30000, 0x7fffffff, -0x7fffffff);
    (void)vantro_to_remote_zoom(c.get(), 0x7fffffff, 0x7fffffff, 0x7fffffff);
}

TEST(RemoteWindow, ZoomIsTheAngleBetweenTheEdges)
{
    struct Case {
        int x, y, width;
        q16 angle;
    } cases[] = {
        {960, 540, 192, 720960},    // 11.0009765625 degrees
        {960, 540, 1920, 7209600},  // 110.009765625 degrees
        {480, 540, 192, 720960},    // both edges left of the centre
        {1500, 540, 192, 720960},   // both edges right of it
        {960, 540, 0, 0},
        {960, 540, 1, 0},
        {960, 540, -192, 720960},   // the edges swap
        {700, 540, 3, 7510},        // odd width: the edges are 2 apart
    };
    Context c = wide_picture();
    for (const Case &k : cases)
        EXPECT_EQ(vantro_to_remote_zoom(c.get(), k.x, k.y, k.width), k.angle) << k.x << " " << k.width;
}

TEST(RemoteWindow, ZoomUsesTheWindowsWhateverTheLens)
{
    // An ordinary lens of 50 degrees: div(50, 1920) is raw 1707.
    Context c = wide_picture(deg(50));
    EXPECT_EQ(vantro_to_remote_zoom(c.get(), 960, 540, 1920), 1707 * 1920);
}

TEST(RemoteWindow, ZoomAwayFromTheCentreRowUsesItsFactor)
{
    // On the top row kh is above 1, so the same width spans more.
    Context c = wide_picture();
    q16 centre_row = vantro_to_remote_zoom(c.get(), 960, 540, 192);
    q16 top_row = vantro_to_remote_zoom(c.get(), 960, 0, 192);
    q16 hf, vf;
    remote::get_window_fov(c.get(), &hf, &vf, 192, 1080, 864, 0);
    EXPECT_GT(top_row, centre_row);
    EXPECT_EQ(top_row, q16_halve(hf) * 2);
}

TEST(RemoteWindow, TurnOverTheNadir)
{
    struct Case {
        int pan, tilt;          // degrees in
        int turned_pan, turned_tilt;
    } cases[] = {
        {12, -91, -168, -89},
        {-12, -100, 168, -80},
        {0, -95, -180, -85},
        {37, -90, 37, -90},
        {-37, -90, -37, -90},
        {180, -180, 0, 0},
        {5, 90, 5, 90},
    };
    for (const Case &c : cases) {
        q16 pan = deg(c.pan), tilt = deg(c.tilt);
        remote::turn_over_nadir(pan, tilt);
        EXPECT_EQ(pan, deg(c.turned_pan)) << c.pan << " " << c.tilt;
        EXPECT_EQ(tilt, deg(c.turned_tilt)) << c.pan << " " << c.tilt;
    }
    // Just below -90 in q16 is below it as a float too.
    q16 pan = 0, tilt = q16_sub(q16_neg(q16_deg90), 1);
    remote::turn_over_nadir(pan, tilt);
    EXPECT_EQ(tilt, q16_add(q16_neg(q16_deg90), 1));
    EXPECT_EQ(pan, q16_neg(q16_deg180));
}

}  // namespace
}  // namespace vantro
