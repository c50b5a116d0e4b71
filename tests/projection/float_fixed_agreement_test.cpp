// Agreement with the exact geometry: for directions well inside the picture
// the fixed-point projections must stay close to the same model evaluated in
// double precision. The listed cases pin single points; a wrong sign, a
// swapped component or a wrong normaliser shows up here for most directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "fixed_test_support.h"
#include "lens_model_expectations.h"
#include "support/lcg.h"

using namespace vantro::test;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rad = pi / 180.0;


double law(int model, double theta) { return expectations_of(model).law(theta); }

struct Camera {
    double pan, tilt, hfov, vfov;
    int model, width, height;
};

// Exact forward model: camera-picture pixel of a direction in front of the
// camera, as a real number; returns the off-axis angle in radians.
double ideal_pixel(const Camera &c, double pan, double tilt, double *px, double *py)
{
    double dp = std::remainder(pan - c.pan, 360.0) * rad;
    double t = tilt * rad, k = c.tilt * rad;
    double a = std::cos(dp) * std::cos(t);
    double u = std::sin(dp) * std::cos(t);
    double z = std::sin(t) * std::sin(k) + a * std::cos(k);
    double v = std::cos(k) * std::sin(t) - std::sin(k) * a;
    double r = std::sqrt(u * u + v * v);
    double theta = std::atan2(r, z);
    if (theta >= 0.1) {
        u = u / r * law(c.model, theta);
        v = v / r * law(c.model, theta);
    }
    double x = u / law(c.model, c.hfov * 0.5 * rad);
    double y = v / law(c.model, c.vfov * 0.5 * rad);
    *px = (x + 1.0) * 0.5 * c.width;
    *py = (1.0 - y) * 0.5 * c.height;
    return theta;
}

// The small-angle rule switches the radial law from sin to the model's at
// 0.1 rad, a step of up to 0.5 % in position; within a hair of it the two
// computations may fall on different sides, so those directions prove nothing.
bool near_threshold(double theta) { return std::fabs(theta - 0.1) < 0.002; }

// Exact inverse model: direction seen at a camera-picture pixel of a camera
// that is not tilted over, for positions whose direction stays in front of
// the camera's vertical plane; returns the off-axis angle in radians.
double ideal_direction(const Camera &c, int px, int py, double *pan, double *tilt)
{
    double sx = 2.0 * px / c.width - 1.0;
    double sy = 1.0 - 2.0 * py / c.height;
    double u = law(c.model, c.hfov * 0.5 * rad) * sx;
    double v = law(c.model, c.vfov * 0.5 * rad) * sy;
    double rho = std::hypot(u, v);
    double theta = expectations_of(c.model).inverse_law(rho);
    double x = u, y = v, z;
    if (theta >= 0.1) {
        x = u / rho * std::sin(theta);
        y = v / rho * std::sin(theta);
        z = std::cos(theta);
    } else {
        z = std::sqrt(1.0 - u * u - v * v);
    }
    double k = c.tilt * rad;
    double a = z * std::sin(k) + y * std::cos(k);
    double b = z * std::cos(k) - y * std::sin(k);
    *tilt = std::asin(a) / rad;
    *pan = std::remainder(c.pan + std::atan2(x, b) / rad, 360.0);
    return theta;
}

Camera random_camera(Lcg &g, int model)
{
    Camera c;
    c.pan = g.uniform(-180, 180);
    c.tilt = g.uniform(-60, 60);
    c.hfov = g.uniform(5, 90);
    c.vfov = g.uniform(0.4, 1.0) * c.hfov;
    c.model = model;
    c.width = 1920;
    c.height = 1080;
    return c;
}

void apply(const FixedView &v, const Camera &c)
{
    vantro_set_pantilt_x(v.ctx, deg(c.pan), deg(c.tilt));
    vantro_set_horiz_fov_x(v.ctx, deg(c.hfov));
    vantro_set_vert_fov_x(v.ctx, deg(c.vfov));
    vantro_set_projection_type(v.ctx, c.model);
    vantro_set_pic_dim(v.ctx, c.width, c.height);
}

TEST(Agreement, ForwardWithinTwoPixels)
{
    Lcg g{12345};
    int compared = 0;
    for (bool float_mode : {false, true}) {
        FixedView v(float_mode);
        for (const LensModelCode &m : lens_models) {
            const int model = m.code;
            for (int i = 0; i < 2000; ++i) {
                Camera c = random_camera(g, model);
                apply(v, c);
                // Directions within 40 % of the fields of view from the axis.
                q16 pan = deg(c.pan + g.uniform(-0.4, 0.4) * c.hfov);
                q16 tilt = deg(c.tilt + g.uniform(-0.4, 0.4) * c.vfov);
                // The ideal model sees exactly what the fixed-point call was given.
                Camera exact = c;
                exact.pan = value(deg(c.pan));
                exact.tilt = value(deg(c.tilt));
                exact.hfov = value(deg(c.hfov));
                exact.vfov = value(deg(c.vfov));
                double ex, ey;
                double theta = ideal_pixel(exact, value(pan), value(tilt), &ex, &ey);
                if (near_threshold(theta) || ex < 96 || ex > 1824 || ey < 54 || ey > 1026)
                    continue;
                int px, py;
                vantro_to_pixel_x2(v.ctx, &px, &py, pan, tilt);
                ASSERT_LE(std::fabs(px - ex), 2.0) << "model " << model << " case " << i << " at " << value(pan) << ", " << value(tilt);
                ASSERT_LE(std::fabs(py - ey), 2.0) << "model " << model << " case " << i;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 10000);
}

TEST(Agreement, InverseWithinFiveHundredthsOfADegree)
{
    Lcg g{67890};
    int compared = 0;
    for (bool float_mode : {false, true}) {
        FixedView v(float_mode);
        for (const LensModelCode &m : lens_models) {
            const int model = m.code;
            for (int i = 0; i < 2000; ++i) {
                Camera c = random_camera(g, model);
                c.tilt = g.uniform(-40, 40);  // the picture stays below the zenith
                // The sine of the camera tilt is taken as sqrt(1 - cos^2) in
                // q16, which has steps of up to 0.3 degrees next to the
                // horizon (0.2 degrees counts as 0, 0.3 as 0.316); away from
                // it the steps are far below the tolerance.
                if (std::fabs(c.tilt) < 2.0)
                    continue;
                apply(v, c);
                Camera exact = c;
                exact.pan = value(deg(c.pan));
                exact.tilt = value(deg(c.tilt));
                exact.hfov = value(deg(c.hfov));
                exact.vfov = value(deg(c.vfov));
                int px = static_cast<int>(g.uniform(0.05, 0.95) * c.width);
                int py = static_cast<int>(g.uniform(0.05, 0.95) * c.height);
                double epan, etilt;
                if (near_threshold(ideal_direction(exact, px, py, &epan, &etilt)))
                    continue;
                q16 pan, tilt;
                vantro_to_ptz_x(v.ctx, &pan, &tilt, px, py);
                ASSERT_LE(std::fabs(std::remainder(value(pan) - epan, 360.0)), 0.05)
                    << "model " << model << " case " << i;
                ASSERT_LE(std::fabs(value(tilt) - etilt), 0.05) << "model " << model << " case " << i << " at " << px << ", " << py;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 13000);
}

}  // namespace

namespace {

// The float and the fixed-point forms against each other, as the documentation
// states their agreement: on a 1920 x 1080 picture, pixels within 3 columns
// and 2 rows, directions within 0.03 degrees of each other (as an angle on
// the sphere, since the two may write one direction past the zenith in its
// other form) while the camera's tilt is 2 degrees or more from the horizon;
// within 2 degrees of it, where the q16 sine of the tilt moves in steps,
// within 4 columns, 3 rows and 0.25 degrees.
struct FormsApart {
    int columns = 0, rows = 0;
    double degrees = 0.0;
    int compared = 0;
};

double angle_between(double pan1, double tilt1, double pan2, double tilt2)
{
    auto unit = [](double pan, double tilt, double *v) {
        v[0] = std::cos(tilt * rad) * std::cos(pan * rad);
        v[1] = std::cos(tilt * rad) * std::sin(pan * rad);
        v[2] = std::sin(tilt * rad);
    };
    double a[3], b[3];
    unit(pan1, tilt1, a);
    unit(pan2, tilt2, b);
    const double chord = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                   (a[2] - b[2]) * (a[2] - b[2]));
    return 2.0 * std::asin(chord / 2.0) / rad;
}

FormsApart measure_forms(double min_tilt, double max_tilt, uint64_t seed)
{
    Lcg g{seed};
    FormsApart apart;
    FixedView fixed(false);
    FixedView floating(true);
    for (const LensModelCode &m : listed_lens_models) {
        const int model = m.code;
        for (int i = 0; i < 20000; ++i) {
            Camera c = random_camera(g, model);
            c.tilt = g.uniform(min_tilt, max_tilt) * (g.next() < 0.5 ? -1.0 : 1.0);
            apply(fixed, c);
            apply(floating, c);
            const q16 pan = deg(c.pan + g.uniform(-0.4, 0.4) * c.hfov);
            const q16 tilt = deg(c.tilt + g.uniform(-0.4, 0.4) * c.vfov);
            int fx, fy, xx, xy;
            vantro_to_pixel_f(floating.ctx, &fx, &fy, static_cast<float>(value(pan)), static_cast<float>(value(tilt)));
            vantro_to_pixel_x2(fixed.ctx, &xx, &xy, pan, tilt);
            if (fx >= 96 && fx <= 1824 && fy >= 54 && fy <= 1026) {
                apart.columns = std::max(apart.columns, std::abs(fx - xx));
                apart.rows = std::max(apart.rows, std::abs(fy - xy));
            }
            const int px = static_cast<int>(g.uniform(0.05, 0.95) * c.width);
            const int py = static_cast<int>(g.uniform(0.05, 0.95) * c.height);
            float pf, tf;
            q16 pq, tq;
            vantro_to_ptz_f(floating.ctx, &pf, &tf, px, py);
            vantro_to_ptz_x(fixed.ctx, &pq, &tq, px, py);
            apart.degrees = std::max(apart.degrees, angle_between(pf, tf, value(pq), value(tq)));
            ++apart.compared;
        }
    }
    std::printf("[ agreement ] camera tilt %g to %g: %d directions, %d columns, %d rows, %.4f degrees apart\n",
                min_tilt, max_tilt, apart.compared, apart.columns, apart.rows, apart.degrees);
    return apart;
}

TEST(Agreement, FloatAndFixedFormsAwayFromTheHorizon)
{
    const FormsApart a = measure_forms(2.0, 60.0, 4242);
    EXPECT_LE(a.columns, 3);
    EXPECT_LE(a.rows, 2);
    EXPECT_LE(a.degrees, 0.03);
    EXPECT_GE(a.degrees, 0.01) << "the forms are not bit-compatible: a sample that shows no difference is too small";
}

TEST(Agreement, FloatAndFixedFormsNextToTheHorizon)
{
    const FormsApart a = measure_forms(0.0, 2.0, 4343);
    EXPECT_LE(a.columns, 4);
    EXPECT_LE(a.rows, 3);
    EXPECT_LE(a.degrees, 0.25);
}

}  // namespace
