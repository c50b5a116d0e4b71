// Direction to picture, in float and in q16: every stage's float function is
// followed by its q16 twin, with the same name, the same steps in the same
// order and the same variable names. Where the twins differ on purpose the
// q16 one calls a named step that says why.
//
// The camera's part (ForwardView) is computed once per call, so that a batch
// shares it; a single call and a batch run the same per-point stages on the
// same camera values and give the same bits. The float steps round where the
// firmware rounds them: angles and most products in float, the math functions
// in double on widened floats, a few sums in double before one narrowing. The
// q16 steps round through the q16 helpers, and where the fixed-point math
// library has no function (arc sine, tangent, the sine law) go to float and
// back. Every stage is a template over the math type M (numbers/real_math.h)
// that makes its math calls.
#pragma once

#include <cstddef>

#include "angles/pan.h"
#include "context/context.h"
#include "numbers/constants.h"
#include "numbers/float_math.h"
#include "numbers/q16.h"
#include "numbers/real_math.h"
#include "projection/blocks.h"
#include "projection/lens_models.h"
#include "projection/projection.h"
#include "projection/screen.h"

namespace vantro::projection {

// ---- the camera's part ------------------------------------------------------

template <class N>
struct ForwardView;

template <>
struct ForwardView<float> {
    bool centre;  // no field of view: every direction goes to the centre with angle 0
    int code;
    int rot;
    float cam_pan_deg;
    float half_hfov_rad;
    float half_vfov_rad;
    double sin_k;  // of the camera tilt
    double cos_k;
};

template <>
struct ForwardView<q16> {
    bool centre;  // a field of view without an edge: the centre, angle 0
    int code;
    const vantro_context *ctx;  // the picture's size and rotation, for the pixel
    int width;
    int height;
    q16 cam_pan_deg;
    q16 half_hfov_rad;
    q16 half_vfov_rad;
    q16 sin_k;  // of the camera tilt
    q16 cos_k;
};

template <class M = RealMath>
[[gnu::always_inline]] inline ForwardView<float> forward_view_f(const vantro_context &ctx)
{
    ForwardView<float> v{};
    v.code = ctx.projection_type;
    v.rot = ctx.pic_rot;
    v.cam_pan_deg = context::pan_f(ctx);
    const float cam_tilt_deg = context::tilt_f(ctx);
    const float hfov_deg = context::horiz_fov_f(ctx);
    const float vfov_deg = context::vert_fov_f(ctx);
    v.centre = vfov_deg == 0.0f || hfov_deg == 0.0f;
    if (v.centre)
        return v;
    M::sincos(static_cast<double>(cam_tilt_deg * constants::dtor), &v.sin_k, &v.cos_k);
    v.half_hfov_rad = hfov_deg * 0.5f * constants::dtor;
    v.half_vfov_rad = vfov_deg * 0.5f * constants::dtor;
    return v;
}

template <class M = RealMath>
[[gnu::always_inline]] inline ForwardView<q16> forward_view_x(const vantro_context &ctx)
{
    // Every field is set below: a value-initialised view costs a memset on
    // the camera's target.
    ForwardView<q16> v;
    v.code = ctx.projection_type;
    v.ctx = &ctx;
    v.width = ctx.pic_width;
    v.height = ctx.pic_height;
    v.cam_pan_deg = context::pan_x(ctx);
    const q16 cam_tilt_deg = context::tilt_x(ctx);
    const q16 hfov_deg = context::horiz_fov_x(ctx);
    const q16 vfov_deg = context::vert_fov_x(ctx);
    // A field of view whose half in radians rounds to 0 (raw -56 to 56, 0
    // included) has no edge in q16: every model's normaliser of it is 0, and
    // a position would be divided by it. A zero or negative picture size is
    // no reason to stop: the pixel is a product with it, and the rotation's
    // float conversions turn the infinities and NaNs of a zero size into ints
    // by the saturating rule.
    v.half_hfov_rad = q16_mul(q16_halve(hfov_deg), q16_dtor);
    v.half_vfov_rad = q16_mul(q16_halve(vfov_deg), q16_dtor);
    v.centre = v.half_vfov_rad == 0 || v.half_hfov_rad == 0;
    v.sin_k = 0;
    v.cos_k = 0;
    if (v.centre)
        return v;
    const q16 cam_tilt_rad = q16_deg_to_rad(cam_tilt_deg);
    v.cos_k = M::fx_cos(cam_tilt_rad);
    v.sin_k = M::fx_sin(cam_tilt_rad);
    return v;
}

// The normalisers: where the edges of the picture lie in the picture plane.
template <class N>
struct Normalisers {
    N h;
    N v;
};

// Computed when a point asks for them (one point, one law).
template <class N, class M = RealMath>
struct NormalisersOnDemand {
    const ForwardView<N> &view;
    template <class Law, bool fell_back>
    Normalisers<N> get() const
    {
        return {Law::template normaliser<M>(view.half_hfov_rad), Law::template normaliser<M>(view.half_vfov_rad)};
    }
};

// Of the code's own row and of the near-right-angle one, computed once.
template <class N, class M = RealMath>
struct StoredNormalisers {
    Normalisers<N> own{};
    Normalisers<N> near_right_angle{};
    explicit StoredNormalisers(const ForwardView<N> &view)
    {
        if (view.centre)
            return;
        with_lens_model(view.code, [&](auto model) {
            using Model = decltype(model);
            own = {Model::template normaliser<M>(view.half_hfov_rad), Model::template normaliser<M>(view.half_vfov_rad)};
            if constexpr (Model::near_right_angle_rule)
                near_right_angle = {NearRightAngle::normaliser<M>(view.half_hfov_rad),
                                    NearRightAngle::normaliser<M>(view.half_vfov_rad)};
        });
    }
    template <class Law, bool fell_back>
    Normalisers<N> get() const
    {
        return fell_back ? near_right_angle : own;
    }
};

// ---- stage 1: the direction in the camera frame (sines and cosines) ---------

template <class N>
struct CamDirection {
    N u;  // right
    N v;  // up
    N z;  // along the axis
};

template <class M = RealMath>
[[gnu::always_inline]] inline CamDirection<float> forward_direction(const ForwardView<float> &view, float pan_deg, float tilt_deg)
{
    const float dp_deg = angles::signed_pan_difference(pan_deg, view.cam_pan_deg);
    double sin_dp, cos_dp, sin_t, cos_t;
    M::sincos(static_cast<double>(dp_deg * constants::dtor), &sin_dp, &cos_dp);
    M::sincos(static_cast<double>(tilt_deg * constants::dtor), &sin_t, &cos_t);

    const float a = static_cast<float>(cos_dp * cos_t);
    const float u = static_cast<float>(sin_dp * cos_t);
    const float s = static_cast<float>(sin_t);
    const float z = static_cast<float>(s * view.sin_k + a * view.cos_k);
    const float v = static_cast<float>(view.cos_k * s - view.sin_k * a);
    return {u, v, z};
}

// Near the horizon a direction far to the side (or behind) is taken as 89
// degrees to the side, so that it lands far outside the picture on its own
// side instead of being mirrored in front of the camera. Fixed point only:
// its pixels saturate where the float positions run on.
inline q16 limit_near_horizon(q16 dp_deg, q16 tilt_deg)
{
    constexpr q16 window = 0x1DFFFF;  // just inside 30 degrees
    if (tilt_deg < -window || tilt_deg > window)
        return dp_deg;
    const float dp = q16_to_float(dp_deg);
    if (dp < -89.0f)
        return -q16_deg89;
    if (dp > 89.0f)
        return q16_deg89;
    return q16_from_float(dp);
}

template <class M = RealMath>
[[gnu::always_inline]] inline CamDirection<q16> forward_direction(const ForwardView<q16> &view, q16 pan_deg, q16 tilt_deg)
{
    const q16 dp_deg = limit_near_horizon(angles::signed_pan_difference(pan_deg, view.cam_pan_deg), tilt_deg);
    const q16 dp_rad = q16_deg_to_rad(dp_deg);
    const q16 tilt_rad = q16_deg_to_rad(tilt_deg);
    const q16 cos_t = M::fx_cos(tilt_rad);
    const q16 sin_t = M::fx_sin(tilt_rad);

    const q16 a = q16_mul(M::fx_cos(dp_rad), cos_t);
    const q16 u = q16_mul(M::fx_sin(dp_rad), cos_t);
    const q16 s = sin_t;
    const q16 z = q16_add(q16_mul(a, view.cos_k), q16_mul(s, view.sin_k));
    const q16 v = q16_sub(q16_mul(s, view.cos_k), q16_mul(a, view.sin_k));
    return {u, v, z};
}

// ---- stage 2: the off-axis angle (square root, arc sine) --------------------

template <class R, class N>
struct OffAxis {
    R r;          // sine of the off-axis angle
    N theta_rad;  // folded into [0, pi/2]
};

// asin of the sine folds a direction behind the camera onto its mirror image
// in front; z tells the two apart at the end.
template <class M = RealMath>
[[gnu::always_inline]] inline OffAxis<double, float> forward_angle(float z)
{
    // r stays double into the scaling; narrowing it first changes the last
    // bit of many positions.
    const double r = off_axis_radius<M>(z);
    return {r, static_cast<float>(M::asin(r))};
}

template <class M = RealMath>
[[gnu::always_inline]] inline OffAxis<q16, q16> forward_angle(q16 z)
{
    const q16 r = M::fx_sqrt(q16_sub(q16_one, q16_mul(z, z)));
    return {r, q16_from_float(M::asinf(q16_to_float(r)))};
}

// ---- stage 3: the lens law, the normalisation, the position -----------------

template <class N>
struct LawValues {
    N g;  // the radial law at the point's angle (when radial)
    Normalisers<N> k;
};

// The law of the point (the code's row, or the near-right-angle one) at its
// angle, and its normalisers.
template <class M, class N, class Normalisers>
[[gnu::always_inline]] inline LawValues<N> law_values(int code, const Normalisers &normalisers, float theta_rad, N theta, bool is_radial)
{
    return with_forward_law(code, theta_rad, [&](auto law, auto fell_back) {
        using Law = decltype(law);
        return LawValues<N>{is_radial ? Law::template radius<M>(theta) : N{},
                            normalisers.template get<Law, decltype(fell_back)::value>()};
    });
}

template <class M = RealMath, class Normalisers>
[[gnu::always_inline]] inline Projected forward_finish(const ForwardView<float> &view, const Normalisers &normalisers,
                                CamDirection<float> d, OffAxis<double, float> angle)
{
    const float theta_rad = angle.theta_rad;
    const bool is_radial = beyond_small_angle(theta_rad);
    const LawValues<float> law = law_values<M>(view.code, normalisers, theta_rad, theta_rad, is_radial);
    float u = d.u;
    float v = d.v;
    if (is_radial) {
        const double g = law.g;
        u = static_cast<float>(static_cast<double>(u) / angle.r * g);
        v = static_cast<float>(static_cast<double>(v) / angle.r * g);
    }

    const float off_axis_deg = theta_rad * constants::rtod;
    const float angle_deg = d.z >= 0.0f ? off_axis_deg : 180.0f - off_axis_deg;

    const float x = u / law.k.h;
    const float y = v / law.k.v;
    return {rotate_to_displayed(view.rot, {x, y}), angle_deg};
}

// Positions beyond ten picture sizes from the centre are taken as there, so
// that the pixel products stay within q16. Fixed point only.
inline q16 clamp_ten(q16 v) { return v < -q16_ten ? -q16_ten : (v > q16_ten ? q16_ten : v); }

template <class M = RealMath, class Normalisers>
[[gnu::always_inline]] inline ProjectedPixel forward_finish(const ForwardView<q16> &view, const Normalisers &normalisers,
                                     CamDirection<q16> d, OffAxis<q16, q16> angle)
{
    const q16 theta_rad = angle.theta_rad;
    const bool is_radial = beyond_small_angle(theta_rad, angle.r);
    const LawValues<q16> law = law_values<M>(view.code, normalisers, q16_to_float(theta_rad), theta_rad, is_radial);
    q16 u = d.u;
    q16 v = d.v;
    if (is_radial) {
        const q16 g = law.g;
        u = q16_mul(g, q16_div(u, angle.r));
        v = q16_mul(g, q16_div(v, angle.r));
    }

    const q16 off_axis_deg = q16_rad_to_deg(theta_rad);
    const q16 angle_deg = d.z < 0 ? q16_sub(q16_deg180, off_axis_deg) : off_axis_deg;

    // A normaliser can round to 0 (the tangent of a rectilinear fov of about
    // 359.94 degrees): the position has no quotient there. The pixel is then
    // the centre, as for a view without a field of view, but the angle does
    // not depend on the picture and is the true one.
    if (law.k.h == 0 || law.k.v == 0)
        return {{view.width >> 1, view.height >> 1}, angle_deg};
    const q16 x = q16_div(u, law.k.h);
    const q16 y = q16_div(v, law.k.v);

    const q16 xn = clamp_ten(q16_add(q16_halve(x), q16_half));
    const q16 yn = clamp_ten(q16_sub(q16_half, q16_halve(y)));
    const int cx = q16_to_int(q16_mul(q16_from_int(view.width), xn));
    const int cy = q16_to_int(q16_mul(yn, q16_from_int(view.height)));
    ProjectedPixel p{{0, 0}, angle_deg};
    rotate_pixel(*view.ctx, to_displayed, cx, cy, &p.pixel.x, &p.pixel.y);
    return p;
}

// ---- one point and many ------------------------------------------------------

// What a view without a field of view gives every direction.
inline Projected centre_of(const ForwardView<float> &) { return {{0.0f, 0.0f}, 0.0f}; }

// The centre in whole pixels (halves rounded down), unrotated.
inline ProjectedPixel centre_of(const ForwardView<q16> &view) { return {{view.width >> 1, view.height >> 1}, 0}; }

template <class M = RealMath, class N, class Normalisers>
[[gnu::always_inline]] inline auto project_point(const ForwardView<N> &view, const Normalisers &normalisers, N pan_deg, N tilt_deg)
{
    if (view.centre)
        return centre_of(view);
    const CamDirection<N> d = forward_direction<M>(view, pan_deg, tilt_deg);
    return forward_finish<M>(view, normalisers, d, forward_angle<M>(d.z));
}

template <class M = RealMath, class N>
[[gnu::always_inline]] inline auto project_point(const ForwardView<N> &view, N pan_deg, N tilt_deg)
{
    return project_point<M>(view, NormalisersOnDemand<N, M>{view}, pan_deg, tilt_deg);
}

// project_point for points [0, count), through `out(i, projected)`.
template <class M = RealMath, class N, class Out>
inline void project_points(const ForwardView<N> &view, const N *pan_deg, const N *tilt_deg, size_t count,
                           Out &&out)
{
    if (view.centre) {
        for (size_t i = 0; i < count; ++i)
            out(i, centre_of(view));
        return;
    }
    const StoredNormalisers<N, M> normalisers(view);
    in_blocks(
        count, [&](size_t i) { return forward_direction<M>(view, pan_deg[i], tilt_deg[i]); },
        [&](const CamDirection<N> &d) { return forward_angle<M>(d.z); },
        [&](size_t i, const CamDirection<N> &d, const auto &angle) {
            out(i, forward_finish<M>(view, normalisers, d, angle));
        });
}

// One direction to its pixel in fixed point: the exported calls and the
// remote camera's mappings.
template <class M = RealMath>
[[gnu::always_inline]] inline ProjectedPixel to_pixel_x(const vantro_context &ctx, q16 pan_deg, q16 tilt_deg)
{
    return project_point<M>(forward_view_x<M>(ctx), pan_deg, tilt_deg);
}

}  // namespace vantro::projection
