#include "ovra/mapping.h"

#include <cmath>

#include "angles/pan.h"
#include "numbers/constants.h"
#include "numbers/float_math.h"
#include "numbers/numeric.h"

namespace vantro::ovra {

using constants::pi;

// Every product is rounded to float before it is added.
float quadratic(float x, float a, float b, float c)
{
    float bx = x * b;
    float x2 = x * x;
    float ax2 = x2 * a;
    return (bx + ax2) + c;
}

float cubic(float x, float a, float b, float c, float d)
{
    float x2 = x * x;
    float x3 = x2 * x;
    float bx2 = x2 * b;
    float ax3 = x3 * a;
    float cx = x * c;
    return ((bx2 + ax3) + cx) + d;
}

float compensation(const ovra_compensator &comp, float x)
{
    switch (comp.type) {
    case 1:
        return quadratic(x, comp.A, comp.B, comp.C);
    case 2:
        return cubic(x, comp.A, comp.B, comp.C, comp.D);
    default:
        return 0.0f;
    }
}

int movement_dir(int dx, int dy)
{
    if (dy > 0)
        return dx > 0 ? 1 : 0;
    if (dy < 0)
        return dx > 0 ? 3 : 2;
    return 4;
}

Angles pixel_to_ptz_rel(const vantro_ovra_context &o, int width, int height, int x_px, int y_px)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const float centre_x_px = w * o.center_x;
    const float centre_y_px = h * o.center_y;
    const float dx = centre_x_px - static_cast<float>(x_px);  // positive left of the centre
    const float dy = centre_y_px - static_cast<float>(y_px);  // positive above it

    // The quadrant comes from the whole pixels of the offset: within a pixel
    // of the horizontal line the pan is exactly left, right or none, and
    // otherwise |dy| >= 1, so the quotient below never divides by zero.
    const int code = movement_dir(to_int_saturating(dx), to_int_saturating(dy));
    float pan;
    if (code == 4) {
        pan = dx == 0.0f ? 0.0f : (dx > 0.0f ? -90.0f : 90.0f);
    } else {
        const float a = fm::atanf(std::fabs(dx / dy));
        switch (code) {
        case 0:
            pan = a * constants::rtod_below;
            break;
        case 1:
            pan = -(a * constants::rtod_below);
            break;
        case 2:
            pan = static_cast<float>(pi - static_cast<double>(a)) * constants::rtod_below;
            break;
        default:
            pan = static_cast<float>(static_cast<double>(a) - pi) * constants::rtod_below;
            break;
        }
    }

    const float distance_px = fm::sqrtf(dx * dx + dy * dy);
    const float edge_px = w * o.radius_x;
    float tilt = (distance_px * o.field_angle) / edge_px;

    // Both corrections are functions of the uncorrected absolute pan.
    const float at = pan + o.ovra_center_pan;
    const float pan_correction = compensation(o.pan_comp, at);
    const float tilt_correction = compensation(o.tilt_comp, at);
    return {pan + pan_correction, tilt + tilt_correction};
}

Angles pixel_to_ptz(const vantro_ovra_context &o, int width, int height, int x_px, int y_px)
{
    Angles rel = pixel_to_ptz_rel(o, width, height, x_px, y_px);
    return {angles::wrap_once(rel.pan_deg + o.ovra_center_pan), rel.tilt_deg + o.ovra_center_tilt};
}

Pixel ptz_to_pixel(const vantro_ovra_context &o, int width, int height, float pan_deg, float tilt_deg)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    float p = static_cast<float>(o.rotation) + pan_deg;
    p = angles::wrap_once_above(p);
    if (o.mirror != 0)
        p = -p;
    const float phi_rad = static_cast<float>(static_cast<double>(p - o.ovra_center_pan) * constants::dtor_wide);
    const float theta_deg = tilt_deg - o.ovra_center_tilt;

    if (phi_rad == 0.0f && theta_deg == 0.0f)
        return {to_int_saturating(w * o.center_x), to_int_saturating(h * o.center_y)};

    const float r_px = ((theta_deg * o.radius_x) * w) / o.field_angle;
    const float x_correction = compensation(o.x_comp, p);
    const float y_correction = compensation(o.y_comp, p);
    float s, c;
    fm::sincosf(phi_rad, &s, &c);
    const float x = fm::roundf((s * r_px + w * o.center_x) + x_correction);
    const float y = fm::roundf((-(c * r_px) + h * o.center_y) + y_correction);
    // A zero field_angle makes these infinite or NaN: they saturate (NaN to 0).
    return {to_int_saturating(x), to_int_saturating(y)};
}

}  // namespace vantro::ovra
