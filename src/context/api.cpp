// The C interface of the view context.
#include "context/context.h"
#include "numbers/constants.h"
#include "vantro.h"

using namespace vantro;
using namespace vantro::context;

extern "C" {

// A const at namespace scope is internal to its source file in C++ unless an earlier declaration
// makes it extern, so these four names are exported only if an included header declares them so.
const q16 dtor_x = q16_dtor;
const float dtor_f = constants::dtor;
const q16 rtod_x = q16_rtod;
const float rtod_f = constants::rtod;

// Gives null when the allocation fails. The picture size starts as 0 by 0.
VANTRO_API vantro_context *vantro_context_create(void) noexcept { return create(false, Calibration::load); }
VANTRO_API vantro_context *vantro_context_create_f(void) noexcept { return create(true, Calibration::load); }
// The context must not be null, because its tables are read before it is freed.
VANTRO_API void vantro_context_delete(vantro_context *ctx) noexcept { destroy(ctx); }

VANTRO_API void vantro_set_pantilt_f(vantro_context *ctx, float pan, float tilt) noexcept
{
    set_pantilt_f(*ctx, pan, tilt);
}

VANTRO_API void vantro_get_pantilt_f(const vantro_context *ctx, float *pan, float *tilt) noexcept
{
    *pan = pan_f(*ctx);
    *tilt = tilt_f(*ctx);
}

// A float-mode context keeps 24 significant bits, so a q16 angle beyond 256 degrees can lose its
// lowest bit there.
VANTRO_API void vantro_set_pantilt_x(vantro_context *ctx, q16 pan, q16 tilt) noexcept
{
    set_pantilt_x(*ctx, pan, tilt);
}

VANTRO_API void vantro_get_pantilt_x(const vantro_context *ctx, q16 *pan, q16 *tilt) noexcept
{
    *pan = pan_x(*ctx);
    *tilt = tilt_x(*ctx);
}

// While no vertical field of view has been set, this changes that one too, as it is derived anew
// at each read.
VANTRO_API void vantro_set_horiz_fov_f(vantro_context *ctx, float fov) noexcept { set_horiz_fov_f(*ctx, fov); }
VANTRO_API void vantro_get_horiz_fov_f(const vantro_context *ctx, float *fov) noexcept { *fov = horiz_fov_f(*ctx); }
VANTRO_API void vantro_set_horiz_fov_x(vantro_context *ctx, q16 fov) noexcept { set_horiz_fov_x(*ctx, fov); }
VANTRO_API void vantro_get_horiz_fov_x(const vantro_context *ctx, q16 *fov) noexcept { *fov = horiz_fov_x(*ctx); }

// From here on, changes to the horizontal field of view or the picture size leave the vertical one
// alone; none of the setters returns to the derived value.
VANTRO_API void vantro_set_vert_fov_f(vantro_context *ctx, float fov) noexcept { set_vert_fov_f(*ctx, fov); }

VANTRO_API float vantro_get_vert_fov_f(const vantro_context *ctx, float *fov) noexcept
{
    // With 90 degrees horizontally and 1920 by 1080, tan(45) * 0.5625 leads to about 58.72. Before
    // the picture size is set, the ratio is 0 / 0 and the derived result NaN.
    float v = vert_fov_f(*ctx);
    *fov = v;
    return v;
}

VANTRO_API void vantro_set_vert_fov_x(vantro_context *ctx, q16 fov) noexcept { set_vert_fov_x(*ctx, fov); }

VANTRO_API void vantro_get_vert_fov_x(const vantro_context *ctx, q16 *fov) noexcept { *fov = vert_fov_x(*ctx); }

VANTRO_API void vantro_set_pic_dim(vantro_context *ctx, int width, int height) noexcept
{
    set_pic_dim(*ctx, width, height);
}

VANTRO_API void vantro_get_pic_dim(const vantro_context *ctx, int *width, int *height) noexcept
{
    *width = ctx->pic_width;
    *height = ctx->pic_height;
}

VANTRO_API void vantro_set_pic_rot(vantro_context *ctx, int rotation) noexcept { set_pic_rot(*ctx, rotation); }
// Replaces the 1 or 2 chosen at creation; the value is stored unchecked.
VANTRO_API void vantro_set_projection_type(vantro_context *ctx, int type) noexcept { ctx->projection_type = type; }
VANTRO_API int vantro_context_get_projection_type(const vantro_context *ctx) noexcept { return ctx->projection_type; }

VANTRO_API void vantro_set_dewarp_status(vantro_context *ctx, int status) noexcept
{
    // The other bits must survive, above all the float-mode bit, which decides how every stored
    // angle is read. Only the flag's own bit of status counts, so a nonzero status without it
    // clears the flag.
    ctx->flags = static_cast<uint8_t>((ctx->flags & ~VANTRO_FLAG_DEWARP_STATUS) |
                                      (static_cast<unsigned>(status) & VANTRO_FLAG_DEWARP_STATUS));
}

}  // extern "C"
