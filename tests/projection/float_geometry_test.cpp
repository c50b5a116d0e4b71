// The float projections against the geometry they stand for: round trips,
// and an independent formulation in double with explicit camera axes, which
// catches sign and quadrant slips that single known values miss.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "float_test_support.h"
#include "lens_model_expectations.h"
#include "vantro.h"

namespace vantro::test {
namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

struct Vec {
    double x, y, z;  // east (right at pan 0), north (ahead at pan 0), up
};

double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec operator*(double k, Vec a) { return {k * a.x, k * a.y, k * a.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double distance(Vec a, Vec b) { return std::sqrt(dot(a + (-1.0) * b, a + (-1.0) * b)); }

// Tilts beyond +-90 run on over the zenith or nadir, as the library's do.
Vec direction(double pan_deg, double tilt_deg)
{
    double p = pan_deg * deg, t = tilt_deg * deg;
    return {std::cos(t) * std::sin(p), std::cos(t) * std::cos(p), std::sin(t)};
}

// The camera's axes: it pans about the vertical, then tilts about its right
// axis, so a tilt beyond 90 leaves it upside down looking backwards.
struct Camera {
    Vec right, up, forward;
};

Camera camera(double pan_deg, double tilt_deg)
{
    double p = pan_deg * deg, k = tilt_deg * deg;
    return {{std::cos(p), -std::sin(p), 0.0},
            {-std::sin(k) * std::sin(p), -std::sin(k) * std::cos(p), std::cos(k)},
            direction(pan_deg, tilt_deg)};
}

double radial(int model, double theta) { return expectations_of(model).law(theta); }

struct Picture {
    double x, y, off_axis_deg;
};

// Forward, with the library's conventions: a direction behind the camera is
// placed as its mirror image in front, and below 0.1 rad every model uses
// the sine law.
Picture reference_project(const View &v, Vec d)
{
    Camera c = camera(v.pan, v.tilt);
    double u = dot(d, c.right), w = dot(d, c.up), z = dot(d, c.forward);
    double theta = std::acos(std::fmax(-1.0, std::fmin(1.0, z)));
    double folded = std::fmin(theta, 3.14159265358979323846 - theta);
    double r = std::hypot(u, w);
    double g = folded < 0.1 ? r : radial(v.model, folded);
    double hh = v.hfov * 0.5 * deg, hv = v.vfov * 0.5 * deg;
    return {g * u / r / radial(v.model, hh), g * w / r / radial(v.model, hv), theta / deg};
}

Vec reference_unproject(const View &v, double x, double y)
{
    double hh = v.hfov * 0.5 * deg, hv = v.vfov * 0.5 * deg;
    double px = radial(v.model, hh) * x, py = radial(v.model, hv) * y;
    double rho = std::hypot(px, py);
    double theta = expectations_of(v.model).inverse_law(rho);
    double cu, cw;
    if (theta < 0.1) {  // the plane point is the sine-law direction itself
        cu = px;
        cw = py;
    } else {
        cu = std::sin(theta) * px / rho;
        cw = std::sin(theta) * py / rho;
    }
    double cz = std::sqrt(1.0 - cu * cu - cw * cw);
    Camera c = camera(v.pan, v.tilt);
    return cu * c.right + cw * c.up + cz * c.forward;
}

// Stays away from the places where the two formulations may rightly differ:
// the small-angle threshold, 90 degrees off axis, and an off-axis angle of 0
// (no bearing).
bool well_conditioned(double off_axis_deg)
{
    double folded = std::fmin(off_axis_deg, 180.0 - off_axis_deg) * deg;
    return std::fabs(folded - 0.1) > 1e-3 && folded > 1e-3 && folded < 70.0 * deg;
}

// Camera tilts within 2 degrees of level are left out: the inverse takes
// sin K as the float root of 1 - cos^2 K, which loses most of its digits
// there (CameraTiltBelowTheCosineResolution pins that down).
View random_view(std::mt19937 &rng, bool tilted_over)
{
    std::uniform_real_distribution<float> pan(-180.0f, 180.0f), tilt(-90.0f, 90.0f), over(95.0f, 175.0f),
        hfov(4.0f, 100.0f), aspect(0.4f, 1.0f);
    std::uniform_int_distribution<int> model(0, static_cast<int>(listed_lens_models.size()) - 1);
    View v;
    v.pan = pan(rng);
    if (tilted_over) {
        v.tilt = rng() % 2 ? over(rng) : -over(rng);
    } else {
        do
            v.tilt = tilt(rng);
        while (std::fabs(v.tilt) < 2.0f);
    }
    v.hfov = hfov(rng);
    v.vfov = v.hfov * aspect(rng);
    v.model = listed_lens_models[model(rng)].code;
    return v;
}

TEST(FloatGeometry, ForwardMatchesCameraAxes)
{
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> pan(-180.0f, 180.0f), tilt(-90.0f, 90.0f);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        View v = random_view(rng, i % 4 == 3);
        float p = pan(rng), t = tilt(rng);
        Picture want = reference_project(v, direction(p, t));
        if (!well_conditioned(want.off_axis_deg))
            continue;
        ++checked;
        Context ctx = make_context(v);
        float x, y;
        float angle = vantro_ptz_to_screen(ctx.get(), &x, &y, p, t);
        double scale = std::fmax(1.0, std::hypot(want.x, want.y));
        ASSERT_NEAR(x, want.x, 2e-5 * scale) << p << ", " << t << " " << v;
        ASSERT_NEAR(y, want.y, 2e-5 * scale) << p << ", " << t << " " << v;
        ASSERT_NEAR(angle, want.off_axis_deg, 1e-3) << p << ", " << t << " " << v;
    }
    EXPECT_GT(checked, 10000);
}

TEST(FloatGeometry, InverseMatchesCameraAxes)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-1.2f, 1.2f);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        View v = random_view(rng, i % 4 == 3);
        float x = pos(rng), y = pos(rng);
        Vec want = reference_unproject(v, x, y);
        double off_axis = std::acos(dot(want, camera(v.pan, v.tilt).forward)) / deg;
        if (!(want.x == want.x) || !well_conditioned(off_axis))
            continue;  // no direction (orthographic corner), or ill-conditioned
        ++checked;
        Context ctx = make_context(v);
        float pan, tilt;
        vantro_screen_to_ptz(ctx.get(), &pan, &tilt, x, y);
        ASSERT_LT(distance(direction(pan, tilt), want), 2e-5) << x << ", " << y << " gave " << pan << ", " << tilt
                                                                << " " << v;
        // Pan within a quarter turn of the camera's, tilt within +-270.
        double dp = std::remainder(static_cast<double>(pan) - v.pan, 360.0);
        EXPECT_LE(std::fabs(dp), 90.0 + 1e-3) << pan << " " << v;
        EXPECT_LE(std::fabs(tilt), 270.0f) << v;
        EXPECT_GE(pan, -180.0f);
        EXPECT_LE(pan, 180.0f);
    }
    EXPECT_GT(checked, 10000);
}

// Direction -> screen -> direction, in the library's own representation:
// the tilt comes back beyond 90 where it went in beyond 90.
TEST(FloatGeometry, RoundTripReturnsTheDirection)
{
    const float cam_tilts[] = {0.0f, 35.0f, -60.0f, 80.0f, -88.0f, 100.0f, 170.0f, -135.0f};
    // Offsets from the camera's direction: below the 0.1 rad threshold and
    // above it, in all four quadrants of the picture.
    const float offsets[][2] = {{2.0f, 1.0f}, {-1.5f, -3.0f}, {10.0f, 5.0f}, {-20.0f, 12.0f}, {14.0f, -9.0f}};
    for (const LensModelCode &m : listed_lens_models) {
        const int model = m.code;
        for (float k : cam_tilts) {
            for (const auto &o : offsets) {
                View v{.pan = 40.0f, .tilt = k, .model = model};
                Context ctx = make_context(v);
                const float pan = v.pan + o[0];
                const float tilt = k + o[1];
                float x, y, back_pan, back_tilt;
                vantro_ptz_to_screen(ctx.get(), &x, &y, pan, tilt);
                vantro_screen_to_ptz(ctx.get(), &back_pan, &back_tilt, x, y);
                EXPECT_NEAR(back_pan, pan, 2e-4) << "tilt " << tilt << " " << v;
                EXPECT_NEAR(back_tilt, tilt, 2e-4) << "pan " << pan << " " << v;
            }
        }
    }
}

TEST(FloatGeometry, RoundTripOfTheKnownDirection)
{
    for (int model : {0, 2}) {
        Context ctx = make_context({.model = model});
        float x, y, pan, tilt;
        vantro_ptz_to_screen(ctx.get(), &x, &y, 10.0f, 5.0f);
        vantro_screen_to_ptz(ctx.get(), &pan, &tilt, x, y);
        EXPECT_EQ(bits(pan), bits(10.0f)) << model;
        EXPECT_EQ(bits(tilt), bits(4.9999995f)) << model;
    }
}

// cos K rounds to 1 for a tilt of a hundredth of a degree, so sin K taken
// from it is 0: the inverse sees a level camera. sin K taken directly would
// give a tilt of 0.01 at the centre.
TEST(FloatGeometry, CameraTiltBelowTheCosineResolution)
{
    Context ctx = make_context({.tilt = 0.01f});
    float pan, tilt;
    vantro_screen_to_ptz(ctx.get(), &pan, &tilt, 0.0f, 0.0f);
    EXPECT_EQ(bits(tilt), bits(0.0f)) << tilt;
}

// Rounding can carry the elevation sine just past 1 at the zenith; the
// direction there is valid and must not come out NaN.
TEST(FloatGeometry, ZenithIsNotNan)
{
    struct Case {
        View view;
        int px, py;
    } cases[] = {
        {{.tilt = 78.0f, .model = 1}, 960, 216},
        {{.tilt = 82.0f, .model = 1}, 960, 324},
        {{.tilt = 71.0f, .model = 0}, 960, 26},
    };
    for (const Case &c : cases) {
        Context ctx = make_context(c.view);
        float pan, tilt;
        vantro_to_ptz_f(ctx.get(), &pan, &tilt, c.px, c.py);
        EXPECT_EQ(pan, 0.0f) << c.view;
        EXPECT_EQ(bits(tilt), bits(90.0f)) << tilt << " " << c.view;
    }
    Context ctx = make_context({.tilt = 86.0f, .model = 1});
    float pan, tilt;
    vantro_screen_to_ptz(ctx.get(), &pan, &tilt, 0.0f, 0.19999878f);
    EXPECT_EQ(bits(tilt), bits(90.0f)) << tilt;
}

}  // namespace
}  // namespace vantro::test
