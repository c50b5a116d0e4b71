// Screen position to direction, floating point.
#include <cmath>

#include "angles/factors.h"
#include "angles/pan.h"
#include "context/context.h"
#include "context/float_math.h"
#include "projection/float_projection.h"

namespace vantro::projection {

namespace {

// The inverse has no near-90-degree exception: a position in the picture is
// never that far off axis, so code 2 is plain rectilinear here.
Lens inverse_lens(int code)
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

// Picture-plane point (right, up) of a screen position, and its off-axis
// angle.
struct PlanePoint {
    float x;
    float y;
    float rho;
    float theta_rad;
};

PlanePoint undo_lens(Lens lens, float x, float y, float hh, float hv)
{
    PlanePoint p;
    switch (lens) {
    case Lens::equidistant:
        p.x = hh * x;
        p.y = y * hv;
        p.rho = fm::sqrtf(p.x * p.x + p.y * p.y);
        p.theta_rad = p.rho;
        return p;
    case Lens::orthographic:
        p.x = fm::sinf(hh) * x;
        p.y = fm::sinf(hv) * y;
        p.rho = fm::sqrtf(p.x * p.x + p.y * p.y);
        // rho > 1 (corners of very wide pictures) has no direction: NaN.
        p.theta_rad = fm::asinf(p.rho);
        return p;
    case Lens::rectilinear:
        break;
    }
    p.x = fm::tanf(hh) * x;
    p.y = fm::tanf(hv) * y;
    p.rho = fm::sqrtf(p.x * p.x + p.y * p.y);
    p.theta_rad = fm::atanf(p.rho);
    return p;
}

float to_degrees_wide(double rad) { return static_cast<float>(rad * angles::rtod_wide); }

}  // namespace

Seen unproject_f(const vantro_context &ctx, Screen displayed)
{
    const int code = ctx.projection_type;
    const float cam_pan = context::pan_f(ctx);
    const float cam_tilt = context::tilt_f(ctx);
    const float hfov_deg = context::horiz_fov_f(ctx);
    const float vfov_deg = context::vert_fov_f(ctx);
    if (vfov_deg == 0.0f || hfov_deg == 0.0f)
        return {cam_pan, cam_tilt, true};

    Screen s = rotate_to_camera(ctx.pic_rot, displayed);

    // A camera tilted over the zenith or nadir sees the scene upside down:
    // treat it as the mirrored tilt with the picture turned by a half turn.
    const bool over = std::fabs(cam_tilt) > 90.0f;
    float k_deg = cam_tilt;
    if (over) {
        s = {-s.x, -s.y};
        k_deg = cam_tilt > 90.0f ? 180.0f - cam_tilt : -180.0f - cam_tilt;
    }

    const float hh = hfov_deg * 0.5f * angles::dtor;
    const float hv = vfov_deg * 0.5f * angles::dtor;
    const PlanePoint p = undo_lens(inverse_lens(code), s.x, s.y, hh, hv);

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

    // Turn up by the camera tilt. sin K from cos K keeps the pair on the
    // unit circle in float.
    const float k_rad = k_deg * angles::dtor;
    const float cos_k = fm::cosf(k_rad);
    float sin_k = fm::sqrtf(1.0f - cos_k * cos_k);
    if (k_deg < 0.0f)
        sin_k = -sin_k;
    const float up = y * cos_k + z * sin_k;       // sine of the elevation
    const float forward = z * cos_k - y * sin_k;  // horizontal, along the camera's pan

    // Rounding can carry the elevation sine just past 1 near the zenith;
    // asin would give NaN for a perfectly valid position.
    float tilt = to_degrees_wide(std::asin(static_cast<double>(fm::clamp_unit(up))));

    float offset;
    bool behind;  // the direction lies past the zenith or nadir
    if (forward == 0.0f && x == 0.0f) {
        offset = 0.0f;
        behind = over;
    } else {
        // forward 0 gives +-inf and so +-90.
        offset = to_degrees_wide(std::atan(static_cast<double>(x / forward)));
        behind = over ? forward >= 0.0f : forward < 0.0f;
    }

    // Past the zenith or nadir: keep the camera's pan and run the tilt beyond
    // +-90, so that it stays continuous with the camera's own tilt.
    if (behind) {
        tilt = tilt >= 0.0f ? 180.0f - tilt : -180.0f - tilt;
        if (cam_tilt > 0.0f && up < 0.0f)
            tilt = tilt + 360.0f;
        else if (cam_tilt < 0.0f && up >= 0.0f)
            tilt = tilt - 360.0f;
    }

    return {angles::wrap_pan(cam_pan + offset), tilt, false};
}

}  // namespace vantro::projection
