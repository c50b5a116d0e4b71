// Pixel to direction in fixed point, absolute and relative to the camera.
#include <cmath>

#include "projection/fixed.h"
#include "projection/screen.h"

namespace vantro::projection {

namespace {

// Positions beyond the right or bottom edge count as on it; the other sides
// are taken as they are.
q16 limit_to_edge(int p, int size)
{
    q16 v = q16_from_int(p);
    q16 edge = q16_from_int(size);
    return v > edge ? edge : v;
}

// Whole turns off a difference until it lies within [-360, 360].
q16 reduce_turns(q16 d)
{
    while (d > q16_deg360)
        d = q16_sub(d, q16_deg360);
    while (d < -q16_deg360)
        d = q16_add(d, q16_deg360);
    return d;
}

// A fixed-point angle that the arithmetic cannot tell from no angle at all.
bool no_fov(q16 fov) { return fov == 0 || half_fov_rad(fov) == 0; }

}  // namespace

void to_ptz_x(const vantro_context &ctx, q16 *pan_out, q16 *tilt_out, int x, int y)
{
    const int model = ctx.projection_type;
    const int width = ctx.pic_width;
    const int height = ctx.pic_height;
    const float kf = context::tilt_f(ctx);
    const q16 p0 = context::pan_x(ctx);
    const q16 k0 = context::tilt_x(ctx);
    const q16 vfov = context::vert_fov_x(ctx);
    const q16 hfov = context::horiz_fov_x(ctx);

    // No field of view or no picture: every pixel is the camera's own
    // direction.
    if (no_fov(vfov) || no_fov(hfov) || width == 0 || height == 0) {
        *pan_out = p0;
        *tilt_out = k0;
        return;
    }

    rotate_pixel(ctx, to_camera, x, y, &x, &y);
    const q16 X = limit_to_edge(x, width);
    const q16 Y = limit_to_edge(y, height);
    q16 sx = q16_double(q16_sub(q16_div(X, q16_from_int(width)), q16_half));
    q16 sy = q16_double(q16_sub(q16_half, q16_div(Y, q16_from_int(height))));

    // A camera tilted over the zenith or nadir sees the picture upside down.
    q16 k = k0;
    if (std::fabs(q16_to_float(k0)) > 90.0f) {
        sx = q16_mul(sx, q16_minus_one);
        sy = q16_mul(sy, q16_minus_one);
        k = k0 > q16_deg90 ? q16_sub(q16_deg180, k0) : q16_sub(-q16_deg180, k0);
    }

    const q16 u = q16_mul(normaliser(hfov, model), sx);
    const q16 v = q16_mul(normaliser(vfov, model), sy);
    const q16 q = q16_add(q16_mul(u, u), q16_mul(v, v));
    const q16 rho = fx_sqrt(q);

    const float a = q16_to_float(rho);
    q16 theta;
    if (model == 0)
        // Beyond the lens's 90-degree circle there is no direction; the
        // nearest one, 90 degrees off the axis in the pixel's bearing, is
        // taken instead of the NaN of the arc sine.
        theta = q16_from_float(fm::asinf(fm::clamp_unit(a)));
    else if (model == 1)
        theta = q16_from_float(a);
    else
        theta = q16_from_float(fm::atanf(a));

    q16 cx, cy, cz;  // unit direction: right, up, forward
    if (rho != 0 && theta > small_angle) {
        const q16 s = fx_sin(theta);
        cz = fx_sqrt(q16_sub(q16_one, q16_mul(s, s)));
        cx = q16_div(q16_mul(u, s), rho);
        cy = q16_div(q16_mul(v, s), rho);
    } else {
        cx = u;
        cy = v;
        cz = fx_sqrt(q16_sub(q16_one, q));
    }

    const q16 ck = fx_cos(q16_deg_to_rad(k));
    q16 sk = fx_sqrt(q16_sub(q16_one, q16_mul(ck, ck)));
    if (k < 0)
        sk = q16_mul(sk, q16_minus_one);

    const q16 A = q16_add(q16_mul(cz, sk), q16_mul(ck, cy));
    // Near the zenith or nadir rounding can carry the sine of the elevation a
    // raw unit past 1; the arc sine would give NaN there.
    const float af = fm::clamp_unit(q16_to_float(A));
    float t = static_cast<float>(std::asin(static_cast<double>(af)) * rtod_d);
    const q16 B = q16_sub(q16_mul(ck, cz), q16_mul(sk, cy));

    const float xf = q16_to_float(cx);
    const float bf = q16_to_float(B);
    const bool over = std::fabs(kf) > 90.0f;
    q16 pan;
    bool correct;
    if (xf == 0.0f && bf == 0.0f) {
        pan = p0;
        correct = over;
    } else {
        const q16 o = q16_from_float(static_cast<float>(std::atan(static_cast<double>(xf / bf)) * rtod_d));
        pan = q16_add(p0, o);
        correct = over ? bf >= 0.0f : bf < 0.0f;
    }
    // Directions over the zenith or nadir keep the camera's side of the pan
    // and get a tilt beyond 90 instead.
    if (correct) {
        t = t >= 0.0f ? 180.0f - t : -180.0f - t;
        if (kf > 0.0f && af < 0.0f)
            t = t + 360.0f;
        else if (kf < 0.0f && af >= 0.0f)
            t = t - 360.0f;
    }

    *pan_out = wrap_pan_once(pan);
    *tilt_out = q16_from_float(t);
}

void to_ptz_x_rel(const vantro_context &ctx, q16 *dpan, q16 *dtilt, int x, int y)
{
    const q16 p0 = context::pan_x(ctx);
    const q16 k0 = context::tilt_x(ctx);
    q16 pan, tilt;
    if (!context::dewarp_status(ctx)) {
        to_ptz_x(ctx, &pan, &tilt, x, y);
    } else {
        // A dewarped picture maps position linearly to angle: the pan across
        // the whole picture is absolute, the tilt relative to the camera's.
        const int height = ctx.pic_height;
        const int width = ctx.pic_width;
        const q16 k1 = context::tilt_x(ctx);
        const q16 vfov = context::vert_fov_x(ctx);
        const q16 hfov = context::horiz_fov_x(ctx);
        if (width == 0 || height == 0) {
            // No picture: the camera's own direction.
            pan = p0;
            tilt = k0;
        } else {
            rotate_pixel(ctx, to_camera, x, y, &x, &y);
            // Rows below the picture wrap round to its top.
            if (y > height)
                y = y % height;
            const q16 Y = limit_to_edge(y, height);
            const q16 X = limit_to_edge(x, width);
            pan = q16_sub(q16_mul(hfov, q16_div(X, q16_from_int(width))), q16_mul(hfov, q16_half));
            pan = wrap_pan_once(pan);
            tilt = q16_add(k1, q16_sub(q16_mul(vfov, q16_half), q16_mul(vfov, q16_div(Y, q16_from_int(height)))));
        }
    }
    *dpan = reduce_turns(q16_sub(pan, p0));
    *dtilt = reduce_turns(q16_sub(tilt, k0));
}

}  // namespace vantro::projection

using namespace vantro::projection;

extern "C" {

VANTRO_API void vantro_to_ptz_x(const vantro_context *ctx, q16 *pan, q16 *tilt, int px, int py) noexcept
{
    to_ptz_x(*ctx, pan, tilt, px, py);
}

VANTRO_API void vantro_to_ptz_x_rel(const vantro_context *ctx, q16 *dpan, q16 *dtilt, int px, int py) noexcept
{
    to_ptz_x_rel(*ctx, dpan, dtilt, px, py);
}

}
