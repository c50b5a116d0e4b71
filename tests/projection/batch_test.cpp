// The batch projections against their single-point functions: for random
// cameras of every model of the shared list (an unlisted code among them) and
// rotation (0, 90, 180, 270, 360 and an unsupported one), in both number
// modes, every point of a batch must carry exactly the bits the single-point
// call gives it.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "context/context.h"
#include "numbers/q16.h"
#include "support/lcg.h"
#include "support/lens_models.h"
#include "vantro.h"

namespace vantro {
namespace {

using test::Lcg;
using test::LensModelCode;
using test::lens_models;


constexpr int rotations[] = {0, 90, 180, 270, 360, 45};

// Owns one vantro_context for the length of a scope. Copying is deleted because two owners of the
// same pointer would destroy it twice.
struct Context {
    vantro_context *ctx;
    explicit Context(bool float_mode) : ctx(context::create(float_mode, context::Calibration::skip)) {}
    ~Context() { context::destroy(ctx); }
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;
};

// A camera with random direction and fields of view; now and then a camera
// tilted over, a derived vertical fov, a zero field of view, the dewarp
// status, so that every branch of the camera values is met.
std::string set_random_camera(vantro_context *c, Lcg &g, int model, int rotation)
{
    // Kinds 0, 1 and 2 each pick one special case below, and the other values give an ordinary
    // camera. Each draw has its own statement because C++ leaves the order of function arguments
    // open, and the sequence has to be repeatable from the seed.
    const int kind = g.pick(10);
    const float pan = g.in(-200, 200);
    const float tilt = kind == 0 ? g.in(-170, 170) : g.in(-90, 90);
    const float hfov = kind == 1 ? 0.0f : g.in(1, 170);
    const int width = 16 + g.pick(3000);
    const int height = 16 + g.pick(2000);
    vantro_set_pantilt_f(c, pan, tilt);
    vantro_set_horiz_fov_f(c, hfov);
    // This relies on a freshly created context: a vertical fov set earlier on the same one would
    // still stand and nothing would be derived.
    if (kind != 2)  // kind 2 keeps the derived vertical fov
        vantro_set_vert_fov_f(c, g.in(1, 150));
    vantro_set_pic_dim(c, width, height);
    vantro_set_pic_rot(c, rotation);
    vantro_set_projection_type(c, model);
    vantro_set_dewarp_status(c, g.pick(2));
    // The text goes into the failure messages. std::to_string prints six decimals, so it
    // identifies the camera but need not reproduce its floats bit for bit.
    return "model " + std::to_string(model) + " rotation " + std::to_string(rotation) + " camera (" +
           std::to_string(pan) + ", " + std::to_string(tilt) + ") hfov " + std::to_string(hfov) + " " +
           std::to_string(width) + "x" + std::to_string(height) + " kind " + std::to_string(kind);
}

// Comparing floats with == would take 0.0 and -0.0 as equal and a NaN as different from itself.
// Comparing the bit patterns avoids both.
uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

// Several blocks of a batch and a partial one.
constexpr int points = 67;

// Directions all round, some exactly at the camera's axis or 90 degrees off
// it (where model 2 turns equidistant), some straight behind.
void random_directions(const vantro_context *c, Lcg &g, std::vector<float> &pan, std::vector<float> &tilt)
{
    float cam_pan, cam_tilt;
    // Reads the direction back from the context, so that the on-axis case uses the value the
    // getter reports and not the number that was drawn.
    vantro_get_pantilt_f(c, &cam_pan, &cam_tilt);
    pan.clear();
    tilt.clear();
    for (int i = 0; i < points; ++i) {
        switch (g.pick(6)) {
        case 0:
            pan.push_back(cam_pan);
            tilt.push_back(cam_tilt);
            break;
        case 1:
            // With target tilt 0 the cosine of the angle to the axis is cos(tilt) * cos(90), which
            // is 0 for any camera tilt, so this point is a right angle off even for a tilted
            // camera.
            pan.push_back(cam_pan + 90.0f);
            tilt.push_back(0.0f);
            break;
        case 2:
            // The camera's pan lies within 200 degrees either way, so the difference can pass a
            // full turn, for example 360 - (-200) = 560, and has to be folded.
            pan.push_back(g.in(-360, 360));
            tilt.push_back(g.in(-90, 90));
            break;
        default:
            pan.push_back(cam_pan + g.in(-40, 40));
            // The sum is not clamped: a camera tilted to 80 with an offset of 25 gives a target
            // tilt of 105, past the vertical.
            tilt.push_back(cam_tilt + g.in(-30, 30));
            break;
        }
    }
}

// Pixels inside the picture, on its edges and outside it on every side.
void random_pixels(const vantro_context *c, Lcg &g, std::vector<int> &px, std::vector<int> &py)
{
    // set_random_camera gives sizes of at least 16, so the ranges passed to pick below are
    // positive.
    const int w = c->pic_width;
    const int h = c->pic_height;
    px.clear();
    py.clear();
    for (int i = 0; i < points; ++i) {
        switch (g.pick(5)) {
        case 0:
            px.push_back(w / 2);
            py.push_back(h / 2);
            break;
        case 1:
            // The product is formed before the division, so the far edge is exact for odd sizes:
            // for w = 641 the factors 0, 1 and 2 give 0, 320 and 641, where 2 * (w / 2) would give
            // 640.
            px.push_back(g.pick(3) * w / 2);
            py.push_back(g.pick(3) * h / 2);
            break;
        case 2:
            // Covers one picture width on either side as well as the picture: for w = 100 the
            // columns run from -100 to 199.
            px.push_back(-w + g.pick(3 * w));
            py.push_back(-h + g.pick(3 * h));
            break;
        default:
            // The + 1 lets the column w itself occur, one past the last pixel, which is the right
            // edge of the view.
            px.push_back(g.pick(w + 1));
            py.push_back(g.pick(h + 1));
            break;
        }
    }
}

// Runs check on 144 cameras per model: 2 number modes, 6 rotations, 12 rounds. One generator feeds
// both the cameras and the points drawn in check, so adding or removing a draw anywhere changes
// every later case of that seed.
template <typename Check>
void for_every_camera(uint64_t seed, Check &&check)
{
    Lcg g{seed};
    for (bool float_mode : {false, true})
        for (const LensModelCode &m : lens_models)
            for (int rotation : rotations)
                for (int round = 0; round < 12; ++round) {
                    // A new context each round keeps settings of the previous camera from leaking
                    // in, which the derived vertical fov of kind 2 depends on.
                    Context c(float_mode);
                    const std::string what = (float_mode ? "float mode, " : "q16 mode, ") +
                                             set_random_camera(c.ctx, g, m.code, rotation);
                    // A failing ASSERT inside check returns only from the lambda, so the remaining
                    // cameras still run. The points are drawn before the first ASSERT, so a
                    // failure does not shift the later cameras.
                    check(c.ctx, g, what);
                }
}

TEST(FloatBatch, ForwardGivesTheBitsOfTheSinglePointCalls)
{
    for_every_camera(1, [](vantro_context *c, Lcg &g, const std::string &what) {
        std::vector<float> pan, tilt;
        random_directions(c, g, pan, tilt);
        // Sized in advance, since the batch calls write through plain pointers and cannot grow a
        // vector.
        std::vector<float> sx(points), sy(points), angle(points), pixel_angle(points);
        std::vector<int> px(points), py(points);
        vantro_ptz_to_screen_batch(c, sx.data(), sy.data(), angle.data(), pan.data(), tilt.data(), points);
        vantro_to_pixel_f2_batch(c, px.data(), py.data(), pixel_angle.data(), pan.data(), tilt.data(), points);
        for (int i = 0; i < points; ++i) {
            float x, y;
            const float a = vantro_ptz_to_screen(c, &x, &y, pan[i], tilt[i]);
            ASSERT_EQ(bits(sx[i]), bits(x)) << what << " point " << i;
            ASSERT_EQ(bits(sy[i]), bits(y)) << what << " point " << i;
            ASSERT_EQ(bits(angle[i]), bits(a)) << what << " point " << i;
            int qx, qy;
            const float b = vantro_to_pixel_f2(c, &qx, &qy, pan[i], tilt[i]);
            ASSERT_EQ(px[i], qx) << what << " point " << i;
            ASSERT_EQ(py[i], qy) << what << " point " << i;
            ASSERT_EQ(bits(pixel_angle[i]), bits(b)) << what << " point " << i;
        }
    });
}

TEST(FloatBatch, InverseGivesTheBitsOfTheSinglePointCalls)
{
    for_every_camera(2, [](vantro_context *c, Lcg &g, const std::string &what) {
        std::vector<int> px, py;
        random_pixels(c, g, px, py);
        std::vector<float> pan(points), tilt(points), dpan(points), dtilt(points);
        vantro_to_ptz_f_batch(c, pan.data(), tilt.data(), px.data(), py.data(), points);
        vantro_to_ptz_f_rel_batch(c, dpan.data(), dtilt.data(), px.data(), py.data(), points);
        for (int i = 0; i < points; ++i) {
            float p, t;
            vantro_to_ptz_f(c, &p, &t, px[i], py[i]);
            ASSERT_EQ(bits(pan[i]), bits(p)) << what << " pixel " << px[i] << "," << py[i];
            ASSERT_EQ(bits(tilt[i]), bits(t)) << what << " pixel " << px[i] << "," << py[i];
            // Overwrites p and t, so the absolute results must be compared before this call.
            vantro_to_ptz_f_rel(c, &p, &t, px[i], py[i]);
            ASSERT_EQ(bits(dpan[i]), bits(p)) << what << " pixel " << px[i] << "," << py[i];
            ASSERT_EQ(bits(dtilt[i]), bits(t)) << what << " pixel " << px[i] << "," << py[i];
        }
    });
}

TEST(FixedBatch, ForwardGivesTheBitsOfTheSinglePointCalls)
{
    for_every_camera(3, [](vantro_context *c, Lcg &g, const std::string &what) {
        std::vector<float> pan_f, tilt_f;
        random_directions(c, g, pan_f, tilt_f);
        std::vector<q16> pan(points), tilt(points), angle(points);
        for (int i = 0; i < points; ++i) {
            // Converted once and handed to both forms, so a mismatch can only come from the
            // projections and not from rounding the input.
            pan[i] = q16_from_float(pan_f[i]);
            tilt[i] = q16_from_float(tilt_f[i]);
        }
        std::vector<int> px(points), py(points);
        vantro_to_pixel_x2_batch(c, px.data(), py.data(), angle.data(), pan.data(), tilt.data(), points);
        for (int i = 0; i < points; ++i) {
            int qx, qy;
            const q16 a = vantro_to_pixel_x2(c, &qx, &qy, pan[i], tilt[i]);
            ASSERT_EQ(px[i], qx) << what << " point " << i;
            ASSERT_EQ(py[i], qy) << what << " point " << i;
            // q16 values are integers, so plain equality is already an exact comparison.
            ASSERT_EQ(angle[i], a) << what << " point " << i;
        }
    });
}

TEST(FixedBatch, InverseGivesTheBitsOfTheSinglePointCallsWithAndWithoutDewarp)
{
    for_every_camera(4, [](vantro_context *c, Lcg &g, const std::string &what) {
        std::vector<int> px, py;
        random_pixels(c, g, px, py);
        // Rows far below the picture for the dewarp mode's wrap.
        px[1] = c->pic_width / 3;
        // random_pixels reaches row 2 * h - 1 at most, so this row is new: for h = 100 it is 207
        // against 199. It must be set after random_pixels, which refills the arrays.
        py[1] = 2 * c->pic_height + 7;
        std::vector<q16> pan(points), tilt(points), dpan(points), dtilt(points);
        vantro_to_ptz_x_batch(c, pan.data(), tilt.data(), px.data(), py.data(), points);
        vantro_to_ptz_x_rel_batch(c, dpan.data(), dtilt.data(), px.data(), py.data(), points);
        for (int i = 0; i < points; ++i) {
            q16 p, t;
            vantro_to_ptz_x(c, &p, &t, px[i], py[i]);
            ASSERT_EQ(pan[i], p) << what << " pixel " << px[i] << "," << py[i];
            ASSERT_EQ(tilt[i], t) << what << " pixel " << px[i] << "," << py[i];
            vantro_to_ptz_x_rel(c, &p, &t, px[i], py[i]);
            ASSERT_EQ(dpan[i], p) << what << " pixel " << px[i] << "," << py[i];
            ASSERT_EQ(dtilt[i], t) << what << " pixel " << px[i] << "," << py[i];
        }
    });
}

// The relative fixed-point form is met with the dewarp status both set and
// clear, and the forward forms with direction exactly 90 degrees off axis
// (model 2's equidistant fallback), in the runs above.
TEST(Batch, RandomCamerasMeetEveryBranch)
{
    int dewarp[2] = {0, 0};
    Lcg g{4};
    for (int i = 0; i < 200; ++i) {
        Context c(false);
        set_random_camera(c.ctx, g, 2, 0);
        // Counts what the context reports, not the number drawn, so the setter is covered too. The
        // two counts add up to 200, and each must exceed 50.
        ++dewarp[context::dewarp_status(*c.ctx) ? 1 : 0];
    }
    EXPECT_GT(dewarp[0], 50);
    EXPECT_GT(dewarp[1], 50);

    Context c(true);
    vantro_set_pantilt_f(c.ctx, 0, 0);
    vantro_set_horiz_fov_f(c.ctx, 60);
    vantro_set_vert_fov_f(c.ctx, 40);
    vantro_set_pic_dim(c.ctx, 1920, 1080);
    vantro_set_projection_type(c.ctx, 2);
    const float pan[] = {90.0f, 10.0f};
    const float tilt[] = {0.0f, 5.0f};
    float sx[2], sy[2];
    vantro_ptz_to_screen_batch(c.ctx, sx, sy, nullptr, pan, tilt, 2);
    // The expected value is the float one step below 3, since the bits are compared and not a
    // rounded quotient.
    EXPECT_EQ(bits(sx[0]), bits(2.9999998f));  // equidistant: 90 degrees over 30
    // The second point is rectilinear: x is tan(10) / tan(30) = 0.1763 / 0.5774, about 0.3054, and
    // y is tan(5) / cos(10) / tan(20), about 0.2441, with half of each fov as the divisor.
    EXPECT_EQ(bits(sx[1]), bits(0.30540729f));
    EXPECT_EQ(bits(sy[1]), bits(0.24408126f));
}

TEST(Batch, OutputsMayBeTheInputArraysAndNullAnglesAreSkipped)
{
    Context c(false);
    vantro_set_pantilt_f(c.ctx, 10, -5);
    vantro_set_horiz_fov_f(c.ctx, 60);
    vantro_set_vert_fov_f(c.ctx, 40);
    vantro_set_pic_dim(c.ctx, 1920, 1080);
    vantro_set_projection_type(c.ctx, 2);

    float a[] = {10.0f, 25.0f, -3.0f};
    float b[] = {-5.0f, 7.0f, 12.0f};
    float want_x[3], want_y[3];
    for (int i = 0; i < 3; ++i)
        vantro_ptz_to_screen(c.ctx, &want_x[i], &want_y[i], a[i], b[i]);
    // Pans turn into x and tilts into y in the same arrays. The expected values had to be computed
    // first, because this call destroys the inputs.
    vantro_ptz_to_screen_batch(c.ctx, a, b, nullptr, a, b, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bits(a[i]), bits(want_x[i]));
        EXPECT_EQ(bits(b[i]), bits(want_y[i]));
    }

    // q16 and int are the same 32-bit type: pixels in, directions out, in place.
    int x[] = {0, 960, 1920};
    // Together with x these are the top left corner, the centre and the bottom right corner of the
    // 1920x1080 picture.
    int y[] = {0, 540, 1080};
    q16 want_p[3], want_t[3];
    for (int i = 0; i < 3; ++i)
        vantro_to_ptz_x(c.ctx, &want_p[i], &want_t[i], x[i], y[i]);
    vantro_to_ptz_x_batch(c.ctx, x, y, x, y, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(x[i], want_p[i]);
        EXPECT_EQ(y[i], want_t[i]);
    }

    // A count of 0 touches nothing.
    int untouched = 12345;
    // The null inputs show that with a count of 0 the pointers are not even read.
    vantro_to_pixel_x2_batch(c.ctx, &untouched, &untouched, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(untouched, 12345);
}

}  // namespace
}  // namespace vantro
