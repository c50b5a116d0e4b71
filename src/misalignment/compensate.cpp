#include "misalignment/compensate.h"

#include <cmath>

#include "angles/pan.h"
#include "numbers/constants.h"
#include "numbers/float_math.h"

namespace vantro::misalignment {
namespace {

constexpr float dead_band = 0.01f;
constexpr float plain_band = 0.5f;
// Keeps the new elevation off the poles (87.43746 degrees at most), where the
// azimuth below would divide by a vanishing cosine.
constexpr float m_limit = 0.999f;
using constants::half_pi;
using constants::pi;
using constants::pi_f;
using constants::two_pi;

// Turns the direction on the sphere by the tilt offset, then by the pan
// offset, through the spherical triangle of the pole, the old and the new
// direction.
Direction<float> rotate(float po, float to, float pan, float tilt)
{
    using constants::dtor;
    using constants::rtod;
    const float a = to * dtor;
    const float b = po * dtor;
    float sa, ca;
    fm::sincosf(a, &sa, &ca);
    // Colatitude of the old direction.
    const float c = static_cast<float>(static_cast<double>(-(dtor * tilt)) + half_pi);
    float sc, cc;
    fm::sincosf(c, &sc, &cc);

    const float sa_sc = sa * sc;
    const float ca_cc = ca * cc;
    float m = sa_sc + ca_cc * fm::cosf(b);
    m = m > m_limit ? m_limit : (m < -m_limit ? -m_limit : m);
    const float l = fm::asinf(m);

    const float x = (sa - sc * m) / (cc * fm::cosf(l));
    float e;
    if (x > 1.0f)
        e = 0.0f;
    else if (x < -1.0f)
        e = pi_f;
    else
        e = static_cast<float>(std::acos(static_cast<double>(x)));
    const double b_wide = b;
    if (0.0 < b_wide && b_wide < pi)
        e = static_cast<float>(two_pi - static_cast<double>(e));

    const float pan_rad = pan * dtor + e;
    return {static_cast<float>(static_cast<double>(pan_rad) - pi) * rtod, l * rtod};
}

}  // namespace

Direction<float> compensate_f(Offset<float> offset, int apply, float pan, float tilt)
{
    float po = offset.pan;
    float to = offset.tilt;
    if (apply == 0) {
        po = -po;
        to = -to;
    }
    if (po > -dead_band && po < dead_band && to > -dead_band && to < dead_band)
        return {pan, tilt};

    Direction<float> d;
    if (std::fabs(tilt) < plain_band)
        d = {pan + po, tilt + to};
    else if (std::fabs(std::fabs(tilt) - 180.0f) < plain_band)
        d = {(pan + 180.0f) - po, -(tilt + 180.0f) - to};
    else
        d = rotate(po, to, pan, tilt);
    d.pan_deg = angles::wrap_once(d.pan_deg);
    d.tilt_deg = angles::wrap_once(d.tilt_deg);

    // A move of more than a quarter turn in pan went over the pole: the same
    // direction is then reached the other way round.
    const float turned = angles::wrap_once(d.pan_deg - pan);
    if (std::fabs(turned) > 90.0f) {
        d.pan_deg = d.pan_deg > 0.0f ? d.pan_deg - 180.0f : d.pan_deg + 180.0f;
        d.tilt_deg = -180.0f - d.tilt_deg;
    }
    return d;
}

Direction<q16> compensate_x(Offset<q16> offset, int apply, q16 pan, q16 tilt)
{
    if (apply == 0)
        offset = {q16_neg(offset.pan), q16_neg(offset.tilt)};
    const Direction<float> d = compensate_f({q16_to_float(offset.pan), q16_to_float(offset.tilt)}, 1,
                                     q16_to_float(pan), q16_to_float(tilt));
    return {q16_from_float(d.pan_deg), q16_from_float(d.tilt_deg)};
}

}  // namespace vantro::misalignment
