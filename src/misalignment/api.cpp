// The C interface of the misalignment compensation.
#include "misalignment/compensate.h"
#include "misalignment/load.h"
#include "misalignment/offset.h"
#include "vantro.h"

using namespace vantro;
using namespace vantro::misalignment;

extern "C" {

// Works from the two texts already held in the context and reads no file. Needed after either text
// is changed, since lookups use only the table.
VANTRO_API int vantro_set_misalignment_data(vantro_context *ctx) noexcept { return build_table(*ctx); }

VANTRO_API void vantro_get_misalignment_offset(vantro_context *ctx, q16 zoom, q16 tilt, q16 *pan_offset,
                                               q16 *tilt_offset) noexcept
{
    // The lookup may load the calibration file first and so change the context, as long as
    // mo_status is still 0.
    const Offset<q16> o = offset_x(*ctx, zoom, tilt);
    *pan_offset = o.pan;
    *tilt_offset = o.tilt;
}

VANTRO_API void vantro_get_misalignment_offset_f(vantro_context *ctx, float zoom, float tilt, float *pan_offset,
                                                 float *tilt_offset) noexcept
{
    const Offset<float> o = offset_f(*ctx, zoom, tilt);
    *pan_offset = o.pan;
    *tilt_offset = o.tilt;
}

VANTRO_API void vantro_compensate_misalignment_offset(vantro_context *ctx, q16 zoom, int flag, q16 pan, q16 tilt,
                                                      q16 *pan_out, q16 *tilt_out) noexcept
{
    // The offset is looked up at the tilt passed in, not at the moved one. Moving a direction and
    // then moving the result back with flag 0 can therefore use two different offsets.
    const Direction<q16> d = compensate_x(offset_x(*ctx, zoom, tilt), flag, pan, tilt);
    *pan_out = d.pan_deg;
    *tilt_out = d.tilt_deg;
}

VANTRO_API void vantro_compensate_misalignment_offset_f(vantro_context *ctx, float zoom, int flag, float pan,
                                                        float tilt, float *pan_out, float *tilt_out) noexcept
{
    const Direction<float> d = compensate_f(offset_f(*ctx, zoom, tilt), flag, pan, tilt);
    *pan_out = d.pan_deg;
    *tilt_out = d.tilt_deg;
}

}  // extern "C"
