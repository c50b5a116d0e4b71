// The fixed-point projections split into what depends on the camera alone and
// what each point adds, so that a batch computes the first part once.
//
// The single-point calls and the batches run the same per-point code on the
// same camera values and give the same bits. The fixed-point math functions
// are pure, so each sine and cosine is evaluated once where several steps use
// it, and the camera tilt's ones once per call.
#pragma once

#include <cmath>
#include <cstddef>

#include "angles/pan.h"
#include "projection/fixed.h"
#include "projection/screen.h"

namespace vantro::projection {

// ---- direction to pixel -----------------------------------------------------

// Near the horizon a direction far to the side (or behind) is taken as 89
// degrees to the side, so that it lands far outside the picture on its own
// side instead of being mirrored in front of the camera.
inline q16 limit_near_horizon(q16 d, q16 tilt)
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

inline q16 clamp_ten(q16 v) { return v < -q16_ten ? -q16_ten : (v > q16_ten ? q16_ten : v); }

// A field of view whose half in radians rounds to 0 (raw -56 to 56, 0
// included) has no edge in q16: every model's normaliser of it is 0, and a
// position would be divided by it. Such a view, like one with no field of
// view, gives the centre with angle 0.
inline bool edge_rounds_to_zero(q16 fov) { return half_fov_rad(fov) == 0; }

struct FixedForwardView {
    bool centre;  // a field of view without an edge: the centre, angle 0
    int model;
    int width;
    int height;
    q16 p0;
    q16 hfov;
    q16 vfov;
    q16 cos_k;  // of the camera tilt
    q16 sin_k;
};

inline FixedForwardView fixed_forward_view(const vantro_context &ctx)
{
    FixedForwardView v{};
    v.model = ctx.projection_type;
    v.p0 = context::pan_x(ctx);
    const q16 k = context::tilt_x(ctx);
    v.hfov = context::horiz_fov_x(ctx);
    v.width = ctx.pic_width;
    v.height = ctx.pic_height;
    v.vfov = context::vert_fov_x(ctx);
    // A zero or negative picture size is no reason to stop: the pixel is a
    // product with it, and the rotation's float conversions turn the
    // infinities and NaNs of a zero size into ints by the saturating rule.
    v.centre = edge_rounds_to_zero(v.vfov) || edge_rounds_to_zero(v.hfov);
    if (v.centre)
        return v;
    const q16 kr = q16_deg_to_rad(k);
    v.cos_k = fx_cos(kr);
    v.sin_k = fx_sin(kr);
    return v;
}

struct NormaliserPair {
    q16 h;
    q16 v;
};

// Normalisers of the model a point ends up with, computed when asked.
struct FixedNormalisersOnDemand {
    const FixedForwardView &view;
    NormaliserPair operator()(int model) const { return {normaliser(view.hfov, model), normaliser(view.vfov, model)}; }
};

// The same for the camera's model and the equidistant fallback of model 2,
// computed once.
struct FixedStoredNormalisers {
    int model;
    NormaliserPair own;
    NormaliserPair equidistant;
    explicit FixedStoredNormalisers(const FixedForwardView &view) : model(view.model), own{0, 0}, equidistant{0, 0}
    {
        if (view.centre)
            return;
        own = {normaliser(view.hfov, view.model), normaliser(view.vfov, view.model)};
        if (view.model == 2)
            equidistant = {normaliser(view.hfov, 1), normaliser(view.vfov, 1)};
    }
    NormaliserPair operator()(int m) const { return m == model ? own : equidistant; }
};

// The per-point steps in stages, each ending at the math calls the next
// stage needs, as in the float kernels: a batch runs each stage over a block
// of points so that the block's calls overlap; every point gets the same
// steps either way.

// Stage 1: the direction in the camera frame (fixed sines and cosines).
struct FixedDirection {
    q16 u;  // right
    q16 v;  // up
    q16 z;  // along the axis
};

inline FixedDirection fixed_forward_direction(const FixedForwardView &view, q16 pan, q16 tilt)
{
    const q16 d = limit_near_horizon(angles::signed_pan_difference(pan, view.p0), tilt);
    const q16 dr = q16_deg_to_rad(d);
    const q16 tr = q16_deg_to_rad(tilt);
    const q16 cos_t = fx_cos(tr);
    const q16 sin_t = fx_sin(tr);

    const q16 a = q16_mul(fx_cos(dr), cos_t);
    const q16 u = q16_mul(fx_sin(dr), cos_t);
    const q16 z = q16_add(q16_mul(a, view.cos_k), q16_mul(sin_t, view.sin_k));
    const q16 v = q16_sub(q16_mul(sin_t, view.cos_k), q16_mul(a, view.sin_k));
    return {u, v, z};
}

// Stage 2: the off-axis angle (fixed square root, asin).
struct FixedAngle {
    q16 r;      // sine of the off-axis angle
    q16 theta;  // rad, folded into [0, pi/2]
};

inline FixedAngle fixed_forward_angle(q16 z)
{
    const q16 r = fx_sqrt(q16_sub(q16_one, q16_mul(z, z)));
    // asin of the sine folds a direction behind the camera onto its mirror
    // image in front; z tells the two apart at the end.
    return {r, q16_from_float(fm::asinf(q16_to_float(r)))};
}

// Stage 3: the lens law, the normalisation and the pixel (up to one sin or
// tan).
template <class Normalisers>
inline q16 fixed_forward_finish(const vantro_context &ctx, const FixedForwardView &view,
                                const Normalisers &normalisers, int *px, int *py, FixedDirection d,
                                FixedAngle angle)
{
    const q16 r = angle.r;
    const q16 theta = angle.theta;
    q16 u = d.u;
    q16 v = d.v;
    int model = view.model;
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
        if (std::fabs(static_cast<double>(ang) - constants::half_pi) < 1e-5) {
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

    const q16 alpha = q16_rad_to_deg(theta);
    const q16 off_axis = d.z < 0 ? q16_sub(q16_deg180, alpha) : alpha;

    const NormaliserPair n = normalisers(model);
    // A sine or tangent of a half field of view can round to 0 (a rectilinear
    // fov of about 359.94 degrees): the position has no quotient there. The
    // pixel is then the centre, as for a view without a field of view, but
    // the angle off the axis does not depend on the picture and is the true
    // one.
    if (n.h == 0 || n.v == 0) {
        *px = view.width >> 1;
        *py = view.height >> 1;
        return off_axis;
    }
    const q16 sx = q16_div(u, n.h);
    const q16 sy = q16_div(v, n.v);

    const q16 xn = clamp_ten(q16_add(q16_halve(sx), q16_half));
    const q16 yn = clamp_ten(q16_sub(q16_half, q16_halve(sy)));
    const int cx = q16_to_int(q16_mul(q16_from_int(view.width), xn));
    const int cy = q16_to_int(q16_mul(yn, q16_from_int(view.height)));

    rotate_pixel(ctx, to_displayed, cx, cy, px, py);
    return off_axis;
}

template <class Normalisers>
inline q16 project_point_x(const vantro_context &ctx, const FixedForwardView &view, const Normalisers &normalisers,
                           int *px, int *py, q16 pan, q16 tilt)
{
    // Without a field of view there is nothing to project onto: the centre
    // in whole pixels (halves rounded down), unrotated.
    if (view.centre) {
        *px = view.width >> 1;
        *py = view.height >> 1;
        return 0;
    }
    const FixedDirection d = fixed_forward_direction(view, pan, tilt);
    return fixed_forward_finish(ctx, view, normalisers, px, py, d, fixed_forward_angle(d.z));
}

// Points per block of a batch.
inline constexpr size_t fixed_batch_block = 16;

// project_point_x for points [0, count); the off-axis angle through
// `angle_out(i, angle)`.
template <class AngleOut>
inline void project_points_x(const vantro_context &ctx, const FixedForwardView &view, int *px, int *py,
                             const q16 *pan, const q16 *tilt, size_t count, AngleOut &&angle_out)
{
    if (view.centre) {
        for (size_t i = 0; i < count; ++i) {
            px[i] = view.width >> 1;
            py[i] = view.height >> 1;
            angle_out(i, 0);
        }
        return;
    }
    const FixedStoredNormalisers normalisers(view);
    FixedDirection d[fixed_batch_block];
    FixedAngle a[fixed_batch_block];
    for (size_t start = 0; start < count; start += fixed_batch_block) {
        const size_t n = count - start < fixed_batch_block ? count - start : fixed_batch_block;
        for (size_t j = 0; j < n; ++j)
            d[j] = fixed_forward_direction(view, pan[start + j], tilt[start + j]);
        for (size_t j = 0; j < n; ++j)
            a[j] = fixed_forward_angle(d[j].z);
        for (size_t j = 0; j < n; ++j) {
            const size_t i = start + j;
            angle_out(i, fixed_forward_finish(ctx, view, normalisers, &px[i], &py[i], d[j], a[j]));
        }
    }
}

// ---- pixel to direction -------------------------------------------------------

// Positions beyond the right or bottom edge count as on it; the other sides
// are taken as they are.
inline q16 limit_to_edge(int p, int size)
{
    q16 v = q16_from_int(p);
    q16 edge = q16_from_int(size);
    return v > edge ? edge : v;
}

struct FixedInverseView {
    bool own_direction;  // a field of view of 0 or no picture: the camera's direction
    bool flip;           // the q16 tilt is beyond +-90: the picture is upside down
    bool over;           // the float tilt is beyond +-90: the quadrant rule of a camera tilted over
    int model;
    int width;
    int height;
    float kf;  // the camera tilt as float
    q16 p0;
    q16 k0;
    q16 nh;  // normalisers of the fields of view
    q16 nv;
    q16 ck;  // cosine and sine of the tilt the picture is turned by
    q16 sk;
};

inline FixedInverseView fixed_inverse_view(const vantro_context &ctx)
{
    FixedInverseView v{};
    v.model = ctx.projection_type;
    v.width = ctx.pic_width;
    v.height = ctx.pic_height;
    v.kf = context::tilt_f(ctx);
    v.p0 = context::pan_x(ctx);
    v.k0 = context::tilt_x(ctx);
    const q16 vfov = context::vert_fov_x(ctx);
    const q16 hfov = context::horiz_fov_x(ctx);
    // Only a field of view of exactly 0 has no picture plane. One whose half
    // in radians rounds to 0 (raw 1 to 56) has a normaliser of 0: that axis
    // of the plane collapses onto the centre line and the direction follows
    // from the other axis alone. Nothing here divides by a normaliser.
    v.own_direction = vfov == 0 || hfov == 0 || v.width == 0 || v.height == 0;
    if (v.own_direction)
        return v;

    // A camera tilted over the zenith or nadir sees the picture upside down.
    q16 k = v.k0;
    v.flip = std::fabs(q16_to_float(v.k0)) > 90.0f;
    if (v.flip)
        k = v.k0 > q16_deg90 ? q16_sub(q16_deg180, v.k0) : q16_sub(-q16_deg180, v.k0);
    v.over = std::fabs(v.kf) > 90.0f;

    v.nh = normaliser(hfov, v.model);
    v.nv = normaliser(vfov, v.model);
    v.ck = fx_cos(q16_deg_to_rad(k));
    v.sk = fx_sqrt(q16_sub(q16_one, q16_mul(v.ck, v.ck)));
    if (k < 0)
        v.sk = q16_mul(v.sk, q16_minus_one);
    return v;
}

// Stage 1: the picture-plane point and its off-axis angle (fixed square
// root, atan or asin).
struct FixedPlanePoint {
    q16 u;  // right
    q16 v;  // up
    q16 q;  // u^2 + v^2
    q16 rho;
    q16 theta;
};

inline FixedPlanePoint fixed_plane_point(const vantro_context &ctx, const FixedInverseView &view, int x, int y)
{
    rotate_pixel(ctx, to_camera, x, y, &x, &y);
    const q16 X = limit_to_edge(x, view.width);
    const q16 Y = limit_to_edge(y, view.height);
    q16 sx = q16_double(q16_sub(q16_div(X, q16_from_int(view.width)), q16_half));
    q16 sy = q16_double(q16_sub(q16_half, q16_div(Y, q16_from_int(view.height))));
    if (view.flip) {
        sx = q16_mul(sx, q16_minus_one);
        sy = q16_mul(sy, q16_minus_one);
    }

    const q16 u = q16_mul(view.nh, sx);
    const q16 v = q16_mul(view.nv, sy);
    const q16 q = q16_add(q16_mul(u, u), q16_mul(v, v));
    const q16 rho = fx_sqrt(q);

    const float a = q16_to_float(rho);
    q16 theta;
    if (view.model == 0)
        // Beyond the lens's 90-degree circle there is no direction; the
        // nearest one, 90 degrees off the axis in the pixel's bearing, is
        // taken instead of the NaN of the arc sine.
        theta = q16_from_float(fm::asinf(fm::clamp_unit(a)));
    else if (view.model == 1)
        theta = q16_from_float(a);
    else
        theta = q16_from_float(fm::atanf(a));
    return {u, v, q, rho, theta};
}

// Stage 2: the unit direction (fixed sine and square root), turned by the
// camera tilt.
struct FixedTurned {
    q16 x;  // right
    q16 A;  // sine of the elevation
    q16 B;  // forward, in the horizontal plane of the camera's pan
};

inline FixedTurned fixed_turned_direction(const FixedInverseView &view, const FixedPlanePoint &p)
{
    q16 cx, cy, cz;  // unit direction: right, up, forward
    if (p.rho != 0 && p.theta > small_angle) {
        const q16 s = fx_sin(p.theta);
        cz = fx_sqrt(q16_sub(q16_one, q16_mul(s, s)));
        cx = q16_div(q16_mul(p.u, s), p.rho);
        cy = q16_div(q16_mul(p.v, s), p.rho);
    } else {
        cx = p.u;
        cy = p.v;
        cz = fx_sqrt(q16_sub(q16_one, p.q));
    }

    const q16 ck = view.ck;
    const q16 sk = view.sk;
    const q16 A = q16_add(q16_mul(cz, sk), q16_mul(ck, cy));
    const q16 B = q16_sub(q16_mul(ck, cz), q16_mul(sk, cy));
    return {cx, A, B};
}

// Stage 3: tilt and pan (asin, atan).
inline void fixed_inverse_finish(const FixedInverseView &view, const FixedTurned &d, q16 *pan_out, q16 *tilt_out)
{
    // Near the zenith or nadir rounding can carry the sine of the elevation a
    // raw unit past 1; the arc sine would give NaN there.
    const float af = fm::clamp_unit(q16_to_float(d.A));
    float t = static_cast<float>(std::asin(static_cast<double>(af)) * constants::rtod_wide);

    const float xf = q16_to_float(d.x);
    const float bf = q16_to_float(d.B);
    const float kf = view.kf;
    q16 pan;
    bool correct;
    if (xf == 0.0f && bf == 0.0f) {
        pan = view.p0;
        correct = view.over;
    } else {
        const q16 o = q16_from_float(static_cast<float>(std::atan(static_cast<double>(xf / bf)) * constants::rtod_wide));
        pan = q16_add(view.p0, o);
        correct = view.over ? bf >= 0.0f : bf < 0.0f;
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

    *pan_out = angles::wrap_once(pan);
    *tilt_out = q16_from_float(t);
}

inline void unproject_point_x(const vantro_context &ctx, const FixedInverseView &view, q16 *pan_out, q16 *tilt_out,
                              int x, int y)
{
    if (view.own_direction) {
        *pan_out = view.p0;
        *tilt_out = view.k0;
        return;
    }
    fixed_inverse_finish(view, fixed_turned_direction(view, fixed_plane_point(ctx, view, x, y)), pan_out, tilt_out);
}

// unproject_point_x for the pixels [0, count), in stages over blocks.
inline void unproject_pixels_x(const vantro_context &ctx, const FixedInverseView &view, q16 *pan, q16 *tilt,
                               const int *px, const int *py, size_t count)
{
    if (view.own_direction) {
        for (size_t i = 0; i < count; ++i) {
            pan[i] = view.p0;
            tilt[i] = view.k0;
        }
        return;
    }
    FixedPlanePoint p[fixed_batch_block];
    FixedTurned d[fixed_batch_block];
    for (size_t start = 0; start < count; start += fixed_batch_block) {
        const size_t n = count - start < fixed_batch_block ? count - start : fixed_batch_block;
        for (size_t j = 0; j < n; ++j)
            p[j] = fixed_plane_point(ctx, view, px[start + j], py[start + j]);
        for (size_t j = 0; j < n; ++j)
            d[j] = fixed_turned_direction(view, p[j]);
        for (size_t j = 0; j < n; ++j)
            fixed_inverse_finish(view, d[j], &pan[start + j], &tilt[start + j]);
    }
}

// What the relative form takes from the context besides the inverse view.
struct FixedRelativeView {
    bool dewarp;
    int width;
    int height;
    q16 p0;
    q16 k0;
    q16 hfov;
    q16 vfov;
};

inline FixedRelativeView fixed_relative_view(const vantro_context &ctx)
{
    FixedRelativeView v{};
    v.p0 = context::pan_x(ctx);
    v.k0 = context::tilt_x(ctx);
    v.dewarp = context::dewarp_status(ctx);
    v.height = ctx.pic_height;
    v.width = ctx.pic_width;
    if (v.dewarp) {
        v.vfov = context::vert_fov_x(ctx);
        v.hfov = context::horiz_fov_x(ctx);
    }
    return v;
}

// `inverse` is consulted only without the dewarp status.
inline void unproject_point_x_rel(const vantro_context &ctx, const FixedRelativeView &rel,
                                  const FixedInverseView &inverse, q16 *dpan, q16 *dtilt, int x, int y)
{
    q16 pan, tilt;
    if (!rel.dewarp) {
        unproject_point_x(ctx, inverse, &pan, &tilt, x, y);
    } else if (rel.width == 0 || rel.height == 0) {
        // No picture: the camera's own direction.
        pan = rel.p0;
        tilt = rel.k0;
    } else {
        // A dewarped picture maps position linearly to angle: the pan across
        // the whole picture is absolute, the tilt relative to the camera's.
        rotate_pixel(ctx, to_camera, x, y, &x, &y);
        // Rows below the picture wrap round to its top.
        if (y > rel.height)
            y = y % rel.height;
        const q16 Y = limit_to_edge(y, rel.height);
        const q16 X = limit_to_edge(x, rel.width);
        pan = q16_sub(q16_mul(rel.hfov, q16_div(X, q16_from_int(rel.width))), q16_mul(rel.hfov, q16_half));
        pan = angles::wrap_once(pan);
        tilt = q16_add(rel.k0, q16_sub(q16_mul(rel.vfov, q16_half),
                                       q16_mul(rel.vfov, q16_div(Y, q16_from_int(rel.height)))));
    }
    *dpan = angles::reduce_turns(q16_sub(pan, rel.p0));
    *dtilt = angles::reduce_turns(q16_sub(tilt, rel.k0));
}

}  // namespace vantro::projection
