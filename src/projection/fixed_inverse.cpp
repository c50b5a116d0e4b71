// Pixel to direction in fixed point, absolute and relative to the camera, one
// point.
#include "projection/fixed_kernel.h"

namespace vantro::projection {

void to_ptz_x(const vantro_context &ctx, q16 *pan, q16 *tilt, int x, int y)
{
    unproject_point_x(ctx, fixed_inverse_view(ctx), pan, tilt, x, y);
}

void to_ptz_x_rel(const vantro_context &ctx, q16 *dpan, q16 *dtilt, int x, int y)
{
    const FixedRelativeView rel = fixed_relative_view(ctx);
    // The dewarp mapping needs nothing of the projection.
    const FixedInverseView inverse = rel.dewarp ? FixedInverseView{} : fixed_inverse_view(ctx);
    unproject_point_x_rel(ctx, rel, inverse, dpan, dtilt, x, y);
}

}  // namespace vantro::projection

using namespace vantro::projection;

extern "C" {

VANTRO_API void vantro_to_ptz_x(const vantro_context *ctx, q16 *pan, q16 *tilt, int px, int py) noexcept
{
    to_ptz_x(*ctx, pan, tilt, px, py);
}

VANTRO_API void vantro_to_ptz_x_rel(const vantro_context *ctx, q16 *dpan, q16 *dtilt, int px, int py) noexcept
{
    to_ptz_x_rel(*ctx, dpan, dtilt, px, py);
}

}
