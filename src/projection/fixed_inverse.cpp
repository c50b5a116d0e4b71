// Pixel to direction in fixed point, absolute and relative to the camera, one
// point.
#include "projection/inverse.h"

using namespace vantro;
using namespace vantro::projection;

extern "C" {

VANTRO_API void vantro_to_ptz_x(const vantro_context *ctx, q16 *pan, q16 *tilt, int px, int py) noexcept
{
    const Seen<q16> seen = Inverse::to_ptz_x(*ctx, Pixel{px, py});
    *pan = seen.pan_deg;
    *tilt = seen.tilt_deg;
}

VANTRO_API void vantro_to_ptz_x_rel(const vantro_context *ctx, q16 *dpan, q16 *dtilt, int px, int py) noexcept
{
    const RelativeViewX rel = relative_view_x(*ctx);
    // The dewarp mapping needs nothing of the projection.
    const InverseView<q16> inverse = rel.dewarp ? InverseView<q16>{} : Inverse::view_x(*ctx);
    const Seen<q16> d = Inverse::unproject_point_rel(rel, inverse, Pixel{px, py});
    *dpan = d.pan_deg;
    *dtilt = d.tilt_deg;
}

}
