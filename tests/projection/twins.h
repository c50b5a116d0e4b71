// The two projection twins behind one small adaptor over their pixel forms,
// for tests that state a property once and run it through the float
// functions and the q16 functions. Each twin carries its own tolerances: the
// float twin rounds pixels to the nearest, the q16 twin rounds them down and
// carries one-raw roundings through every product.
#pragma once

#include <cmath>
#include <ostream>

#include "fixed_test_support.h"
#include "float_test_support.h"
#include "vantro.h"

namespace vantro::test {

inline constexpr double rad = 3.14159265358979323846 / 180.0;

struct Camera {
    double pan, tilt;
    int model;
    double hfov = 60.0, vfov = 40.0;
    int width = 1920, height = 1080;
};

inline std::ostream &operator<<(std::ostream &os, const Camera &c)
{
    return os << "camera{" << c.pan << ", " << c.tilt << " model " << c.model << " fov " << c.hfov << "x" << c.vfov
              << " " << c.width << "x" << c.height << "}";
}

struct Pixel {
    int x, y;
    double off_axis_deg;
};

struct Dir {
    double pan, tilt;  // degrees; tilts beyond +-90 run on over the pole
};

struct FloatTwin {
    static constexpr const char *name = "float";
    // Rounding to the nearest pixel: a direction comes back within half a
    // pixel on each axis.
    static constexpr double pixel_steps = 0.5;
    // Single-precision trigonometry on degrees of this size.
    static constexpr double angle_tol = 1e-3;

    Context ctx;
    explicit FloatTwin(const Camera &c)
        : ctx(make_context({.pan = float(c.pan),
                            .tilt = float(c.tilt),
                            .hfov = float(c.hfov),
                            .vfov = float(c.vfov),
                            .model = c.model,
                            .width = c.width,
                            .height = c.height}))
    {
    }
    Pixel forward(Dir d) const
    {
        Pixel p;
        p.off_axis_deg = vantro_to_pixel_f2(ctx.get(), &p.x, &p.y, float(d.pan), float(d.tilt));
        return p;
    }
    Dir inverse(int x, int y) const
    {
        float pan, tilt;
        vantro_to_ptz_f(ctx.get(), &pan, &tilt, x, y);
        return {pan, tilt};
    }
    Dir relative(int x, int y) const
    {
        float dp, dt;
        vantro_to_ptz_f_rel(ctx.get(), &dp, &dt, x, y);
        return {dp, dt};
    }
    // A half pixel is rounded up.
    static Pixel zero_fov_centre(const Camera &c) { return {(c.width + 1) / 2, (c.height + 1) / 2, 0.0}; }
    // Behind the camera the direction is placed as its mirror image in front.
    static bool clamps_at_the_horizon() { return false; }
};

struct FixedTwin {
    static constexpr const char *name = "q16";
    // Rounding down: a direction comes back within one pixel on each axis.
    static constexpr double pixel_steps = 1.0;
    // A q16 step is 1.5e-5; a handful of one-raw roundings through the
    // sines and square roots stay below 1e-4 in a component, 0.006 degrees.
    static constexpr double angle_tol = 0.01;

    FixedView view;
    explicit FixedTwin(const Camera &c)
    {
        vantro_set_pantilt_x(view.ctx, deg(c.pan), deg(c.tilt));
        vantro_set_horiz_fov_x(view.ctx, deg(c.hfov));
        vantro_set_vert_fov_x(view.ctx, deg(c.vfov));
        vantro_set_pic_dim(view.ctx, c.width, c.height);
        vantro_set_projection_type(view.ctx, c.model);
    }
    Pixel forward(Dir d) const
    {
        Pixel p;
        p.off_axis_deg = value(vantro_to_pixel_x2(view.ctx, &p.x, &p.y, deg(d.pan), deg(d.tilt)));
        return p;
    }
    Dir inverse(int x, int y) const
    {
        q16 pan, tilt;
        vantro_to_ptz_x(view.ctx, &pan, &tilt, x, y);
        return {value(pan), value(tilt)};
    }
    Dir relative(int x, int y) const
    {
        q16 dp, dt;
        vantro_to_ptz_x_rel(view.ctx, &dp, &dt, x, y);
        return {value(dp), value(dt)};
    }
    // Half sizes are rounded down.
    static Pixel zero_fov_centre(const Camera &c) { return {c.width / 2, c.height / 2, 0.0}; }
    // Within 30 degrees of the horizon a pan difference beyond 89 degrees is
    // taken as 89, which lands at the limit of ten picture widths.
    static bool clamps_at_the_horizon() { return true; }
};

// Angle between two directions, in degrees.
inline double separation(Dir a, Dir b)
{
    auto unit = [](Dir d, double v[3]) {
        v[0] = std::cos(d.tilt * rad) * std::sin(d.pan * rad);
        v[1] = std::cos(d.tilt * rad) * std::cos(d.pan * rad);
        v[2] = std::sin(d.tilt * rad);
    };
    double u[3], w[3];
    unit(a, u);
    unit(b, w);
    double dx = u[0] - w[0], dy = u[1] - w[1], dz = u[2] - w[2];
    return 2.0 * std::asin(std::fmin(1.0, std::sqrt(dx * dx + dy * dy + dz * dz) / 2.0)) / rad;
}

}  // namespace vantro::test
