// Direction to picture, in float and in q16. The stages, in step order:
//   the camera's part (view_f, view_x): the camera's pan, the sine and
//     cosine of its tilt and the half fields of view, once per call, so
//     that a batch shares them; no_fov when there is no picture plane;
//   the normalisers of the code's law: where the picture's edges lie;
//   stage 1 (direction): the direction in the camera frame, right, up and
//     forward, from the pan difference and the tilt;
//   stage 2 (off_axis): the sine of the off-axis angle, and the angle;
//   stage 3 (finish): the lens law at that angle, the division by the
//     normalisers, the position and the off-axis angle, rotated into the
//     displayed picture (the q16 twin on to its pixel).
// project_point runs them for one point, project_points for many in blocks.
//
// Every stage's float function is followed by its q16 twin, with the same
// name, the same steps in the same order and the same variable names. Where
// the twins differ on purpose the q16 one calls a named step that says why.
// The stages are the members of ForwardKernels<M>, over the math type M
// (numbers/real_math.h) that makes their math calls; Forward is the
// library's, on RealMath.
//
// A single call and a batch run the same member functions on the same
// camera values under the build's strict float rules (no contraction, no
// fast-math), so they give the same bits whatever the compiler inlines. The
// float steps round where the firmware rounds them: angles and most
// products in float, the math functions in double on widened floats, a few
// sums in double before one narrowing. The q16 steps round through the q16
// helpers, and where the fixed-point math library has no function (arc
// sine, tangent, the sine law) go to float and back.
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
    bool no_fov;  // a field of view of 0: every direction goes to the centre with angle 0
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
    bool no_fov;  // a field of view without an edge: the centre, angle 0
    int code;
    const vantro_context *ctx;  // the picture's size and rotation, for the pixel
    bool identity_picture;      // its pixels may skip the rotation (unrotated_identity_picture)
    int width;
    int height;
    q16 cam_pan_deg;
    q16 half_hfov_rad;
    q16 half_vfov_rad;
    q16 sin_k;  // of the camera tilt
    q16 cos_k;
};

// The normalisers: where the edges of the picture lie in the picture plane.
template <class N>
struct Normalisers {
    N h;
    N v;
};

// ---- stage 1: the direction in the camera frame -----------------------------

template <class N>
struct CamDirection {
    N right;
    N up;
    N forward;  // along the axis
};

// Near the horizon a direction far to the side (or behind) is taken as 89
// degrees to the side, so that it lands far outside the picture on its own
// side instead of being mirrored in front of the camera. Fixed point only:
// its pixels saturate where the float positions run on.
//
// The rule is stated on the float value of dp (q16_to_float, below -89 or
// above 89, else q16_from_float back) and computed on the raw one, with the
// same result for every input (all 2^32 raw values agreed): the factor is
// 2^-16, so dp's float is below -89 exactly when the raw value's float is
// below -89 * 2^16, which is a float, and a rounded conversion never crosses
// a value it can represent; and a raw value within +-89 degrees is below
// 2^23, exact in float as are its halves, so q16_from_float gives it back.
inline q16 limit_near_horizon(q16 dp_deg, q16 tilt_deg)
{
    // Within the window exactly when the magnitude, taken on 32 bits without
    // a sign (INT32_MIN's is 2^31), is below 30 degrees: one compare with a
    // constant the instruction can hold.
    constexpr uint32_t window_end = 0x1E0000;  // 30 degrees: the window is just inside
    const uint32_t tilt_bits = static_cast<uint32_t>(tilt_deg);
    const uint32_t tilt_magnitude = tilt_deg < 0 ? 0u - tilt_bits : tilt_bits;
    if (tilt_magnitude >= window_end)
        return dp_deg;
    if (dp_deg < -q16_deg89)
        return -q16_deg89;
    if (dp_deg > q16_deg89)
        return q16_deg89;
    return dp_deg;
}

// ---- stage 2: the off-axis angle --------------------------------------------

template <class R, class N>
struct OffAxis {
    R r;          // sine of the off-axis angle
    N theta_rad;  // folded into [0, pi/2]
};

// ---- stage 3: the lens law, the normalisation, the position -----------------

template <class N>
struct LawValues {
    N g;  // the radial law at the point's angle (when radial)
    Normalisers<N> k;
};

// Positions beyond ten picture sizes from the centre are taken as there, so
// that the pixel products stay within q16. Fixed point only.
inline q16 clamp_ten(q16 v) { return v < -q16_ten ? -q16_ten : (v > q16_ten ? q16_ten : v); }

// ---- without a field of view --------------------------------------------------

// What a view without a field of view gives every direction.
inline Projected<float> without_fov(const ForwardView<float> &) { return {{0.0f, 0.0f}, 0.0f}; }

// The centre in whole pixels (halves rounded down), unrotated.
inline Projected<q16> without_fov(const ForwardView<q16> &view) { return {{view.width >> 1, view.height >> 1}, 0}; }

// ---- the stages ---------------------------------------------------------------

template <class M>
struct ForwardKernels {
    // ---- the camera's part ----

    [[gnu::always_inline]] static ForwardView<float> view_f(const vantro_context &ctx)
    {
        // Every field is set below: a value-initialised view can cost a memset
        // on the camera's target.
        ForwardView<float> v;
        v.code = ctx.projection_type;
        v.rot = ctx.pic_rot;
        v.cam_pan_deg = context::pan_f(ctx);
        const float cam_tilt_deg = context::tilt_f(ctx);
        const float hfov_deg = context::horiz_fov_f(ctx);
        const float vfov_deg = context::vert_fov_f(ctx);
        v.no_fov = vfov_deg == 0.0f || hfov_deg == 0.0f;
        v.half_hfov_rad = 0.0f;
        v.half_vfov_rad = 0.0f;
        v.sin_k = 0.0;
        v.cos_k = 0.0;
        if (v.no_fov)
            return v;
        M::sincos(static_cast<double>(cam_tilt_deg * constants::dtor), &v.sin_k, &v.cos_k);
        v.half_hfov_rad = hfov_deg * 0.5f * constants::dtor;
        v.half_vfov_rad = vfov_deg * 0.5f * constants::dtor;
        return v;
    }

    [[gnu::always_inline]] static ForwardView<q16> view_x(const vantro_context &ctx)
    {
        // Every field is set below: a value-initialised view costs a memset on
        // the camera's target.
        ForwardView<q16> v;
        v.code = ctx.projection_type;
        v.ctx = &ctx;
        v.width = ctx.pic_width;
        v.height = ctx.pic_height;
        v.identity_picture = unrotated_identity_picture(ctx);
        v.cam_pan_deg = context::pan_x(ctx);
        const q16 cam_tilt_deg = context::tilt_x(ctx);
        const q16 hfov_deg = context::horiz_fov_x(ctx);
        const q16 vfov_deg = context::vert_fov_x(ctx);
        // A field of view whose half in radians rounds to 0 (raw -56 to 56, 0
        // included) has no edge in q16: every model's normaliser of it is 0,
        // and a position would be divided by it. A zero or negative picture
        // size is no reason to stop: the pixel is a product with it, and the
        // rotation's float conversions turn the infinities and NaNs of a zero
        // size into ints by the saturating rule.
        v.half_hfov_rad = q16_deg_to_rad(q16_halve(hfov_deg));
        v.half_vfov_rad = q16_deg_to_rad(q16_halve(vfov_deg));
        v.no_fov = v.half_vfov_rad == 0 || v.half_hfov_rad == 0;
        v.sin_k = 0;
        v.cos_k = 0;
        if (v.no_fov)
            return v;
        const q16 cam_tilt_rad = q16_deg_to_rad(cam_tilt_deg);
        v.cos_k = M::fx_cos(cam_tilt_rad);
        v.sin_k = M::fx_sin(cam_tilt_rad);
        return v;
    }

    // ---- the normalisers ----

    // Computed when a point asks for them (one point, one law).
    template <class N>
    struct NormalisersOnDemand {
        const ForwardView<N> &view;
        template <class Law, class FellBack>
        Normalisers<N> get(Law, FellBack) const
        {
            return {Law::normaliser(view.half_hfov_rad), Law::normaliser(view.half_vfov_rad)};
        }
    };

    // Of the code's own row and of the near-right-angle one, computed once.
    template <class N>
    struct StoredNormalisers {
        Normalisers<N> own{};
        Normalisers<N> near_right_angle{};
        explicit StoredNormalisers(const ForwardView<N> &view)
        {
            if (view.no_fov)
                return;
            with_lens_model<M>(view.code, [&](auto model) {
                using Model = decltype(model);
                own = {Model::normaliser(view.half_hfov_rad), Model::normaliser(view.half_vfov_rad)};
                if constexpr (Model::near_right_angle_rule)
                    near_right_angle = {NearRightAngle<M>::normaliser(view.half_hfov_rad),
                                        NearRightAngle<M>::normaliser(view.half_vfov_rad)};
            });
        }
        template <class Law, class FellBack>
        Normalisers<N> get(Law, FellBack) const
        {
            return FellBack::value ? near_right_angle : own;
        }
    };

    // ---- stage 1: the direction in the camera frame (sines and cosines) ----

    [[gnu::always_inline]] static CamDirection<float> direction(const ForwardView<float> &view, float pan_deg,
                                                                float tilt_deg)
    {
        const float dp_deg = angles::signed_pan_difference(pan_deg, view.cam_pan_deg);
        double sin_dp, cos_dp, sin_t, cos_t;
        M::sincos(static_cast<double>(dp_deg * constants::dtor), &sin_dp, &cos_dp);
        M::sincos(static_cast<double>(tilt_deg * constants::dtor), &sin_t, &cos_t);

        const float a = static_cast<float>(cos_dp * cos_t);
        const float right = static_cast<float>(sin_dp * cos_t);
        const float s = static_cast<float>(sin_t);
        const float forward = static_cast<float>(s * view.sin_k + a * view.cos_k);
        const float up = static_cast<float>(view.cos_k * s - view.sin_k * a);
        return {right, up, forward};
    }

    [[gnu::always_inline]] static CamDirection<q16> direction(const ForwardView<q16> &view, q16 pan_deg, q16 tilt_deg)
    {
        const q16 dp_deg = limit_near_horizon(angles::signed_pan_difference(pan_deg, view.cam_pan_deg), tilt_deg);
        const q16 dp_rad = q16_deg_to_rad(dp_deg);
        const q16 tilt_rad = q16_deg_to_rad(tilt_deg);
        const q16 cos_t = M::fx_cos(tilt_rad);
        const q16 sin_t = M::fx_sin(tilt_rad);

        // Sines, cosines and their products stay within 1.0, these sums
        // within 2.0: every product here is of narrow values.
        const q16 a = q16_mul_narrow(M::fx_cos(dp_rad), cos_t);
        const q16 right = q16_mul_narrow(M::fx_sin(dp_rad), cos_t);
        const q16 s = sin_t;
        const q16 forward = q16_add(q16_mul_narrow(a, view.cos_k), q16_mul_narrow(s, view.sin_k));
        const q16 up = q16_sub(q16_mul_narrow(s, view.cos_k), q16_mul_narrow(a, view.sin_k));
        return {right, up, forward};
    }

    // ---- stage 2: the off-axis angle (square root, arc sine) ----

    // sqrt(1 - forward^2) with the square in float and the rest in double:
    // the length of the off-axis part of a unit direction. A forward that
    // rounding carried past 1 gives 0, not NaN; NaN passes.
    static double off_axis_radius(float forward)
    {
        const float ff = forward * forward;
        double w = 1.0 - static_cast<double>(ff);
        // A forward of 1.0000001 would give the root of a negative number: a
        // direction at the picture centre would come out NaN.
        if (w < 0.0)
            w = 0.0;
        return M::sqrt(w);
    }

    // asin of the sine folds a direction behind the camera onto its mirror
    // image in front; forward tells the two apart at the end.
    [[gnu::always_inline]] static OffAxis<double, float> off_axis(float forward)
    {
        // r stays double into the scaling; narrowing it first changes the
        // last bit of many positions.
        const double r = off_axis_radius(forward);
        return {r, static_cast<float>(M::asin(r))};
    }

    [[gnu::always_inline]] static OffAxis<q16, q16> off_axis(q16 forward)
    {
        const q16 r = M::fx_sqrt(q16_sub(q16_one, q16_mul_narrow(forward, forward)));  // forward within 2.0
        return {r, q16_from_float(M::asinf(q16_to_float(r)))};
    }

    // ---- stage 3: the lens law, the normalisation, the position ----

    // The law's value at theta, radius(Law{}, fell_back, theta): the row's
    // own, unless a batch has computed the code's own law already.
    struct OwnRadius {
        template <class Law, class FellBack, class N>
        [[gnu::always_inline]] N operator()(Law, FellBack, N theta) const
        {
            return Law::radius(theta);
        }
    };

    // The law of the point (the code's row, or the near-right-angle one) at
    // its angle, and its normalisers.
    template <class N, class Normalisers, class Radius = OwnRadius>
    [[gnu::always_inline]] static LawValues<N> law_values(int code, const Normalisers &normalisers, N theta,
                                                          bool is_radial, const Radius &radius = {})
    {
        return with_forward_law<M>(code, theta, [&](auto law, auto fell_back) {
            return LawValues<N>{is_radial ? radius(law, fell_back, theta) : N{}, normalisers.get(law, fell_back)};
        });
    }

    template <class Normalisers, class Radius = OwnRadius>
    [[gnu::always_inline]] static Projected<float> finish(const ForwardView<float> &view,
                                                          const Normalisers &normalisers, CamDirection<float> d,
                                                          OffAxis<double, float> angle, const Radius &radius = {})
    {
        const float theta_rad = angle.theta_rad;
        const bool is_radial = beyond_small_angle(theta_rad);
        const LawValues<float> law = law_values(view.code, normalisers, theta_rad, is_radial, radius);
        float right = d.right;
        float up = d.up;
        if (is_radial) {
            const double g = law.g;
            right = static_cast<float>(static_cast<double>(right) / angle.r * g);
            up = static_cast<float>(static_cast<double>(up) / angle.r * g);
        }

        const float off_axis_deg = theta_rad * constants::rtod;
        const float angle_deg = d.forward >= 0.0f ? off_axis_deg : 180.0f - off_axis_deg;

        const float x = right / law.k.h;
        const float y = up / law.k.v;
        return {rotate_to_displayed(view.rot, {x, y}), angle_deg};
    }

    template <class Normalisers>
    [[gnu::always_inline]] static Projected<q16> finish(const ForwardView<q16> &view, const Normalisers &normalisers,
                                                        CamDirection<q16> d, OffAxis<q16, q16> angle)
    {
        const q16 theta_rad = angle.theta_rad;
        const bool is_radial = beyond_small_angle(theta_rad, angle.r);
        const LawValues<q16> law = law_values(view.code, normalisers, theta_rad, is_radial);
        q16 right = d.right;
        q16 up = d.up;
        if (is_radial) {
            const q16 g = law.g;
            right = q16_mul(g, q16_div(right, angle.r));
            up = q16_mul(g, q16_div(up, angle.r));
        }

        const q16 off_axis_deg = q16_rad_to_deg_narrow(theta_rad);  // an arc sine's, within pi/2
        const q16 angle_deg = d.forward < 0 ? q16_sub(q16_deg180, off_axis_deg) : off_axis_deg;

        // A normaliser can round to 0 (the tangent of a rectilinear fov of
        // about 359.94 degrees): the position has no quotient there. The pixel
        // is then the centre, as for a view without a field of view, but the
        // angle does not depend on the picture and is the true one.
        if (law.k.h == 0 || law.k.v == 0)
            return {{view.width >> 1, view.height >> 1}, angle_deg};
        const q16 x = q16_div(right, law.k.h);
        const q16 y = q16_div(up, law.k.v);

        const q16 xn = clamp_ten(q16_add(q16_halve(x), q16_half));
        const q16 yn = clamp_ten(q16_sub(q16_half, q16_halve(y)));
        const int cx = q16_to_int(q16_mul_int(xn, view.width));
        const int cy = q16_to_int(q16_mul_int(yn, view.height));
        return {rotated_scaled_pixel(*view.ctx, view.identity_picture, to_displayed, {cx, cy}), angle_deg};
    }

    // ---- one point and many ----

    template <class N, class Normalisers>
    [[gnu::always_inline]] static Projected<N> project_point(const ForwardView<N> &view,
                                                             const Normalisers &normalisers, N pan_deg, N tilt_deg)
    {
        if (view.no_fov)
            return without_fov(view);
        const CamDirection<N> d = direction(view, pan_deg, tilt_deg);
        return finish(view, normalisers, d, off_axis(d.forward));
    }

    template <class N>
    [[gnu::always_inline]] static Projected<N> project_point(const ForwardView<N> &view, N pan_deg, N tilt_deg)
    {
        return project_point(view, NormalisersOnDemand<N>{view}, pan_deg, tilt_deg);
    }

    // project_point for points [0, count), through `out(i, projected)`.
    template <class N, class Out>
    static void project_points(const ForwardView<N> &view, const N *pan_deg, const N *tilt_deg, size_t count,
                               Out &&out)
    {
        if (view.no_fov) {
            for (size_t i = 0; i < count; ++i)
                out(i, without_fov(view));
            return;
        }
        const StoredNormalisers<N> normalisers(view);
        in_blocks(
            count, [&](size_t i) { return direction(view, pan_deg[i], tilt_deg[i]); },
            [&](const CamDirection<N> &d) { return off_axis(d.forward); },
            [&](size_t i, const CamDirection<N> &d, const auto &angle) {
                out(i, finish(view, normalisers, d, angle));
            });
    }

    // One direction to its pixel in fixed point: the exported calls and the
    // remote camera's mappings.
    [[gnu::always_inline]] static Projected<q16> to_pixel_x(const vantro_context &ctx, q16 pan_deg, q16 tilt_deg)
    {
        return project_point(view_x(ctx), pan_deg, tilt_deg);
    }
};

// The library's kernels.
using Forward = ForwardKernels<RealMath>;

}  // namespace vantro::projection
