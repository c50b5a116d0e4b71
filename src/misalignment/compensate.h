// Moving a direction by the misalignment offsets.
#pragma once

#include "numbers/q16.h"
#include "misalignment/offset.h"

namespace vantro::misalignment {

template <class T>
struct Direction {
    T pan_deg;
    T tilt_deg;
};

// The direction moved by the offsets (added for a non-zero apply, else
// subtracted). Offsets below 0.01 degree on both axes leave it untouched.
Direction<float> compensate_f(Offset<float> offset, int apply, float pan_deg, float tilt_deg);
// The same on q16 values: the offsets are negated in q16, then everything is
// converted to float and moved by the float rule.
Direction<q16> compensate_x(Offset<q16> offset, int apply, q16 pan_deg, q16 tilt_deg);

}  // namespace vantro::misalignment
