// Pans and differences of angles brought back into range: every fold and
// wrap of the library, in each number form it computes in.
//
// They differ in where they fold and how often, and each difference is part
// of some result, so they are kept apart by name:
//   wrap_once           beyond +-180, one turn off, once      (absolute pans, tilts)
//   wrap_once_above     above +180 only, one turn off, once   (overview picture)
//   reduce_turn_once    beyond +-360, one turn off, once      (float relative differences)
//   reduce_turns        beyond +-360, whole turns off         (q16 relative differences)
//   pan_delta           short way round, unsigned, folded once
//   signed_pan_difference  short way round, signed, folded once
#pragma once

#include "numbers/q16.h"

namespace vantro::angles {

// One turn off a float beyond +-limit, once: the shape of both float folds
// below, which differ only in where they start.
inline float turn_off_beyond(float deg, float limit)
{
    if (deg > limit)
        return deg - 360.0f;
    if (deg < -limit)
        return deg + 360.0f;
    return deg;
}

// One step of wrapping into [-180, 180]: 180 and -180 stay, 190 gives -170,
// but 540 gives 180 and 600 gives 240.
inline float wrap_once(float deg) { return turn_off_beyond(deg, 180.0f); }

inline q16 wrap_once(q16 deg)
{
    if (deg > q16_deg180)
        return q16_sub(deg, q16_deg360);
    if (deg < -q16_deg180)
        return q16_add(deg, q16_deg360);
    return deg;
}

// One turn off a value above 180; nothing below -180 is corrected.
inline float wrap_once_above(float deg) { return deg > 180.0f ? deg - 360.0f : deg; }

// One turn off a difference beyond +-360, once, and no fold into +-180: a
// pixel across the pan seam gives the short difference shifted by 360.
inline float reduce_turn_once(float d) { return turn_off_beyond(d, 360.0f); }

// Whole turns off a difference until it lies within [-360, 360].
inline q16 reduce_turns(q16 d)
{
    while (d > q16_deg360)
        d = q16_sub(d, q16_deg360);
    while (d < -q16_deg360)
        d = q16_add(d, q16_deg360);
    return d;
}

// Difference of two pans the short way round, 0 to 180 for pans less than a
// turn apart. The fold is applied once only: pans more than 360 apart give a
// negative difference (0 and 400 give -40). The folded value is
// (lo + 180) + (180 - hi), summed in that order.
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
// round, folded once into [-180, 180]: an exact half turn gives -180 when the
// target pan is the larger one and +180 otherwise. The float form subtracts
// the pans moved by 180, which rounds differently from subtracting them.
inline float signed_pan_difference(float target_deg, float reference_deg)
{
    const float a = target_deg + 180.0f;
    const float b = reference_deg + 180.0f;
    if (a > b) {
        const float d = a - b;
        return d < 180.0f ? d : -(360.0f - d);
    }
    const float e = b - a;
    return e < 180.0f ? -e : 360.0f - e;
}

inline q16 signed_pan_difference(q16 target_deg, q16 reference_deg)
{
    if (target_deg > reference_deg) {
        const q16 d = q16_sub(target_deg, reference_deg);
        return d >= q16_deg180 ? q16_sub(d, q16_deg360) : d;
    }
    const q16 e = q16_sub(reference_deg, target_deg);
    return e < q16_deg180 ? q16_neg(e) : q16_sub(q16_deg360, e);
}

}  // namespace vantro::angles
