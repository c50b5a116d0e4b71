// Agreement with the exact geometry: for directions well inside the picture
// the fixed-point projections must stay close to the same model evaluated in
// double precision. The listed cases pin single points; a wrong sign, a
// swapped component or a wrong normaliser shows up here for most directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "fixed_test_support.h"

using namespace vantro::test;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double rad = pi / 180.0;

// Small deterministic generator, the same sequence on every target.
struct Lcg {
    uint64_t s;
    double next()  // [0, 1)
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) * 0x1p-53;
    }
    double in(double lo, double hi) { return lo + (hi - lo) * next(); }
};

double law(int model, double theta)
{
    switch (model) {
    case 0:
        return std::sin(theta);
    case 1:
        return theta;
    default:
        return std::tan(theta);
    }
}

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
    double theta = c.model == 0 ? std::asin(rho) : c.model == 1 ? rho : std::atan(rho);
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
    c.pan = g.in(-180, 180);
    c.tilt = g.in(-60, 60);
    c.hfov = g.in(5, 90);
    c.vfov = g.in(0.4, 1.0) * c.hfov;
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
        for (int model : {0, 1, 2, 7}) {
            for (int i = 0; i < 2000; ++i) {
                Camera c = random_camera(g, model);
                apply(v, c);
                // Directions within 40 % of the fields of view from the axis.
                q16 pan = deg(c.pan + g.in(-0.4, 0.4) * c.hfov);
                q16 tilt = deg(c.tilt + g.in(-0.4, 0.4) * c.vfov);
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
        for (int model : {0, 1, 2, 7}) {
            for (int i = 0; i < 2000; ++i) {
                Camera c = random_camera(g, model);
                c.tilt = g.in(-40, 40);  // the picture stays below the zenith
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
                int px = static_cast<int>(g.in(0.05, 0.95) * c.width);
                int py = static_cast<int>(g.in(0.05, 0.95) * c.height);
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
