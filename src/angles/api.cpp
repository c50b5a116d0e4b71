// The C interface of the angular utilities.
#include "angles/angles.h"
#include "angles/pan.h"
#include "vantro.h"

using namespace vantro;
using namespace vantro::angles;

extern "C" {

VANTRO_API float vantro_get_pan_delta(float a, float b) noexcept { return pan_delta(a, b); }
VANTRO_API q16 vantro_get_pan_delta_x(q16 a, q16 b) noexcept { return pan_delta(a, b); }
VANTRO_API float vantro_wrap_pan(float pan) noexcept { return wrap_pan(pan); }

VANTRO_API float vantro_get_great_circle(float pan1, float tilt1, float pan2, float tilt2) noexcept
{
    return great_circle(pan1, tilt1, pan2, tilt2);
}

VANTRO_API q16 vantro_get_great_circle_x(q16 pan1, q16 tilt1, q16 pan2, q16 tilt2) noexcept
{
    return great_circle(pan1, tilt1, pan2, tilt2);
}

}  // extern "C"
