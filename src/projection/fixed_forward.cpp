// Direction to pixel in fixed point.
#include <cmath>

#include "projection/fixed.h"
#include "projection/screen.h"

namespace vantro::projection {

namespace {

// Pan difference folded once: an exact half turn gives -180 when the target
// pan is the larger one and +180 otherwise.
q16 pan_difference(q16 target, q16 camera)
{
    if (target > camera) {
        q16 d = q16_sub(target, camera);
        return d >= q16_deg180 ? q16_sub(d, q16_deg360) : d;
    }
    q16 e = q16_sub(camera, target);
    return e < q16_deg180 ? q16_neg(e) : q16_sub(q16_deg360, e);
}

// Near the horizon a direction far to the side (or behind) is taken as 89
// degrees to the side, so that it lands far outside the picture on its own
// side instead of being mirrored in front of the camera.
q16 limit_near_horizon(q16 d, q16 tilt)
{
    constexpr q16 window = 0x1DFFFF;  // just inside 30 degrees
    if (tilt < -window || tilt > window)
        return d;
    float df = q16_to_float(d);
    if (df < -89.0f)
        return -q16_deg89;
    if (df > 89.0f)
        return q16_deg89;
    return q16_from_float(df);
}

q16 clamp_ten(q16 v) { return v < -q16_ten ? -q16_ten : (v > q16_ten ? q16_ten : v); }

}  // namespace

q16 to_pixel_x(const vantro_context &ctx, int *px, int *py, q16 pan, q16 tilt)
{
    int model = ctx.projection_type;
    const q16 p0 = context::pan_x(ctx);
    const q16 k = context::tilt_x(ctx);
    const q16 hfov = context::horiz_fov_x(ctx);
    const int width = ctx.pic_width;
    const int height = ctx.pic_height;

    q16 d = limit_near_horizon(pan_difference(pan, p0), tilt);

    const q16 vfov = context::vert_fov_x(ctx);
    // Without a field of view or a picture there is nothing to project onto:
    // the centre in whole pixels (halves rounded down), unrotated.
    auto centre = [&]() -> q16 {
        *px = width >> 1;
        *py = height >> 1;
        return 0;
    };
    if (vfov == 0 || hfov == 0 || width == 0 || height == 0)
        return centre();

    const q16 dr = q16_deg_to_rad(d);
    const q16 tr = q16_deg_to_rad(tilt);
    const q16 kr = q16_deg_to_rad(k);

    const q16 a = q16_mul(fx_cos(dr), fx_cos(tr));
    q16 u = q16_mul(fx_sin(dr), fx_cos(tr));
    const q16 z = q16_add(q16_mul(a, fx_cos(kr)), q16_mul(fx_sin(tr), fx_sin(kr)));
    q16 v = q16_sub(q16_mul(fx_sin(tr), fx_cos(kr)), q16_mul(a, fx_sin(kr)));

    const q16 r = fx_sqrt(q16_sub(q16_one, q16_mul(z, z)));
    // asin of the sine folds a direction behind the camera onto its mirror
    // image in front; z tells the two apart at the end.
    const q16 theta = q16_from_float(fm::asinf(q16_to_float(r)));

    const float ang = q16_to_float(theta);
    float g;
    switch (model) {
    case 0:
        g = fm::sinf(ang);
        break;
    case 1:
        g = ang;
        break;
    case 2:
        // tan has no finite value at 90 degrees off axis: there the lens is
        // taken as equidistant, normalisers included.
        if (std::fabs(static_cast<double>(ang) - half_pi) < 1e-5) {
            model = 1;
            g = ang;
        } else {
            g = fm::tanf(ang);
        }
        break;
    default:
        g = fm::tanf(ang);
        break;
    }

    if (r != 0 && theta > small_angle) {
        const q16 G = q16_from_float(g);
        u = q16_mul(G, q16_div(u, r));
        v = q16_mul(G, q16_div(v, r));
    }

    const q16 nh = normaliser(hfov, model);
    const q16 nv = normaliser(vfov, model);
    // A field of view whose half in radians rounds to 0 (raw 1 to 56), or a
    // rectilinear one whose tangent does (about 359.94 degrees), has a zero
    // normaliser: it is a zero field of view to this arithmetic.
    if (nh == 0 || nv == 0)
        return centre();
    const q16 sx = q16_div(u, nh);
    const q16 sy = q16_div(v, nv);

    const q16 xn = clamp_ten(q16_add(q16_halve(sx), q16_half));
    const q16 yn = clamp_ten(q16_sub(q16_half, q16_halve(sy)));
    const int cx = q16_to_int(q16_mul(q16_from_int(width), xn));
    const int cy = q16_to_int(q16_mul(yn, q16_from_int(height)));

    rotate_pixel(ctx, to_displayed, cx, cy, px, py);

    const q16 alpha = q16_rad_to_deg(theta);
    return z < 0 ? q16_sub(q16_deg180, alpha) : alpha;
}

}  // namespace vantro::projection

using namespace vantro::projection;

extern "C" {

VANTRO_API q16 vantro_to_pixel_x2(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) noexcept
{
    return to_pixel_x(*ctx, px, py, pan, tilt);
}

VANTRO_API q16 vantro_to_pixel_x(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) noexcept
{
    return vantro_to_pixel_x2(ctx, px, py, pan, tilt);
}

}
