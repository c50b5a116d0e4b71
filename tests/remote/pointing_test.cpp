// Aiming the remote camera at a pixel and back, on the real projections.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "numbers/q16.h"
#include "remote/search.h"
#include "remote/window.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro {
namespace {

using test::Context;

constexpr q16 deg(int d) { return q16_from_int(d); }

const std::string config = test::rooted("/etc/vantro/remoteptz.conf");
const std::string config_new = test::rooted("/etc/vantro/remoteptz.conf.new");
const std::string marker = test::rooted("/usr/share/vantro/vantro_projection.conf");

constexpr int channel = 4;
constexpr float center_pan = 20.0f;
constexpr float center_tilt = -10.0f;

// remove_tree cannot list directories on 32-bit ARM (see store_test.cpp), so
// the files are also removed by name.
void clear_files()
{
    test::remove_tree(test::root());
    test::remove_file(config);
    test::remove_file(config_new);
    test::remove_file(marker);
}

// A 1920 x 1080 picture; the centre, when set, is the channel's.
Context picture(q16 hfov, q16 vfov, int rotation = 0)
{
    Context c(vantro_context_create());
    vantro_set_pic_dim(c.get(), 1920, 1080);
    vantro_set_horiz_fov_x(c.get(), hfov);
    vantro_set_vert_fov_x(c.get(), vfov);
    vantro_set_pic_rot(c.get(), rotation);
    vantro_set_pantilt_f(c.get(), center_pan, center_tilt);
    return c;
}

struct Direction {
    q16 pan, tilt;
    bool operator==(const Direction &) const = default;
};

// The window of a wide lens built by hand, as the caller could: the pixel's
// corner projected on a context of the window's size and fields of view.
Direction window_corner(const vantro_context &ctx, int x, int y)
{
    remote::WindowAxis col = remote::window_axis(x, ctx.pic_width);
    remote::WindowAxis row = remote::window_axis(y, ctx.pic_height);
    q16 hf, vf;
    remote::get_window_fov(&ctx, &hf, &vf, col.size, row.size, x, y);
    Context w(vantro_context_create());
    q16 p, t;
    vantro_get_pantilt_x(&ctx, &p, &t);
    vantro_set_pantilt_x(w.get(), p, t);
    vantro_set_pic_rot(w.get(), ctx.pic_rot);
    vantro_set_pic_dim(w.get(), col.size, row.size);
    vantro_set_horiz_fov_x(w.get(), hf);
    vantro_set_vert_fov_x(w.get(), vf);
    Direction d;
    vantro_to_ptz_x(w.get(), &d.pan, &d.tilt, col.corner, row.corner);
    return d;
}

Direction inverse(const vantro_context &ctx, int x, int y)
{
    Direction d;
    vantro_to_ptz_x(&ctx, &d.pan, &d.tilt, x, y);
    return d;
}

Direction turned(Direction d)
{
    remote::turn_over_nadir(d.pan, d.tilt);
    return d;
}

Direction through_window(const vantro_context &ctx, int x, int y) { return turned(window_corner(ctx, x, y)); }

Direction remote_ptz(const vantro_context *ctx, int x, int y)
{
    Direction d{-1, -1};
    EXPECT_EQ(vantro_to_remote_ptz(ctx, &d.pan, &d.tilt, x, y), 0);
    return d;
}

class RemotePointing : public ::testing::Test {
  protected:
    void SetUp() override
    {
        clear_files();
        test::make_dirs(test::rooted("/etc/vantro"));
        ASSERT_EQ(vantro_set_remote_center(channel, center_pan, center_tilt, 1, 1), 0);
    }
    void TearDown() override { clear_files(); }
};

TEST_F(RemotePointing, OrdinaryLensIsTheInverseProjection)
{
    Context c = picture(0x63FFFF, deg(62));  // just below 100 degrees
    for (int x : {0, 500, 960, 1919})
        for (int y : {0, 540, 1080}) {
            EXPECT_EQ(remote_ptz(c.get(), x, y), turned(inverse(*c, x, y))) << x << "," << y;
        }
}

TEST_F(RemotePointing, WideLensProjectsTheWindowCorner)
{
    for (int rotation : {0, 90, 180}) {
        Context c = picture(remote::wide_lens_fov, deg(62), rotation);
        for (int x : {0, 480, 959, 960, 961, 1152, 1920})
            for (int y : {0, 300, 540, 1000})
                EXPECT_EQ(remote_ptz(c.get(), x, y), through_window(*c, x, y)) << x << "," << y << " " << rotation;
    }
    // The window is not the picture: at 100 degrees the two differ.
    Context c = picture(remote::wide_lens_fov, deg(62));
    EXPECT_NE(remote_ptz(c.get(), 1700, 200), inverse(*c, 1700, 200));
}

TEST_F(RemotePointing, WindowContextHasTheModelCreationGives)
{
    Context c = picture(deg(110), deg(62));
    vantro_set_projection_type(c.get(), 0);  // the caller's model is not copied
    Direction without_marker = remote_ptz(c.get(), 1700, 200);
    EXPECT_EQ(without_marker, through_window(*c, 1700, 200));
    test::write_file(marker, "");
    Direction with_marker = remote_ptz(c.get(), 1700, 200);
    EXPECT_EQ(with_marker, through_window(*c, 1700, 200));
    EXPECT_NE(with_marker, without_marker);
}

TEST_F(RemotePointing, TiltBelowTheNadirIsTurnedOver)
{
    // Looking almost straight down, the bottom rows lie past the nadir.
    for (q16 hfov : {deg(60), deg(110)}) {
        Context c = picture(hfov, deg(40));
        vantro_set_pantilt_f(c.get(), 30.0f, -85.0f);
        Direction raw = remote::is_wide(hfov) ? window_corner(*c, 700, 1080) : inverse(*c, 700, 1080);
        ASSERT_LT(q16_to_float(raw.tilt), -90.0f) << q16_to_float(hfov);
        Direction d = remote_ptz(c.get(), 700, 1080);
        EXPECT_EQ(d, turned(raw)) << q16_to_float(hfov);
        EXPECT_GE(q16_to_float(d.tilt), -90.0f);
    }
}

// A field of view whose half in radians rounds to 0 in q16 is still one: its
// axis collapses onto the centre line and the other axis maps as usual. That
// holds for an ordinary lens that narrow (here also turned over the nadir)
// and for the window of a wide lens whose vertical fov shrinks to a few raw
// units (raw 10800 over 1080 rows is raw 10 per row; the window has 2 or 3).
TEST_F(RemotePointing, FieldsOfViewTooNarrowForQ16StillMap)
{
    struct Case {
        const char *what;
        q16 hfov, vfov;
        float tilt;
        int x, y;
        Direction want;
    } cases[] = {
        {"ordinary lens, hfov raw 56", 56, deg(40), -10.0f, 700, 100, {deg(20), 427259}},
        {"ordinary lens, below the nadir", 56, deg(40), -85.0f, 700, 1080, {deg(-160), -4914112}},
        {"window vfov raw 23, right", deg(110), 10800, -10.0f, 1440, 541, {3137039, -580771}},
        {"window vfov raw 40, centre row", deg(110), 10800, -10.0f, 1700, 540, {4118504, -482901}},
        {"window vfov raw 27, left", deg(110), 10800, -10.0f, 200, 541, {-1572237, -473948}},
    };
    for (const Case &k : cases) {
        Context c = picture(k.hfov, k.vfov);
        vantro_set_pantilt_f(c.get(), center_pan, k.tilt);
        EXPECT_EQ(remote_ptz(c.get(), k.x, k.y), k.want) << k.what;
    }
}

TEST_F(RemotePointing, CallersContextIsNotChanged)
{
    Context c = picture(deg(110), deg(62), 90);
    vantro_context before = *c;
    (void)remote_ptz(c.get(), 100, 100);
    (void)vantro_to_remote_zoom(c.get(), 100, 100, 50);
    EXPECT_EQ(std::memcmp(&before, c.get(), sizeof before), 0);
}

// --- back to a pixel ----------------------------------------------------------

TEST_F(RemotePointing, OrdinaryLensIsTheForwardProjectionFromTheChannelsCentre)
{
    Context c = picture(0x63FFFF, deg(62));
    vantro_set_pantilt_x(c.get(), 0, 0);
    Context expected = picture(0x63FFFF, deg(62));
    for (Direction wanted : {Direction{deg(25), deg(-12)}, Direction{deg(-170), deg(60)}}) {
        int x = 7, y = 7, ex = 8, ey = 8;
        EXPECT_EQ(vantro_remote_to_pixel(c.get(), &x, &y, wanted.pan, wanted.tilt, channel), 0);
        vantro_to_pixel_x(expected.get(), &ex, &ey, wanted.pan, wanted.tilt);
        EXPECT_EQ(x, ex);
        EXPECT_EQ(y, ey);
        float p, t;
        vantro_get_pantilt_f(c.get(), &p, &t);
        EXPECT_EQ(p, center_pan);
        EXPECT_EQ(t, center_tilt);
    }
}

TEST_F(RemotePointing, UnknownChannelWritesNothing)
{
    for (bool file : {true, false}) {
        if (!file)
            test::remove_file(config);
        Context c = picture(deg(110), deg(62), 180);
        vantro_set_pantilt_x(c.get(), 5, 6);
        vantro_context before = *c;
        int x = 7, y = 8;
        EXPECT_EQ(vantro_remote_to_pixel(c.get(), &x, &y, deg(20), deg(-10), channel + 1), -1);
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 8);
        EXPECT_EQ(std::memcmp(&before, c.get(), sizeof before), 0);
    }
}

TEST_F(RemotePointing, WideLensFindsAPixelWithinHalfADegree)
{
    struct Case {
        int pan, tilt;
    } cases[] = {{20, -10}, {45, -30}, {-20, 5}, {60, -35}, {0, 15}};
    for (const Case &k : cases) {
        Context c = picture(deg(110), deg(62));
        vantro_set_pantilt_x(c.get(), 0, 0);
        int x = 0, y = 0;
        ASSERT_EQ(vantro_remote_to_pixel(c.get(), &x, &y, deg(k.pan), deg(k.tilt), channel), 0) << k.pan;
        // The context now holds the channel's centre.
        float p, t;
        vantro_get_pantilt_f(c.get(), &p, &t);
        EXPECT_EQ(p, center_pan);
        EXPECT_EQ(t, center_tilt);
        Direction seen = remote_ptz(c.get(), x, y);
        EXPECT_LE(std::abs(q16_to_float(q16_sub(seen.pan, deg(k.pan)))), 0.5f) << k.pan;
        EXPECT_LE(std::abs(q16_to_float(q16_sub(seen.tilt, deg(k.tilt)))), 0.5f) << k.pan;
    }
}

TEST_F(RemotePointing, WideLensSearchRunsUnrotatedAndRestoresTheRotation)
{
    Context c = picture(deg(110), deg(62), 0);
    int x0, y0;
    ASSERT_EQ(vantro_remote_to_pixel(c.get(), &x0, &y0, deg(45), deg(-30), channel), 0);
    struct Case {
        int rotation;
        int x, y;
    } cases[] = {{90, x0, y0}, {270, x0, y0}, {180, 1920 - x0, 1080 - y0}};
    for (const Case &k : cases) {
        Context r = picture(deg(110), deg(62), k.rotation);
        int x, y;
        ASSERT_EQ(vantro_remote_to_pixel(r.get(), &x, &y, deg(45), deg(-30), channel), 0);
        EXPECT_EQ(x, k.x) << k.rotation;
        EXPECT_EQ(y, k.y) << k.rotation;
        EXPECT_EQ(r->pic_rot, k.rotation);
    }
}

TEST_F(RemotePointing, WideLensFailuresWriteMinusOneAndRestoreTheRotation)
{
    // Behind the camera: never within half a degree.
    Context c = picture(deg(110), deg(62), 180);
    int x = 7, y = 8;
    EXPECT_EQ(vantro_remote_to_pixel(c.get(), &x, &y, deg(-160), deg(-10), channel), -1);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(c->pic_rot, 180);

    // No vertical field of view.
    Context z = picture(deg(110), 0, 270);
    x = 7, y = 8;
    EXPECT_EQ(vantro_remote_to_pixel(z.get(), &x, &y, deg(20), deg(-10), channel), -1);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(z->pic_rot, 270);
}

// The search with vantro_to_remote_ptz as its mapping, which makes a new
// window context for every evaluation.
struct Outcome {
    int result, x, y;
    bool operator==(const Outcome &) const = default;
};

Outcome search_with_context_per_evaluation(vantro_context *c, q16 pan, q16 tilt)
{
    if (vantro_get_remote_center(c, channel) != 0)
        return {-1, 0, 0};
    const int rotation = c->pic_rot;
    c->pic_rot = 0;
    q16 vfov, hfov, p, t;
    vantro_get_vert_fov_x(c, &vfov);
    vantro_get_horiz_fov_x(c, &hfov);
    vantro_get_pantilt_x(c, &p, &t);
    const remote::SearchSetup s{c->pic_width, c->pic_height, hfov, vfov, p, t, pan, tilt, rotation};
    const remote::SearchResult r = remote::search_pixel(
        s, [&](int x, int y, q16 *rp, q16 *rt) { return vantro_to_remote_ptz(c, rp, rt, x, y) == 0; });
    c->pic_rot = rotation;
    return {r.found ? 0 : -1, r.x, r.y};
}

TEST_F(RemotePointing, OneWindowContextPerSearchGivesThePixelsOfOnePerEvaluation)
{
    Context shared = picture(deg(110), deg(62), 180), fresh = picture(deg(110), deg(62), 180);
    int found = 0, calls = 0;
    for (int pan = -50; pan <= 90; pan += 10)
        for (int tilt = -60; tilt <= 30; tilt += 15) {
            Outcome o{};
            o.result = vantro_remote_to_pixel(shared.get(), &o.x, &o.y, deg(pan), deg(tilt), channel);
            EXPECT_EQ(o, search_with_context_per_evaluation(fresh.get(), deg(pan), deg(tilt))) << pan << "," << tilt;
            found += o.result == 0;
            ++calls;
        }
    // Both outcomes occur.
    EXPECT_GT(found, 0);
    EXPECT_LT(found, calls);
}

}  // namespace
}  // namespace vantro
