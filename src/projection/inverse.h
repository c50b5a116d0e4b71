// Picture to direction, in float and in q16. The stages, in step order:
//   the camera's part (view_f, view_x): the normalisers of the code's law,
//     the camera's pan and tilt and the tilt the picture is turned by, once
//     per call, so that a batch shares them; no_fov when there is no picture
//     plane;
//   stage 1 (plane_point): the position turned back into the camera picture,
//     scaled by the normalisers onto the picture plane, its radius and the
//     inverse lens law's off-axis angle;
//   stage 2 (direction): the unit direction in the camera frame, turned up
//     by the camera tilt: right, up and forward;
//   stage 3 (finish): its tilt and pan (arc sine, arc tangent), in float in
//     both twins and written once (bearing_of).
// unproject_point runs them for one place, unproject_points for many in
// blocks; unproject_point_rel is the q16 form relative to the camera.
//
// Stages 2 and 3 take the values of their math calls (the sine of the
// off-axis angle; the arc sine and arc tangent in degrees) from producers,
// by default the calls themselves (Sine, AsinDegrees, AtanDegrees): the
// vector batch (vector_batch.cpp) makes those calls four points at a time
// and passes producers that hand each point its own value, so that it runs
// these same stages rather than a second copy of their rules.
//
// Every stage's float function is followed by its q16 twin, with the same
// name, the same steps in the same order and the same variable names. Where
// the twins differ on purpose the q16 one calls a named step that says why.
// The stages are the members of InverseKernels<M>, over the math type M
// (numbers/real_math.h) that makes their math calls; Inverse is the
// library's, on RealMath.
//
// A single call and a batch run the same member functions on the same
// camera values under the build's strict float rules (no contraction, no
// fast-math), so they give the same bits whatever the compiler inlines; what
// it inlines decides only the code's size and speed, which the instruction
// budgets watch (bench/instruction-budgets.txt).
#pragma once

#include <cmath>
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
struct InverseView;

template <>
struct InverseView<float> {
    bool no_fov;  // a field of view of 0: every position gives the camera's direction
    bool flip;    // the camera is tilted over the zenith or nadir: the picture is upside down
    bool over;    // the same, for the quadrant rule
    int code;
    int rot;
    float cam_pan_deg;
    float cam_tilt_deg;
    float kx;  // normalisers of the fields of view
    float ky;
    float cos_k;  // of the tilt the picture is turned by
    float sin_k;
};

template <>
struct InverseView<q16> {
    bool no_fov;  // a field of view of 0 or no picture: the camera's direction
    bool flip;    // the q16 tilt is beyond +-90: the picture is upside down
    bool over;    // the float tilt is beyond +-90 (always the flip): the quadrant rule of a camera tilted over
    int code;
    const vantro_context *ctx;  // the picture's size and rotation, for the pixel
    bool identity_picture;      // its pixels may skip the rotation (unrotated_identity_picture)
    int width;
    int height;
    float cam_tilt_f;  // the camera tilt as float, for the quadrant rule
    q16 cam_pan_deg;
    q16 cam_tilt_deg;
    q16 kx;  // normalisers of the fields of view
    q16 ky;
    q16 cos_k;  // of the tilt the picture is turned by
    q16 sin_k;
};

// A camera tilted over the zenith or nadir sees the scene upside down: it is
// taken as the mirrored tilt with the picture turned by a half turn.
inline float mirrored_tilt(float tilt_deg) { return tilt_deg > 90.0f ? 180.0f - tilt_deg : -180.0f - tilt_deg; }
inline q16 mirrored_tilt(q16 tilt_deg)
{
    return tilt_deg > q16_deg90 ? q16_sub(q16_deg180, tilt_deg) : q16_sub(-q16_deg180, tilt_deg);
}

// ---- stage 1: the picture-plane point and its off-axis angle ----------------

template <class N>
struct PlanePoint {
    N x;   // right
    N y;   // up
    N rr;  // x^2 + y^2
    N rho;
    N theta_rad;
};

// Positions beyond the right or bottom edge count as on it; the other sides
// are taken as they are. Fixed point only: its screen quotients stay in q16.
inline q16 limit_to_edge(int p, int size)
{
    const q16 v = q16_from_int(p);
    const q16 edge = q16_from_int(size);
    return v > edge ? edge : v;
}

// The position in the camera picture, on screen coordinates (q16 only).
struct ScreenX {
    q16 sx;
    q16 sy;
};

// ---- stage 2: the unit direction, turned up by the camera tilt --------------

template <class N>
struct TurnedDirection {
    N right;
    N up;       // sine of the elevation, within [-1, 1]
    N forward;  // horizontal, along the camera's pan
};

// The elevation sine's clamp, on the raw value. The float of a q16 is
// monotonic in the raw value and +-2^16 are floats, so the float is beyond
// +-1 exactly when the raw value is beyond +-2^16, and the clamped raw value
// converts to the clamped float.
inline q16 clamp_unit_raw(q16 v) { return v > q16_one ? q16_one : (v < -q16_one ? -q16_one : v); }

// ---- stage 3: tilt and pan (arc sine, arc tangent), float in both ------------

struct Bearing {
    float tilt_deg;    // -270..270
    float offset_deg;  // pan off the camera's, when not on_axis
    bool on_axis;      // straight up or down the camera's vertical plane: no offset
};

// Past the zenith or nadir: the camera's pan is kept and the tilt runs on
// beyond +-90, so that it stays continuous with the camera's own tilt.
inline float past_the_pole(float tilt_deg, float cam_tilt_deg, float up)
{
    tilt_deg = tilt_deg >= 0.0f ? 180.0f - tilt_deg : -180.0f - tilt_deg;
    if (cam_tilt_deg > 0.0f && up < 0.0f)
        return tilt_deg + 360.0f;
    if (cam_tilt_deg < 0.0f && up >= 0.0f)
        return tilt_deg - 360.0f;
    return tilt_deg;
}

inline float to_degrees_wide(double rad) { return static_cast<float>(rad * constants::rtod_wide); }

// ---- without a field of view --------------------------------------------------

inline Seen<float> without_fov(const InverseView<float> &view) { return {view.cam_pan_deg, view.cam_tilt_deg, true}; }
inline Seen<q16> without_fov(const InverseView<q16> &view) { return {view.cam_pan_deg, view.cam_tilt_deg}; }

// ---- relative to the camera, fixed point -------------------------------------

// What the relative form takes from the context besides the inverse view.
struct RelativeViewX {
    bool dewarp;
    const vantro_context *ctx;
    int width;
    int height;
    q16 cam_pan_deg;
    q16 cam_tilt_deg;
    q16 hfov_deg;
    q16 vfov_deg;
};

[[gnu::always_inline]] inline RelativeViewX relative_view_x(const vantro_context &ctx)
{
    RelativeViewX v{};
    v.ctx = &ctx;
    v.cam_pan_deg = context::pan_x(ctx);
    v.cam_tilt_deg = context::tilt_x(ctx);
    v.dewarp = context::dewarp_status(ctx);
    v.height = ctx.pic_height;
    v.width = ctx.pic_width;
    if (v.dewarp) {
        v.vfov_deg = context::vert_fov_x(ctx);
        v.hfov_deg = context::horiz_fov_x(ctx);
    }
    return v;
}

inline Seen<q16> relative_to_camera(const RelativeViewX &rel, Seen<q16> seen)
{
    return {angles::reduce_turns(q16_sub(seen.pan_deg, rel.cam_pan_deg)),
            angles::reduce_turns(q16_sub(seen.tilt_deg, rel.cam_tilt_deg))};
}

// ---- the stages ---------------------------------------------------------------

template <class M>
struct InverseKernels {
    // ---- the math calls of stages 2 and 3, as their default producers ----

    // Each is asked for the value of its call at the argument it is given,
    // and only where the stage needs that value.
    struct Sine {
        [[gnu::always_inline]] float operator()(float rad) const { return M::sinf(rad); }
        [[gnu::always_inline]] q16 operator()(q16 rad) const { return M::fx_sin(rad); }
    };
    struct AsinDegrees {
        [[gnu::always_inline]] float operator()(float v) const
        {
            return to_degrees_wide(M::asin(static_cast<double>(v)));
        }
    };
    struct AtanDegrees {
        [[gnu::always_inline]] float operator()(float v) const
        {
            return to_degrees_wide(M::atan(static_cast<double>(v)));
        }
    };

    // ---- the camera's part ----

    static InverseView<float> view_f(const vantro_context &ctx)
    {
        InverseView<float> v{};
        v.code = ctx.projection_type;
        v.rot = ctx.pic_rot;
        v.cam_pan_deg = context::pan_f(ctx);
        v.cam_tilt_deg = context::tilt_f(ctx);
        const float hfov_deg = context::horiz_fov_f(ctx);
        const float vfov_deg = context::vert_fov_f(ctx);
        v.no_fov = vfov_deg == 0.0f || hfov_deg == 0.0f;
        if (v.no_fov)
            return v;

        v.flip = std::fabs(v.cam_tilt_deg) > 90.0f;
        v.over = v.flip;
        const float k_deg = v.flip ? mirrored_tilt(v.cam_tilt_deg) : v.cam_tilt_deg;

        const float half_hfov_rad = hfov_deg * 0.5f * constants::dtor;
        const float half_vfov_rad = vfov_deg * 0.5f * constants::dtor;
        with_lens_model<M>(v.code, [&](auto model) {
            v.kx = decltype(model)::normaliser(half_hfov_rad);
            v.ky = decltype(model)::normaliser(half_vfov_rad);
        });

        // sin K from cos K keeps the pair on the unit circle.
        v.cos_k = M::cosf(k_deg * constants::dtor);
        v.sin_k = M::sqrtf(1.0f - v.cos_k * v.cos_k);
        if (k_deg < 0.0f)
            v.sin_k = -v.sin_k;
        return v;
    }

    [[gnu::always_inline]] static InverseView<q16> view_x(const vantro_context &ctx)
    {
        InverseView<q16> v{};
        v.code = ctx.projection_type;
        v.ctx = &ctx;
        v.width = ctx.pic_width;
        v.height = ctx.pic_height;
        v.identity_picture = unrotated_identity_picture(ctx);
        v.cam_tilt_f = context::tilt_f(ctx);
        v.cam_pan_deg = context::pan_x(ctx);
        v.cam_tilt_deg = context::tilt_x(ctx);
        const q16 vfov_deg = context::vert_fov_x(ctx);
        const q16 hfov_deg = context::horiz_fov_x(ctx);
        // Only a field of view of exactly 0 has no picture plane. One whose
        // half in radians rounds to 0 (raw 1 to 56) has a normaliser of 0:
        // that axis of the plane collapses onto the centre line and the
        // direction follows from the other axis alone. Nothing here divides
        // by a normaliser.
        v.no_fov = vfov_deg == 0 || hfov_deg == 0 || v.width == 0 || v.height == 0;
        if (v.no_fov)
            return v;

        // The flip follows the q16 tilt and the quadrant rule the float one,
        // and the two agree for every tilt. A q16-mode tilt's float is its
        // q16's. A float-mode tilt beyond 90 degrees is at least one step
        // (2^-17) beyond, 90 * 2^16 + 0.5 or more when scaled, and converts
        // to a q16 beyond 90 degrees; one of 90 or less scales to 90 * 2^16 or
        // less, exact with its half added, and converts to 90 degrees or
        // less (and the same below -90; NaN is neither, infinity both). The
        // q16 test is on the raw value: its float is beyond +-90 * 2^16, a
        // float, exactly when the raw value is.
        v.flip = v.cam_tilt_deg > q16_deg90 || v.cam_tilt_deg < -q16_deg90;
        v.over = v.flip;
        const q16 k_deg = v.flip ? mirrored_tilt(v.cam_tilt_deg) : v.cam_tilt_deg;

        const q16 half_hfov_rad = q16_deg_to_rad(q16_halve(hfov_deg));
        const q16 half_vfov_rad = q16_deg_to_rad(q16_halve(vfov_deg));
        with_lens_model<M>(v.code, [&](auto model) {
            v.kx = decltype(model)::normaliser(half_hfov_rad);
            v.ky = decltype(model)::normaliser(half_vfov_rad);
        });

        v.cos_k = M::fx_cos(q16_deg_to_rad(k_deg));
        v.sin_k = M::fx_sqrt(q16_sub(q16_one, q16_mul_narrow(v.cos_k, v.cos_k)));  // a cosine
        if (k_deg < 0)
            v.sin_k = q16_neg(v.sin_k);  // the product with -1, exact
        return v;
    }

    // ---- stage 1: the picture-plane point and its off-axis angle ----

    static PlanePoint<float> plane_point(const InverseView<float> &view, Screen displayed)
    {
        Screen s = rotate_to_camera(view.rot, displayed);
        if (view.flip)
            s = {-s.x, -s.y};

        const float x = view.kx * s.x;
        const float y = view.ky * s.y;
        const float rr = x * x + y * y;
        const float rho = M::sqrtf(rr);
        const float theta_rad = with_lens_model<M>(view.code, [&](auto model) { return decltype(model)::angle(rho); });
        return {x, y, rr, rho, theta_rad};
    }

    // The picture's part of stage 1, which needs nothing of the projection:
    // the position in the camera picture on screen coordinates.
    [[gnu::always_inline]] static ScreenX screen_point(const vantro_context &ctx, bool identity_picture, int width,
                                                       int height, Pixel displayed)
    {
        const Pixel p = rotated_pixel(ctx, identity_picture, to_camera, displayed);
        const q16 px = limit_to_edge(p.x, width);
        const q16 py = limit_to_edge(p.y, height);
        const q16 sx = q16_double(q16_sub(q16_div(px, q16_from_int(width)), q16_half));
        const q16 sy = q16_double(q16_sub(q16_half, q16_div(py, q16_from_int(height))));
        return {sx, sy};
    }

    [[gnu::always_inline]] static PlanePoint<q16> plane_point(const InverseView<q16> &view, Pixel displayed)
    {
        return plane_point(view, screen_point(*view.ctx, view.identity_picture, view.width, view.height, displayed));
    }

    [[gnu::always_inline]] static PlanePoint<q16> plane_point(const InverseView<q16> &view, ScreenX screen)
    {
        q16 sx = screen.sx;
        q16 sy = screen.sy;
        if (view.flip) {
            // The products with -1 are exact: the negations, wrapped.
            sx = q16_neg(sx);
            sy = q16_neg(sy);
        }

        const q16 x = q16_mul(view.kx, sx);
        const q16 y = q16_mul(view.ky, sy);
        const q16 rr = q16_add(q16_mul(x, x), q16_mul(y, y));
        const q16 rho = M::fx_sqrt(rr);
        const q16 theta_rad = with_lens_model<M>(view.code, [&](auto model) { return decltype(model)::angle(rho); });
        return {x, y, rr, rho, theta_rad};
    }

    // ---- stage 2: the unit direction, turned up by the camera tilt ----

    // Below small_angle the plane point is already the sine-law direction, as
    // the forward projection made it, and the sine is not asked for.
    template <class SineOf = Sine>
    static TurnedDirection<float> direction(const InverseView<float> &view, const PlanePoint<float> &p,
                                            SineOf &&sine_of = {})
    {
        float right, up, forward;  // the unit direction in the camera frame (never behind)
        if (beyond_small_angle(p.theta_rad)) {
            const float sin_theta = sine_of(p.theta_rad);
            forward = M::sqrtf(1.0f - sin_theta * sin_theta);
            right = (sin_theta * p.x) / p.rho;
            up = (sin_theta * p.y) / p.rho;
        } else {
            right = p.x;
            up = p.y;
            const float rr = right * right;
            const float uu = up * up;
            forward = static_cast<float>(M::sqrt((1.0 - static_cast<double>(rr)) - static_cast<double>(uu)));
        }

        // Rounding can carry the elevation sine just past 1 near the zenith;
        // its arc sine would give NaN for a perfectly valid position.
        const float turned_up = fm::clamp_unit(up * view.cos_k + forward * view.sin_k);
        const float turned_forward = forward * view.cos_k - up * view.sin_k;
        return {right, turned_up, turned_forward};
    }

    template <class SineOf = Sine>
    [[gnu::always_inline]] static TurnedDirection<q16> direction(const InverseView<q16> &view,
                                                                 const PlanePoint<q16> &p, SineOf &&sine_of = {})
    {
        q16 right, up, forward;  // the unit direction in the camera frame (never behind)
        if (beyond_small_angle(p.theta_rad, p.rho)) {
            const q16 sin_theta = sine_of(p.theta_rad);
            forward = M::fx_sqrt(q16_sub(q16_one, q16_mul_narrow(sin_theta, sin_theta)));  // a sine
            right = q16_div(q16_mul(p.x, sin_theta), p.rho);
            up = q16_div(q16_mul(p.y, sin_theta), p.rho);
        } else {
            right = p.x;
            up = p.y;
            forward = M::fx_sqrt(q16_sub(q16_one, p.rr));
        }

        const q16 turned_up = clamp_unit_raw(q16_add(q16_mul(forward, view.sin_k), q16_mul(view.cos_k, up)));
        const q16 turned_forward = q16_sub(q16_mul(view.cos_k, forward), q16_mul(view.sin_k, up));
        return {right, turned_up, turned_forward};
    }

    // ---- stage 3: tilt and pan (arc sine, arc tangent), float in both ----

    // The tilt and the pan offset of a unit direction (right, up, forward)
    // seen by a camera whose tilt is cam_tilt_deg (over: beyond +-90), with
    // up within [-1, 1]. on_axis: right and forward are both 0;
    // behind_off_axis(): the direction lies past the zenith or nadir, asked
    // only when it is not on_axis. tilt_deg_of(up) and offset_deg_of(ratio)
    // give the arc sine and arc tangent in degrees; the latter is asked only
    // off the axis.
    template <class Behind, class TiltDegOf, class OffsetDegOf>
    [[gnu::always_inline]] static Bearing bearing_of(float right, float up, float forward, bool on_axis,
                                                     Behind &&behind_off_axis, bool over, float cam_tilt_deg,
                                                     TiltDegOf &&tilt_deg_of, OffsetDegOf &&offset_deg_of)
    {
        // The quotient does not wait for the arc sine: taken first, it runs
        // beside that call instead of after it on the chain of calls.
        const float ratio = fm::computed_here(right / forward);  // forward 0 gives +-inf and so +-90
        Bearing b{tilt_deg_of(up), 0.0f, false};
        bool behind;
        if (on_axis) {
            b.on_axis = true;
            behind = over;
        } else {
            b.offset_deg = offset_deg_of(ratio);
            behind = behind_off_axis();
        }
        if (behind)
            b.tilt_deg = past_the_pole(b.tilt_deg, cam_tilt_deg, up);
        return b;
    }

    template <class TiltDegOf = AsinDegrees, class OffsetDegOf = AtanDegrees>
    static Seen<float> finish(const InverseView<float> &view, const TurnedDirection<float> &d,
                              TiltDegOf &&tilt_deg_of = {}, OffsetDegOf &&offset_deg_of = {})
    {
        const auto behind = [&] { return view.over ? d.forward >= 0.0f : d.forward < 0.0f; };
        const Bearing b = bearing_of(d.right, d.up, d.forward, d.forward == 0.0f && d.right == 0.0f,
                                     behind, view.over, view.cam_tilt_deg, tilt_deg_of, offset_deg_of);
        return {angles::wrap_once(view.cam_pan_deg + b.offset_deg), b.tilt_deg, false};
    }

    template <class TiltDegOf = AsinDegrees, class OffsetDegOf = AtanDegrees>
    [[gnu::always_inline]] static Seen<q16> finish(const InverseView<q16> &view, const TurnedDirection<q16> &d,
                                                   TiltDegOf &&tilt_deg_of = {}, OffsetDegOf &&offset_deg_of = {})
    {
        // The tests are on the raw values. The factor of q16_to_float is
        // 2^-16 and the float of a nonzero raw value is at least 1 in
        // magnitude, so the product is zero exactly when the raw value is and
        // otherwise has its sign.
        const auto behind = [&] { return view.over ? d.forward >= 0 : d.forward < 0; };
        const Bearing b = bearing_of(q16_to_float(d.right), q16_to_float(d.up), q16_to_float(d.forward),
                                     (d.forward | d.right) == 0, behind, view.over, view.cam_tilt_f, tilt_deg_of,
                                     offset_deg_of);
        const q16 pan_deg = b.on_axis ? view.cam_pan_deg : q16_add(view.cam_pan_deg, q16_from_float(b.offset_deg));
        return {angles::wrap_once(pan_deg), q16_from_float(b.tilt_deg)};
    }

    // ---- one point and many ----

    template <class N, class Place>
    [[gnu::always_inline]] static Seen<N> unproject_point(const InverseView<N> &view, Place displayed)
    {
        if (view.no_fov)
            return without_fov(view);
        return finish(view, direction(view, plane_point(view, displayed)));
    }

    // unproject_point for the places place(i), i in [0, count), through
    // `out(i, seen)`.
    template <class N, class Place, class Out>
    static void unproject_points(const InverseView<N> &view, size_t count, Place &&place, Out &&out)
    {
        if (view.no_fov) {
            for (size_t i = 0; i < count; ++i)
                out(i, without_fov(view));
            return;
        }
        in_blocks(
            count, [&](size_t i) { return plane_point(view, place(i)); },
            [&](const PlanePoint<N> &p) { return direction(view, p); },
            [&](size_t i, const PlanePoint<N> &, const TurnedDirection<N> &d) { out(i, finish(view, d)); });
    }

    // ---- relative to the camera, fixed point ----

    // `inverse` is consulted only without the dewarp status.
    [[gnu::always_inline]] static Seen<q16> unproject_point_rel(const RelativeViewX &rel,
                                                                const InverseView<q16> &inverse, Pixel displayed)
    {
        Seen<q16> seen;
        if (!rel.dewarp) {
            seen = unproject_point(inverse, displayed);
        } else if (rel.width == 0 || rel.height == 0) {
            // No picture: the camera's own direction.
            seen = {rel.cam_pan_deg, rel.cam_tilt_deg};
        } else {
            // A dewarped picture maps position linearly to angle: the pan
            // across the whole picture is absolute, the tilt relative to the
            // camera's.
            Pixel p;
            rotate_pixel(*rel.ctx, to_camera, displayed.x, displayed.y, &p.x, &p.y);
            // Rows below the picture wrap round to its top.
            if (p.y > rel.height)
                p.y = p.y % rel.height;
            const q16 py = limit_to_edge(p.y, rel.height);
            const q16 px = limit_to_edge(p.x, rel.width);
            seen.pan_deg = q16_sub(q16_mul(rel.hfov_deg, q16_div(px, q16_from_int(rel.width))),
                                   q16_mul(rel.hfov_deg, q16_half));
            seen.pan_deg = angles::wrap_once(seen.pan_deg);
            seen.tilt_deg = q16_add(rel.cam_tilt_deg, q16_sub(q16_mul(rel.vfov_deg, q16_half),
                                                              q16_mul(rel.vfov_deg, q16_div(py, q16_from_int(rel.height)))));
        }
        return relative_to_camera(rel, seen);
    }

    // One pixel to its direction in fixed point: the exported call and the
    // remote camera's mappings.
    //
    // The picture's part comes first, so that what it reads of the context
    // need not be kept in registers across the view's calls.
    [[gnu::always_inline]] static Seen<q16> to_ptz_x(const vantro_context &ctx, Pixel displayed)
    {
        const ScreenX screen =
            screen_point(ctx, unrotated_identity_picture(ctx), ctx.pic_width, ctx.pic_height, displayed);
        return unproject_point(view_x(ctx), screen);
    }
};

// The library's kernels.
using Inverse = InverseKernels<RealMath>;

}  // namespace vantro::projection
