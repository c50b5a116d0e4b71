// A camera view for the fixed-point projection tests: pan 0, tilt 0, fields of
// view 60 x 40 degrees, a 1920 x 1080 picture, no rotation, rectilinear lens,
// in either number mode.
#pragma once

#include <cmath>
#include <cstdint>

#include "context/context.h"
#include "numbers/q16.h"
#include "vantro.h"

namespace vantro::test {

inline q16 deg(double d) { return static_cast<q16>(std::lround(d * 65536.0)); }
inline double value(q16 q) { return q / 65536.0; }

struct FixedView {
    vantro_context *ctx;

    explicit FixedView(bool float_mode = false) : ctx(context::create(float_mode, context::Calibration::skip))
    {
        vantro_set_pantilt_x(ctx, 0, 0);
        vantro_set_horiz_fov_x(ctx, deg(60));
        vantro_set_vert_fov_x(ctx, deg(40));
        vantro_set_pic_dim(ctx, 1920, 1080);
        vantro_set_pic_rot(ctx, 0);
        vantro_set_projection_type(ctx, 2);
    }
    ~FixedView() { context::destroy(ctx); }
    FixedView(const FixedView &) = delete;
    FixedView &operator=(const FixedView &) = delete;
    vantro_context *operator->() const { return ctx; }
};

}  // namespace vantro::test
