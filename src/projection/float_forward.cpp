// Direction to screen position, floating point, one point.
#include "projection/float_kernel.h"

namespace vantro::projection {

Projected project_f(const vantro_context &ctx, float pan_deg, float tilt_deg)
{
    const ForwardView view = forward_view(ctx);
    return project_point(view, NormalisersOnDemand{view}, pan_deg, tilt_deg);
}

}  // namespace vantro::projection
