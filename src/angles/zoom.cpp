// Zoom magnification and fields of view of a rectilinear lens: the
// magnification is the ratio of the tangents of the half angles.
#include <limits>

#include "angles/angles.h"
#include "numbers/constants.h"
#include "numbers/float_math.h"

namespace vantro::angles {

using namespace constants;

namespace {

constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();

// q16 has no infinity and no NaN. Where a fixed-point divisor is 0, the
// float form's IEEE quotient stands in: a q16 zero counts as +0, so the sign
// of an infinity is that of the dividend, and 0 / 0 is NaN.
float ieee_quotient_by_zero(float dividend)
{
    if (dividend == 0.0f)
        return not_a_number;
    return dividend > 0.0f ? infinity : -infinity;
}

}  // namespace

float zoom_magnification(float fov_deg, float ref_fov_deg)
{
    float sin_half, cos_half, sin_ref_half, cos_ref_half;
    fm::sincosf(fov_deg * half_dtor, &sin_half, &cos_half);
    fm::sincosf(ref_fov_deg * half_dtor, &sin_ref_half, &cos_ref_half);
    return (cos_half * sin_ref_half) / (sin_half * cos_ref_half);
}

q16 zoom_magnification(q16 fov_deg, q16 ref_fov_deg)
{
    q16 half_rad = q16_deg_to_half_rad(fov_deg);
    q16 ref_half_rad = q16_deg_to_half_rad(ref_fov_deg);
    q16 sin_half = fx_sin(half_rad);
    q16 cos_ref_half = fx_cos(ref_half_rad);
    q16 dividend = q16_mul(fx_cos(half_rad), fx_sin(ref_half_rad));
    q16 divisor = q16_mul(sin_half, cos_ref_half);
    if (divisor != 0)
        return q16_div(dividend, divisor);
    // A product that rounded to zero keeps the sign of its factors, as in IEEE.
    float quotient = ieee_quotient_by_zero(q16_to_float(dividend));
    if ((sin_half < 0) != (cos_ref_half < 0))
        quotient = -quotient;
    return q16_from_float(quotient);  // saturates an infinity, NaN gives 0
}

FovPair<float> zoom_fov(float magnification, float ref_fov_deg, float aspect)
{
    float tan_half = fm::tanf((ref_fov_deg * 0.5f) * dtor);
    float q = tan_half / magnification;
    return {fm::atanf(q) * two_rtod, fm::atanf(q / aspect) * two_rtod};
}

namespace {

// A tangent on its way through the two divisions: the q16 value, or the
// float form's IEEE value once a divisor was 0 (the float form's result is
// then the only meaningful one).
struct HalfTangent {
    q16 raw;
    bool beyond_q16;
    float ieee;
};

HalfTangent divide(HalfTangent t, q16 divisor)
{
    if (t.beyond_q16)
        return {0, true, t.ieee / q16_to_float(divisor)};
    if (divisor == 0)
        return {0, true, ieee_quotient_by_zero(q16_to_float(t.raw))};
    return {q16_div(t.raw, divisor), false, 0.0f};
}

// The arc tangent is the one step in floating point; its result comes back
// through q16_from_float, and the doubling is exact.
q16 full_fov_deg(HalfTangent t)
{
    if (t.beyond_q16)
        return q16_from_float(fm::atanf(t.ieee) * two_rtod);  // +-180 exactly, NaN gives 0
    q16 half_rad = q16_from_float(fm::atanf(q16_to_float(t.raw)));
    return q16_double(q16_rad_to_deg(half_rad));
}

}  // namespace

// A cosine of exactly 0 (a field of view of about 180 degrees) has no
// tangent; it is taken as 0, and so are both results.
FovPair<q16> zoom_fov(q16 magnification, q16 ref_fov_deg, q16 aspect)
{
    q16 half_rad = q16_deg_to_rad(q16_halve(ref_fov_deg));
    q16 s = fx_sin(half_rad);
    q16 c = fx_cos(half_rad);
    HalfTangent t{c == 0 ? 0 : q16_div(s, c), false, 0.0f};
    HalfTangent q = divide(t, magnification);
    HalfTangent q2 = divide(q, aspect);
    return {full_fov_deg(q), full_fov_deg(q2)};
}

}  // namespace vantro::angles
