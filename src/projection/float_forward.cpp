// Direction to screen position, floating point.
#include <cmath>

#include "angles/factors.h"
#include "context/context.h"
#include "context/float_math.h"
#include "projection/float_projection.h"

namespace vantro::projection {

namespace {

constexpr double half_pi = 1.5707963267948966;
// How close to 90 degrees off axis code 2 stops trusting tan.
constexpr double near_right_angle_rad = 1e-5;

Lens forward_lens(int code, float theta_rad)
{
    switch (code) {
    case lens_code_orthographic:
        return Lens::orthographic;
    case lens_code_equidistant:
        return Lens::equidistant;
    case lens_code_rectilinear:
        if (std::fabs(static_cast<double>(theta_rad) - half_pi) < near_right_angle_rad)
            return Lens::equidistant;
        return Lens::rectilinear;
    default:
        return Lens::rectilinear;
    }
}

// Radius in the picture plane of an off-axis angle, and the divisor of a half
// field of view, by the same law: sin, the angle itself, or tan.
float radial_law(Lens lens, float angle_rad)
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

}  // namespace

float signed_pan_difference(float pan_deg, float cam_pan_deg)
{
    const float a = pan_deg + 180.0f;
    const float b = cam_pan_deg + 180.0f;
    if (a > b) {
        const float d = a - b;
        return d < 180.0f ? d : -(360.0f - d);
    }
    const float e = b - a;
    return e < 180.0f ? -e : 360.0f - e;
}

double off_axis_radius(float z)
{
    const float zz = z * z;
    double w = 1.0 - static_cast<double>(zz);
    // A z of 1.0000001 would give the root of a negative number: a direction
    // at the picture centre would come out NaN.
    if (w < 0.0)
        w = 0.0;
    return std::sqrt(w);
}

Projected project_f(const vantro_context &ctx, float pan_deg, float tilt_deg)
{
    const int code = ctx.projection_type;
    const float cam_pan = context::pan_f(ctx);
    const float cam_tilt = context::tilt_f(ctx);
    const float hfov_deg = context::horiz_fov_f(ctx);
    const float dp_deg = signed_pan_difference(pan_deg, cam_pan);
    const float vfov_deg = context::vert_fov_f(ctx);
    if (vfov_deg == 0.0f || hfov_deg == 0.0f)
        return {{0.0f, 0.0f}, 0.0f};

    double sin_dp, cos_dp, sin_t, cos_t, sin_k, cos_k;
    fm::sincos(static_cast<double>(dp_deg * angles::dtor), &sin_dp, &cos_dp);
    fm::sincos(static_cast<double>(tilt_deg * angles::dtor), &sin_t, &cos_t);
    fm::sincos(static_cast<double>(cam_tilt * angles::dtor), &sin_k, &cos_k);

    // Direction in the camera frame: u right, v up, z along the axis.
    const float a = static_cast<float>(cos_dp * cos_t);
    float u = static_cast<float>(sin_dp * cos_t);
    const float s = static_cast<float>(sin_t);
    const float z = static_cast<float>(s * sin_k + a * cos_k);
    float v = static_cast<float>(cos_k * s - sin_k * a);

    // r stays double into the scaling below; narrowing it first changes the
    // last bit of many positions.
    const double r = off_axis_radius(z);
    // asin folds a direction behind the camera onto its mirror image in front.
    const float theta = static_cast<float>(std::asin(r));

    const Lens lens = forward_lens(code, theta);
    if (!(theta < small_angle_rad)) {
        const double g = radial_law(lens, theta);
        u = static_cast<float>(static_cast<double>(u) / r * g);
        v = static_cast<float>(static_cast<double>(v) / r * g);
    }

    const float hh = hfov_deg * 0.5f * angles::dtor;
    const float hv = vfov_deg * 0.5f * angles::dtor;
    const float x = u / radial_law(lens, hh);
    const float y = v / radial_law(lens, hv);

    const float off_axis = theta * angles::rtod;
    return {rotate_to_displayed(ctx.pic_rot, {x, y}), z >= 0.0f ? off_axis : 180.0f - off_axis};
}

}  // namespace vantro::projection
