// Great-circle angle between two directions, by the spherical law of cosines.
#include <cmath>

#include "angles/angles.h"
#include "numbers/constants.h"
#include "angles/pan.h"
#include "numbers/float_math.h"

namespace vantro::angles {

using namespace constants;

namespace {

// fm::clamp_unit for raw q16 values, where 1.0 is 65536.
constexpr q16 clamp_unit_q16(q16 v) { return v > q16_one ? q16_one : (v < -q16_one ? -q16_one : v); }

}  // namespace

float great_circle(float pan1_deg, float tilt1_deg, float pan2_deg, float tilt2_deg)
{
    float delta_deg = pan_delta(pan1_deg, pan2_deg);
    double t1_rad = tilt1_deg * dtor;
    double t2_rad = tilt2_deg * dtor;
    double delta_rad = delta_deg * dtor;
    double sin_t1, cos_t1, sin_t2, cos_t2;
    fm::sincos(t1_rad, &sin_t1, &cos_t1);
    fm::sincos(t2_rad, &sin_t2, &cos_t2);
    double cos_delta = std::cos(delta_rad);
    double c = sin_t1 * sin_t2 + (cos_t1 * cos_t2) * cos_delta;
    return static_cast<float>(std::acos(fm::clamp_unit(c)) * rtod_wide);
}

// sin^2 + cos^2 of the fixed-point functions rounds up to two raw units off
// 1.0 either way; above it the arc cosine is undefined, below it is up to
// 0.45 degrees. The first is limited away, the second is the resolution of
// Q16 there.
q16 great_circle(q16 pan1_deg, q16 tilt1_deg, q16 pan2_deg, q16 tilt2_deg)
{
    q16 delta_deg = pan_delta(pan1_deg, pan2_deg);
    q16 d_rad = q16_deg_to_rad(delta_deg);
    q16 r1_rad = q16_deg_to_rad(tilt1_deg);
    q16 r2_rad = q16_deg_to_rad(tilt2_deg);
    q16 c = q16_add(q16_mul(fx_cos(d_rad), q16_mul(fx_cos(r1_rad), fx_cos(r2_rad))),
                    q16_mul(fx_sin(r1_rad), fx_sin(r2_rad)));
    return q16_rad_to_deg(fx_acos(clamp_unit_q16(c)));
}

}  // namespace vantro::angles
