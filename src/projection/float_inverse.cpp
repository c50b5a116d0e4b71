// Screen position to direction, floating point, one point.
#include "projection/float_kernel.h"

namespace vantro::projection {

Seen unproject_f(const vantro_context &ctx, Screen displayed)
{
    return unproject_point(inverse_view(ctx), displayed);
}

}  // namespace vantro::projection
