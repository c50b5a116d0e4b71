// One checker for every lens model: each code of the shared list goes through
// the properties a model must have (centre, symmetry, round trip,
// monotonicity, the edge at half the field of view, agreement with its own
// law) on the float twin and on the q16 twin. The model's own values live in
// lens_model_expectations.h; a new model adds its row there, not a test here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lens_model_expectations.h"
#include "twins.h"

namespace vantro::test {
namespace {

// Halves of these lie above the 0.1 rad small-angle threshold, so the edge of
// the picture is each model's own law.
struct Fov {
    double h, v;
};
constexpr Fov fovs[] = {{60.0, 40.0}, {100.0, 70.0}, {20.0, 12.0}};

// Level cameras, on which the picture's axes are the directions of constant
// tilt 0 and constant pan, and tilted ones.
constexpr double level_aims[][2] = {{0.0, 0.0}, {-170.0, 0.0}};
constexpr double tilted_aims[][2] = {{40.0, -25.0}, {-150.0, 60.0}};

// Fractions of the half fields of view: a direction inside the picture.
constexpr double across[] = {0.1, 0.4, 0.8};
constexpr double up[] = {0.0, 0.3, 0.7};

std::vector<Camera> cameras(int model, bool level_only)
{
    std::vector<Camera> all;
    for (const Fov &f : fovs) {
        for (const auto &a : level_aims)
            all.push_back({a[0], a[1], model, f.h, f.v});
        if (!level_only)
            for (const auto &a : tilted_aims)
                all.push_back({a[0], a[1], model, f.h, f.v});
    }
    return all;
}

// The radial law the library applies theta radians off the axis: the
// model's own from 0.1 rad up, the sine law below.
double applied_law(const LensModelExpectations &e, double theta) { return theta < 0.1 ? std::sin(theta) : e.law(theta); }

// The small-angle rule steps the position at 0.1 rad; next to it float and
// double may fall on different sides.
bool near_threshold(double theta) { return std::fabs(theta - 0.1) < 0.002; }

// Largest angle one pixel spans for directions up to theta_max off the axis,
// from the model's law: the radial stretch dtheta/drho or the tangential
// theta/rho, whichever is larger, over a pixel's share of the picture plane.
double pixel_deg(const LensModelExpectations &e, const Camera &c, double theta_max)
{
    const double per_pixel = std::max(e.law(c.hfov * 0.5 * rad) / (c.width * 0.5), e.law(c.vfov * 0.5 * rad) / (c.height * 0.5));
    const double rho = e.law(theta_max), h = 1e-6;
    const double radial = (e.inverse_law(rho + h) - e.inverse_law(rho)) / h;
    const double stretch = std::max({1.0, radial, theta_max / rho});
    return per_pixel * stretch / rad;
}

// A pan as the signed angle from pan 0: the pans the twins give lie in
// either half turn.
double signed_pan(double pan) { return std::remainder(pan, 360.0); }

class EveryLensModel : public ::testing::TestWithParam<LensModelCode> {
protected:
    const LensModelExpectations &expected() const { return expectations_of(GetParam().code); }
    int code() const { return GetParam().code; }
};

template <class Twin>
void centre(const Camera &c)
{
    SCOPED_TRACE(std::string(Twin::name) + " twin");
    Twin twin(c);
    const bool q16 = Twin::pixel_steps == 1.0;
    Pixel p = twin.forward({c.pan, c.tilt});
    EXPECT_EQ(p.x, c.width / 2) << c;
    EXPECT_EQ(p.y, c.height / 2) << c;
    // A rounding of two raw in the axial component of 1 leaves an off-axis
    // angle of at most asin(sqrt(4 / 65536)), 0.45 degrees.
    EXPECT_NEAR(p.off_axis_deg, 0.0, q16 ? 0.45 : 1e-2) << c;
    Dir d = twin.inverse(c.width / 2, c.height / 2);
    EXPECT_NEAR(signed_pan(d.pan - c.pan), 0.0, q16 ? 0.0 : 1e-4) << c;
    EXPECT_NEAR(d.tilt, c.tilt, 1.6e-4 * std::fabs(c.tilt) + 2 * Twin::angle_tol) << c;
}

TEST_P(EveryLensModel, CentreIsTheCamerasDirection)
{
    for (const Camera &c : cameras(code(), false)) {
        centre<FloatTwin>(c);
        centre<FixedTwin>(c);
    }
}

template <class Twin>
void symmetry(const Camera &c)
{
    SCOPED_TRACE(std::string(Twin::name) + " twin");
    Twin twin(c);
    const bool q16 = Twin::pixel_steps == 1.0;
    const bool level = c.tilt == 0.0;
    // floor(a) + floor(W - a) is W - 1 unless a is whole; a raw of rounding
    // either way widens that to W - 2 .. W. Rounding to the nearest gives
    // W - 1 .. W + 1.
    auto mirrored = [&](int a, int b, int size) { return a + b >= (q16 ? size - 2 : size - 1) && a + b <= (q16 ? size : size + 1); };
    for (double fa : across) {
        for (double fu : up) {
            const double a = fa * c.hfov / 2, t = fu * c.vfov / 2;
            Pixel right = twin.forward({c.pan + a, c.tilt + t}), left = twin.forward({c.pan - a, c.tilt + t});
            EXPECT_TRUE(mirrored(right.x, left.x, c.width)) << right.x << " and " << left.x << " at " << a << ", " << t << " " << c;
            EXPECT_NEAR(right.y, left.y, 1) << a << ", " << t << " " << c;
            EXPECT_NEAR(right.off_axis_deg, left.off_axis_deg, Twin::angle_tol) << a << ", " << t << " " << c;
            if (level) {
                Pixel below = twin.forward({c.pan + a, -t});
                EXPECT_TRUE(mirrored(right.y, below.y, c.height)) << right.y << " and " << below.y << " at " << a << ", " << t << " " << c;
                EXPECT_NEAR(right.x, below.x, 1) << a << ", " << t << " " << c;
            }
        }
    }
    for (int x : {0, c.width / 7, c.width / 3, c.width / 2 - 10}) {
        for (int y : {c.height / 9, c.height / 2, c.height - c.height / 5}) {
            Dir a = twin.relative(x, y), b = twin.relative(c.width - x, y);
            EXPECT_NEAR(signed_pan(a.pan + b.pan), 0.0, 2 * Twin::angle_tol) << x << ", " << y << " " << c;
            EXPECT_NEAR(a.tilt, b.tilt, 2 * Twin::angle_tol) << x << ", " << y << " " << c;
            if (level) {
                Dir m = twin.relative(x, c.height - y);
                EXPECT_NEAR(signed_pan(a.pan - m.pan), 0.0, 2 * Twin::angle_tol) << x << ", " << y << " " << c;
                EXPECT_NEAR(a.tilt, -m.tilt, 2 * Twin::angle_tol) << x << ", " << y << " " << c;
            }
        }
    }
}

// Mirroring a direction across the camera's vertical plane mirrors its pixel
// about the centre column; on a level camera mirroring it across the horizon
// mirrors it about the centre row.
TEST_P(EveryLensModel, MirrorImagesAboutTheAxes)
{
    for (const Camera &c : cameras(code(), false)) {
        symmetry<FloatTwin>(c);
        symmetry<FixedTwin>(c);
    }
}

template <class Twin>
void round_trip(const LensModelExpectations &e, const Camera &c)
{
    SCOPED_TRACE(std::string(Twin::name) + " twin");
    Twin twin(c);
    const double a_max = across[std::size(across) - 1] * c.hfov / 2 * rad, t_max = up[std::size(up) - 1] * c.vfov / 2 * rad;
    // A tilted camera sees its directions of constant tilt bent: a fifth more
    // covers the off-axis angle they reach.
    const double theta_max = 1.2 * std::acos(std::cos(a_max) * std::cos(t_max));
    const double tol = Twin::pixel_steps * std::sqrt(2.0) * pixel_deg(e, c, theta_max) + Twin::angle_tol;
    for (double fa : across) {
        for (double fu : up) {
            for (int side : {-1, 1}) {
                Dir d{c.pan + side * fa * c.hfov / 2, c.tilt - side * fu * c.vfov / 2};
                Pixel p = twin.forward(d);
                Dir back = twin.inverse(p.x, p.y);
                EXPECT_LT(separation(back, d), tol) << d.pan << ", " << d.tilt << " via " << p.x << ", " << p.y << " gave "
                                                   << back.pan << ", " << back.tilt << " " << c;
            }
        }
    }
    // Pixel -> direction -> pixel gives the pixel; rounding down may give the
    // one before, and the tilt's 0.016 % in q16 rows more on a narrow view.
    const bool q16 = Twin::pixel_steps == 1.0;
    const int slack = q16 ? 1 : 0;
    const int row_slack = slack + (q16 ? static_cast<int>(std::ceil(1.6e-4 * std::fabs(c.tilt) / (c.vfov / c.height))) : 0);
    for (int x : {10, c.width / 4 + 1, c.width / 2 + 1, c.width - 50}) {
        for (int y : {30, c.height / 2 + 1, c.height - 40}) {
            Dir d = twin.inverse(x, y);
            Pixel p = twin.forward(d);
            EXPECT_LE(p.x, x) << x << ", " << y << " " << c;
            EXPECT_GE(p.x, x - slack) << x << ", " << y << " " << c;
            EXPECT_LE(p.y, y) << x << ", " << y << " " << c;
            EXPECT_GE(p.y, y - row_slack) << x << ", " << y << " " << c;
        }
    }
}

TEST_P(EveryLensModel, RoundTripsThroughThePixel)
{
    for (const Camera &c : cameras(code(), false)) {
        round_trip<FloatTwin>(expected(), c);
        round_trip<FixedTwin>(expected(), c);
    }
}

// One listed direction: on this camera one pixel is about 0.03 degrees.
template <class Twin>
void listed_round_trip(int model)
{
    SCOPED_TRACE(std::string(Twin::name) + " twin");
    Twin twin(Camera{40.0, -25.0, model});
    Pixel p = twin.forward({52.0, -16.0});
    Dir d = twin.inverse(p.x, p.y);
    EXPECT_NEAR(signed_pan(d.pan), 52.0, 0.06);
    EXPECT_NEAR(d.tilt, -16.0, 0.06);
}

TEST_P(EveryLensModel, ListedRoundTrip)
{
    listed_round_trip<FloatTwin>(code());
    listed_round_trip<FixedTwin>(code());
}

template <class Twin>
void monotonic(const Camera &c)
{
    SCOPED_TRACE(std::string(Twin::name) + " twin");
    Twin twin(c);
    const int steps = 20;
    int last = 0;
    for (int i = -steps; i <= steps; ++i) {
        Pixel p = twin.forward({c.pan + 0.95 * c.hfov / 2 * i / steps, c.tilt});
        if (i > -steps) {
            EXPECT_GT(p.x, last) << i << " " << c;
        }
        last = p.x;
    }
    for (int i = -steps; i <= steps; ++i) {
        Pixel p = twin.forward({c.pan, c.tilt + 0.95 * c.vfov / 2 * i / steps});
        if (i > -steps) {
            EXPECT_LT(p.y, last) << i << " " << c;
        }
        last = p.y;
    }
    double last_angle = 0.0;
    for (int x = 0; x <= c.width; x += c.width / 32) {
        const double pan = signed_pan(twin.relative(x, c.height / 2).pan);
        if (x > 0) {
            EXPECT_GT(pan, last_angle) << x << " " << c;
        }
        last_angle = pan;
    }
    for (int y = 0; y <= c.height; y += c.height / 24) {
        Dir d = twin.relative(c.width / 2, y);
        if (y > 0) {
            EXPECT_LT(d.tilt, last_angle) << y << " " << c;
        }
        last_angle = d.tilt;
    }
}

// Beyond the picture too: the law grows all the way out to 80 degrees off
// the axis, where the widest law, the tangent, is within ten picture widths.
template <class Twin>
void monotonic_beyond_the_picture(int model)
{
    SCOPED_TRACE(std::string(Twin::name) + " twin");
    Twin twin(Camera{0.0, 0.0, model});
    int last = 0;
    for (double a = 0.0; a <= 80.0; a += 0.5) {
        Pixel p = twin.forward({a, 0.0});
        if (a > 0.0) {
            EXPECT_GT(p.x, last) << a;
        }
        last = p.x;
    }
}

// Pan grows to the right and tilt upwards, in both directions of the
// projection.
TEST_P(EveryLensModel, Monotonic)
{
    for (const Camera &c : cameras(code(), true)) {
        monotonic<FloatTwin>(c);
        monotonic<FixedTwin>(c);
    }
    monotonic_beyond_the_picture<FloatTwin>(code());
    monotonic_beyond_the_picture<FixedTwin>(code());
}

template <class Twin>
void edge(const Camera &c)
{
    SCOPED_TRACE(std::string(Twin::name) + " twin");
    Twin twin(c);
    // Rounding down may leave the edge pixel one short of it.
    const int slack = Twin::pixel_steps == 1.0 ? 1 : 0;
    auto on = [&](int got, int want) { return got <= want && got >= want - slack; };
    const double h = c.hfov / 2, v = c.vfov / 2;
    Pixel right = twin.forward({c.pan + h, 0.0}), left = twin.forward({c.pan - h, 0.0});
    Pixel top = twin.forward({c.pan, v}), bottom = twin.forward({c.pan, -v});
    EXPECT_TRUE(on(right.x, c.width)) << right.x << " " << c;
    EXPECT_TRUE(on(left.x, 0)) << left.x << " " << c;
    EXPECT_TRUE(on(top.y, 0)) << top.y << " " << c;
    EXPECT_TRUE(on(bottom.y, c.height)) << bottom.y << " " << c;
    EXPECT_NEAR(right.off_axis_deg, h, Twin::angle_tol) << c;
    EXPECT_NEAR(top.off_axis_deg, v, Twin::angle_tol) << c;
    Dir r = twin.relative(c.width, c.height / 2), l = twin.relative(0, c.height / 2);
    Dir t = twin.relative(c.width / 2, 0), b = twin.relative(c.width / 2, c.height);
    EXPECT_NEAR(signed_pan(r.pan), h, Twin::angle_tol) << c;
    EXPECT_NEAR(signed_pan(l.pan), -h, Twin::angle_tol) << c;
    EXPECT_NEAR(t.tilt, v, Twin::angle_tol) << c;
    EXPECT_NEAR(b.tilt, -v, Twin::angle_tol) << c;
}

// Half a field of view off the axis lies on the edge of the picture.
TEST_P(EveryLensModel, EdgeAtHalfTheFieldOfView)
{
    for (const Camera &c : cameras(code(), true)) {
        edge<FloatTwin>(c);
        edge<FixedTwin>(c);
    }
}

template <class Twin>
void follows_law(const LensModelExpectations &e, const Camera &c)
{
    SCOPED_TRACE(std::string(Twin::name) + " twin");
    Twin twin(c);
    const double norm = e.law(c.hfov / 2 * rad);
    // Rounding to the nearest is within half a pixel of the exact position,
    // rounding down within one below it; the float steps carry a thousandth
    // of a pixel more, q16 a tenth.
    const bool q16 = Twin::pixel_steps == 1.0;
    for (int i = 1; i <= 40; ++i) {
        const double theta = 0.98 * c.hfov / 2 * rad * i / 40;
        if (near_threshold(theta))
            continue;
        const double exact = c.width / 2.0 * (1.0 + applied_law(e, theta) / norm);
        Pixel p = twin.forward({c.pan + theta / rad, 0.0});
        EXPECT_GE(p.x, q16 ? exact - 1.1 : exact - 0.501) << theta / rad << " " << c;
        EXPECT_LE(p.x, q16 ? exact + 0.1 : exact + 0.501) << theta / rad << " " << c;
    }
    for (int x = c.width / 2 + 8; x <= c.width; x += c.width / 40) {
        const double rho = (2.0 * x / c.width - 1.0) * norm;
        const double theta = e.inverse_law(rho);
        if (near_threshold(theta))
            continue;
        const double exact = (theta < 0.1 ? std::asin(rho) : theta) / rad;
        EXPECT_NEAR(signed_pan(twin.relative(x, c.height / 2).pan), exact, Twin::angle_tol) << x << " " << c;
    }
}

// Along the horizon of a level camera the position is the law's, scaled so
// that half the field of view reaches the edge, and back.
TEST_P(EveryLensModel, FollowsItsLaw)
{
    for (const Camera &c : cameras(code(), true)) {
        follows_law<FloatTwin>(expected(), c);
        follows_law<FixedTwin>(expected(), c);
    }
}

template <class Twin>
void listed_pixel(int code, const LensModelExpectations::PixelAt &want)
{
    Twin twin(Camera{0.0, 0.0, code});
    Pixel p = twin.forward({10.0, 5.0});
    EXPECT_EQ(p.x, want.x) << Twin::name;
    EXPECT_EQ(p.y, want.y) << Twin::name;
}

TEST_P(EveryLensModel, ListedPixel)
{
    listed_pixel<FloatTwin>(code(), expected().float_at_10_5);
    listed_pixel<FixedTwin>(code(), expected().q16_at_10_5);
}

INSTANTIATE_TEST_SUITE_P(Models, EveryLensModel, ::testing::ValuesIn(lens_models),
                         [](const ::testing::TestParamInfo<LensModelCode> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vantro::test
