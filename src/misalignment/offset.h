// The misalignment at a zoom and tilt, from the context's table: pan and tilt
// offsets in degrees, in float and in q16. Both forms load the calibration
// first while mo_status is 0.
#pragma once

#include <cmath>

#include "numbers/q16.h"
#include "vantro.h"

namespace vantro::misalignment {

template <class T>
struct Offset {
    T pan;
    T tilt;
};

Offset<float> offset_f(vantro_context &ctx, float zoom, float tilt_deg);
// The last step of offset_f: offsets from the table faded out near the nadir
// and gone around both poles, by the camera tilt. Near the nadir they fade
// out from 20 degrees away and are gone within 5; around the zenith they are
// only gone within 5, without a fade.
inline Offset<float> fade_f(Offset<float> o, float tilt_deg)
{
    if ((tilt_deg >= -95.0f && tilt_deg <= -85.0f) || (tilt_deg >= 85.0f && tilt_deg <= 95.0f))
        return {0.0f, 0.0f};
    if ((tilt_deg > -110.0f && tilt_deg < -95.0f) || (tilt_deg > -85.0f && tilt_deg < -70.0f)) {
        const float w = (std::fabs(90.0f - std::fabs(tilt_deg)) - 5.0f) / 15.0f;
        return {o.pan * w, o.tilt * w};
    }
    return o;
}
Offset<q16> offset_x(vantro_context &ctx, q16 zoom, q16 tilt_deg);

}  // namespace vantro::misalignment
