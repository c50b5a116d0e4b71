// The floating-point projections split into what depends on the camera alone
// and what each point adds, so that a batch computes the first part once.
//
// A single-point call and a batch run the same per-point code on the same
// camera values, so both give the same bits: every camera value is the same
// function of the same context fields, evaluated once instead of per point.
// The single-point calls compute the normalisers only for the lens a point
// needs, as they always did; a batch computes each lens the model can pick
// once, up front.
#pragma once

#include <cmath>
#include <cstddef>

#include "angles/pan.h"
#include "context/context.h"
#include "numbers/constants.h"
#include "numbers/float_math.h"
#include "projection/float_projection.h"
#include "projection/screen.h"

namespace vantro::projection {

// How close to 90 degrees off axis code 2 stops trusting tan.
inline constexpr double near_right_angle_rad = 1e-5;

inline Lens forward_lens(int code, float theta_rad)
{
    switch (code) {
    case lens_code_orthographic:
        return Lens::orthographic;
    case lens_code_equidistant:
        return Lens::equidistant;
    case lens_code_rectilinear:
        if (std::fabs(static_cast<double>(theta_rad) - constants::half_pi) < near_right_angle_rad)
            return Lens::equidistant;
        return Lens::rectilinear;
    default:
        return Lens::rectilinear;
    }
}

// The inverse has no near-90-degree exception: a position in the picture is
// never that far off axis, so code 2 is plain rectilinear there.
inline Lens inverse_lens(int code)
{
    switch (code) {
    case lens_code_orthographic:
        return Lens::orthographic;
    case lens_code_equidistant:
        return Lens::equidistant;
    default:
        return Lens::rectilinear;
    }
}

// Radius in the picture plane of an off-axis angle, and the divisor of a half
// field of view, by the same law: sin, the angle itself, or tan.
inline float radial_law(Lens lens, float angle_rad)
{
    switch (lens) {
    case Lens::orthographic:
        return fm::sinf(angle_rad);
    case Lens::equidistant:
        return angle_rad;
    case Lens::rectilinear:
        break;
    }
    return fm::tanf(angle_rad);
}

// ---- direction to screen --------------------------------------------------

// What the forward projection takes from the context.
struct ForwardView {
    bool fov_zero;  // every direction goes to the centre with angle 0
    int code;
    int rot;
    float cam_pan;
    float hh;  // half fields of view, rad
    float hv;
    double sin_k;  // the camera tilt's sine and cosine
    double cos_k;
};

inline ForwardView forward_view(const vantro_context &ctx)
{
    ForwardView v{};
    v.code = ctx.projection_type;
    v.rot = ctx.pic_rot;
    v.cam_pan = context::pan_f(ctx);
    const float cam_tilt = context::tilt_f(ctx);
    const float hfov_deg = context::horiz_fov_f(ctx);
    const float vfov_deg = context::vert_fov_f(ctx);
    v.fov_zero = vfov_deg == 0.0f || hfov_deg == 0.0f;
    if (v.fov_zero)
        return v;
    fm::sincos(static_cast<double>(cam_tilt * constants::dtor), &v.sin_k, &v.cos_k);
    v.hh = hfov_deg * 0.5f * constants::dtor;
    v.hv = vfov_deg * 0.5f * constants::dtor;
    return v;
}

// Normalisers computed when a point asks for them (one point, one lens).
struct NormalisersOnDemand {
    const ForwardView &view;
    Screen operator()(Lens lens) const { return {radial_law(lens, view.hh), radial_law(lens, view.hv)}; }
};

// Normalisers of every lens the model can pick, computed once.
struct StoredNormalisers {
    Screen by_lens[3];
    explicit StoredNormalisers(const ForwardView &view)
    {
        for (Screen &k : by_lens)
            k = {0.0f, 0.0f};
        if (view.fov_zero)
            return;
        auto store = [&](Lens lens) { by_lens[static_cast<int>(lens)] = {radial_law(lens, view.hh), radial_law(lens, view.hv)}; };
        switch (view.code) {
        case lens_code_orthographic:
            store(Lens::orthographic);
            break;
        case lens_code_equidistant:
            store(Lens::equidistant);
            break;
        case lens_code_rectilinear:
            store(Lens::equidistant);
            store(Lens::rectilinear);
            break;
        default:
            store(Lens::rectilinear);
            break;
        }
    }
    Screen operator()(Lens lens) const { return by_lens[static_cast<int>(lens)]; }
};

// The per-point steps come in stages, each ending at a math call whose
// result the next stage needs. A single point runs them one after the other;
// a batch runs each stage over a block of points before the next, so that the
// block's calls of one stage do not wait for each other (one point's calls
// form a chain that cannot overlap). Every point gets the same steps either
// way.

// Stage 1: the direction in the camera frame (two sincos).
struct ForwardDirection {
    float u;  // right
    float v;  // up
    float z;  // along the axis
};

inline ForwardDirection forward_direction(const ForwardView &view, float pan_deg, float tilt_deg)
{
    const float dp_deg = angles::signed_pan_difference(pan_deg, view.cam_pan);
    double sin_dp, cos_dp, sin_t, cos_t;
    fm::sincos(static_cast<double>(dp_deg * constants::dtor), &sin_dp, &cos_dp);
    fm::sincos(static_cast<double>(tilt_deg * constants::dtor), &sin_t, &cos_t);
    const double sin_k = view.sin_k;
    const double cos_k = view.cos_k;

    const float a = static_cast<float>(cos_dp * cos_t);
    const float u = static_cast<float>(sin_dp * cos_t);
    const float s = static_cast<float>(sin_t);
    const float z = static_cast<float>(s * sin_k + a * cos_k);
    const float v = static_cast<float>(cos_k * s - sin_k * a);
    return {u, v, z};
}

// Stage 2: the off-axis angle (sqrt, asin).
struct ForwardAngle {
    double r;     // sine of the off-axis angle; stays double into the scaling
    float theta;  // rad, folded into [0, pi/2]
};

inline ForwardAngle forward_angle(float z)
{
    // r stays double into the scaling below; narrowing it first changes the
    // last bit of many positions.
    const double r = off_axis_radius(z);
    // asin folds a direction behind the camera onto its mirror image in front.
    return {r, static_cast<float>(std::asin(r))};
}

// Stage 3: the lens law and the normalisation (up to one sin or tan).
template <class Normalisers>
inline Projected forward_finish(const ForwardView &view, const Normalisers &normalisers, ForwardDirection d,
                                ForwardAngle angle)
{
    const double r = angle.r;
    const float theta = angle.theta;
    float u = d.u;
    float v = d.v;
    const Lens lens = forward_lens(view.code, theta);
    if (!(theta < small_angle_rad)) {
        const double g = radial_law(lens, theta);
        u = static_cast<float>(static_cast<double>(u) / r * g);
        v = static_cast<float>(static_cast<double>(v) / r * g);
    }

    const Screen k = normalisers(lens);
    const float x = u / k.x;
    const float y = v / k.y;

    const float off_axis = theta * constants::rtod;
    return {rotate_to_displayed(view.rot, {x, y}), d.z >= 0.0f ? off_axis : 180.0f - off_axis};
}

template <class Normalisers>
inline Projected project_point(const ForwardView &view, const Normalisers &normalisers, float pan_deg, float tilt_deg)
{
    if (view.fov_zero)
        return {{0.0f, 0.0f}, 0.0f};
    const ForwardDirection d = forward_direction(view, pan_deg, tilt_deg);
    return forward_finish(view, normalisers, d, forward_angle(d.z));
}

// Points per block of a batch: enough calls of one stage to overlap, few
// enough for the stages' values to stay in the first-level cache.
inline constexpr size_t batch_block = 16;

// project_point for points [0, count), through `out(i, projected)`.
template <class Out>
inline void project_points(const ForwardView &view, const float *pan, const float *tilt, size_t count, Out &&out)
{
    if (view.fov_zero) {
        for (size_t i = 0; i < count; ++i)
            out(i, Projected{{0.0f, 0.0f}, 0.0f});
        return;
    }
    const StoredNormalisers normalisers(view);
    ForwardDirection d[batch_block];
    ForwardAngle a[batch_block];
    for (size_t start = 0; start < count; start += batch_block) {
        const size_t n = count - start < batch_block ? count - start : batch_block;
        for (size_t j = 0; j < n; ++j)
            d[j] = forward_direction(view, pan[start + j], tilt[start + j]);
        for (size_t j = 0; j < n; ++j)
            a[j] = forward_angle(d[j].z);
        for (size_t j = 0; j < n; ++j)
            out(start + j, forward_finish(view, normalisers, d[j], a[j]));
    }
}

// ---- screen to direction --------------------------------------------------

// What the inverse projection takes from the context.
struct InverseView {
    bool fov_zero;  // every position gives the camera's own direction
    bool over;      // the camera is tilted over the zenith or nadir
    int rot;
    Lens lens;
    float cam_pan;
    float cam_tilt;
    float hh;  // half fields of view, rad
    float hv;
    float kx;  // the lens law at hh and hv (sin, the angle, tan)
    float ky;
    float cos_k;  // cosine and sine of the tilt the picture is turned by
    float sin_k;
};

inline InverseView inverse_view(const vantro_context &ctx)
{
    InverseView v{};
    const int code = ctx.projection_type;
    v.rot = ctx.pic_rot;
    v.cam_pan = context::pan_f(ctx);
    v.cam_tilt = context::tilt_f(ctx);
    const float hfov_deg = context::horiz_fov_f(ctx);
    const float vfov_deg = context::vert_fov_f(ctx);
    v.fov_zero = vfov_deg == 0.0f || hfov_deg == 0.0f;
    if (v.fov_zero)
        return v;

    // A camera tilted over the zenith or nadir sees the scene upside down:
    // treat it as the mirrored tilt with the picture turned by a half turn.
    v.over = std::fabs(v.cam_tilt) > 90.0f;
    float k_deg = v.cam_tilt;
    if (v.over)
        k_deg = v.cam_tilt > 90.0f ? 180.0f - v.cam_tilt : -180.0f - v.cam_tilt;

    v.hh = hfov_deg * 0.5f * constants::dtor;
    v.hv = vfov_deg * 0.5f * constants::dtor;
    v.lens = inverse_lens(code);
    v.kx = radial_law(v.lens, v.hh);
    v.ky = radial_law(v.lens, v.hv);

    // sin K from cos K keeps the pair on the unit circle in float.
    const float k_rad = k_deg * constants::dtor;
    v.cos_k = fm::cosf(k_rad);
    v.sin_k = fm::sqrtf(1.0f - v.cos_k * v.cos_k);
    if (k_deg < 0.0f)
        v.sin_k = -v.sin_k;
    return v;
}

inline float to_degrees_wide(double rad) { return static_cast<float>(rad * constants::rtod_wide); }

// Stage 1: the picture-plane point and its off-axis angle (atan or asin).
struct PlanePoint {
    float x;  // right
    float y;  // up
    float rho;
    float theta_rad;
};

inline PlanePoint inverse_plane_point(const InverseView &view, Screen displayed)
{
    Screen s = rotate_to_camera(view.rot, displayed);
    if (view.over)
        s = {-s.x, -s.y};

    const float px = view.kx * s.x;
    const float py = view.ky * s.y;
    const float rho = fm::sqrtf(px * px + py * py);
    float theta_rad;
    switch (view.lens) {
    case Lens::equidistant:
        theta_rad = rho;
        break;
    case Lens::orthographic:
        // rho > 1 (corners of very wide pictures) has no direction: NaN.
        theta_rad = fm::asinf(rho);
        break;
    default:
        theta_rad = fm::atanf(rho);
        break;
    }
    return {px, py, rho, theta_rad};
}

// Stage 2: the unit direction in the camera frame (one sin), turned up by
// the camera tilt.
struct InverseDirection {
    float x;        // right
    float up;       // sine of the elevation
    float forward;  // horizontal, along the camera's pan
};

inline InverseDirection inverse_direction(const InverseView &view, PlanePoint p)
{
    // Unit direction in the camera frame: x right, y up, z forward (never
    // behind the camera). Below the small-angle threshold the plane point is
    // already the sine-law direction, as the forward projection made it.
    float x, y, z;
    if (p.theta_rad < small_angle_rad) {
        x = p.x;
        y = p.y;
        const float xx = x * x;
        const float yy = y * y;
        z = static_cast<float>(std::sqrt((1.0 - static_cast<double>(xx)) - static_cast<double>(yy)));
    } else {
        const float sin_theta = fm::sinf(p.theta_rad);
        z = fm::sqrtf(1.0f - sin_theta * sin_theta);
        x = (sin_theta * p.x) / p.rho;
        y = (sin_theta * p.y) / p.rho;
    }

    // Turn up by the camera tilt.
    const float cos_k = view.cos_k;
    const float sin_k = view.sin_k;
    const float up = y * cos_k + z * sin_k;
    const float forward = z * cos_k - y * sin_k;
    return {x, up, forward};
}

// Stage 3: tilt and pan (asin, atan).
inline Seen inverse_finish(const InverseView &view, InverseDirection d)
{
    const float x = d.x;
    const float up = d.up;
    const float forward = d.forward;

    // Rounding can carry the elevation sine just past 1 near the zenith;
    // asin would give NaN for a perfectly valid position.
    float tilt = to_degrees_wide(std::asin(static_cast<double>(fm::clamp_unit(up))));

    float offset;
    bool behind;  // the direction lies past the zenith or nadir
    if (forward == 0.0f && x == 0.0f) {
        offset = 0.0f;
        behind = view.over;
    } else {
        // forward 0 gives +-inf and so +-90.
        offset = to_degrees_wide(std::atan(static_cast<double>(x / forward)));
        behind = view.over ? forward >= 0.0f : forward < 0.0f;
    }

    // Past the zenith or nadir: keep the camera's pan and run the tilt beyond
    // +-90, so that it stays continuous with the camera's own tilt.
    if (behind) {
        tilt = tilt >= 0.0f ? 180.0f - tilt : -180.0f - tilt;
        if (view.cam_tilt > 0.0f && up < 0.0f)
            tilt = tilt + 360.0f;
        else if (view.cam_tilt < 0.0f && up >= 0.0f)
            tilt = tilt - 360.0f;
    }

    return {angles::wrap_once(view.cam_pan + offset), tilt, false};
}

inline Seen unproject_point(const InverseView &view, Screen displayed)
{
    if (view.fov_zero)
        return {view.cam_pan, view.cam_tilt, true};
    return inverse_finish(view, inverse_direction(view, inverse_plane_point(view, displayed)));
}

// unproject_point for the pixels [0, count) of a width x height picture,
// through `out(i, seen)`; stages as for project_points.
template <class Out>
inline void unproject_pixels(const InverseView &view, int width, int height, const int *px, const int *py,
                             size_t count, Out &&out)
{
    if (view.fov_zero) {
        for (size_t i = 0; i < count; ++i)
            out(i, Seen{view.cam_pan, view.cam_tilt, true});
        return;
    }
    PlanePoint p[batch_block];
    InverseDirection d[batch_block];
    for (size_t start = 0; start < count; start += batch_block) {
        const size_t n = count - start < batch_block ? count - start : batch_block;
        for (size_t j = 0; j < n; ++j)
            p[j] = inverse_plane_point(view, pixels_to_screen(width, height, {px[start + j], py[start + j]}));
        for (size_t j = 0; j < n; ++j)
            d[j] = inverse_direction(view, p[j]);
        for (size_t j = 0; j < n; ++j)
            out(start + j, inverse_finish(view, d[j]));
    }
}

}  // namespace vantro::projection
