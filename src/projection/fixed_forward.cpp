// Direction to pixel in fixed point, one point.
#include "projection/forward.h"

using namespace vantro;
using namespace vantro::projection;

extern "C" {

// Writes px and py unconditionally, so neither may be null; the angle comes back in q16 degrees.
VANTRO_API q16 vantro_to_pixel_x2(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) noexcept
{
    const Projected<q16> p = Forward::to_pixel_x(*ctx, pan, tilt);
    *px = p.pixel.x;
    *py = p.pixel.y;
    return p.off_axis_deg;
}

// Returns the off-axis angle too, whereas the float vantro_to_pixel_f returns the pixel's x.
VANTRO_API q16 vantro_to_pixel_x(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) noexcept
{
    return vantro_to_pixel_x2(ctx, px, py, pan, tilt);
}

}
