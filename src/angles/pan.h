// Pan differences and pan wrapping, inline: the overview-lens mapping wraps
// every pan it produces, and the great circle starts from a pan difference.
#pragma once

#include "context/q16.h"

namespace vantro::angles {

// Difference of two pans the short way round, 0 to 180 for pans less than a
// turn apart. The fold is applied once only, as the firmware always did:
// pans more than 360 apart give a negative difference (0 and 400 give -40).
// The folded value is (lo + 180) + (180 - hi), summed in that order.
inline float pan_delta(float a_deg, float b_deg)
{
    float lo = a_deg <= b_deg ? a_deg : b_deg;
    float hi = a_deg <= b_deg ? b_deg : a_deg;
    float d = hi - lo;
    if (d > 180.0f)
        return (lo + 180.0f) + (180.0f - hi);
    return d;
}

// The same in q16 degrees. Differences wrap on 32 bits like the rest of the
// fixed-point arithmetic (only pans more than 32768 degrees apart notice).
inline q16 pan_delta(q16 a_deg, q16 b_deg)
{
    q16 d = a_deg <= b_deg ? q16_sub(b_deg, a_deg) : q16_sub(a_deg, b_deg);
    if (d > q16_deg180)
        return q16_sub(q16_deg360, d);
    return d;
}

// Signed difference from a reference pan to a target pan, the short way
// round, folded once: an exact half turn gives -180 when the target pan is
// the larger one and +180 otherwise.
inline q16 signed_pan_difference_x(q16 target, q16 reference)
{
    if (target > reference) {
        const q16 d = q16_sub(target, reference);
        return d >= q16_deg180 ? q16_sub(d, q16_deg360) : d;
    }
    const q16 e = q16_sub(reference, target);
    return e < q16_deg180 ? q16_neg(e) : q16_sub(q16_deg360, e);
}

// One step of wrapping into [-180, 180]: 180 and -180 stay, 190 gives -170,
// but 540 gives 180 and 600 gives 240.
inline float wrap_pan(float pan_deg)
{
    if (pan_deg > 180.0f)
        return pan_deg - 360.0f;
    if (pan_deg < -180.0f)
        return pan_deg + 360.0f;
    return pan_deg;
}

}  // namespace vantro::angles
