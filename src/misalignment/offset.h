// The misalignment at a zoom and tilt, from the context's table: pan and tilt
// offsets in degrees, in float and in q16. Both forms load the calibration
// first while mo_status is 0.
#pragma once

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
// and gone around both poles, by the camera tilt.
Offset<float> fade_f(Offset<float> o, float tilt_deg);
Offset<q16> offset_x(vantro_context &ctx, q16 zoom, q16 tilt_deg);

}  // namespace vantro::misalignment
