// The C interface of the remote camera.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "context/context.h"
#include "context/paths.h"
#include "outside/kvini.h"
#include "files/scan.h"
#include "remote/store.h"
#include "remote/window.h"
#include "vantro.h"

using namespace vantro;
using namespace vantro::remote;

namespace {

bool config_exists()
{
    struct stat st;
    return ::stat(paths::remote_config, &st) == 0;
}

}  // namespace

extern "C" {

VANTRO_API int vantro_set_remote_center(int channel, float center_pan, float center_tilt, int calibration_status,
                                        int auto_calibrated) noexcept
{
    return save_channel(channel, {center_pan, center_tilt, calibration_status, auto_calibrated});
}

VANTRO_API int vantro_get_remote_center(vantro_context *ctx, int channel) noexcept
{
    if (!config_exists())
        return -1;
    float pan, tilt;
    int status, automatic;
    if (load_channel_group(channel, &pan, &tilt, &status, &automatic) == 0)
        return -1;
    vantro_set_pantilt_f(ctx, pan, tilt);
    return 0;
}

VANTRO_API int *vantro_get_remote_calibrated(int channel) noexcept
{
    if (!config_exists())
        return nullptr;
    float pan, tilt;
    int status, automatic;
    if (load_channel_group(channel, &pan, &tilt, &status, &automatic) == 0)
        return nullptr;
    auto *record = static_cast<int *>(std::malloc(2 * sizeof(int)));
    if (record == nullptr)
        return nullptr;
    record[0] = status;
    record[1] = automatic;
    return record;
}

VANTRO_API int vantro_get_remote_fov(vantro_context *ctx) noexcept
{
    // The area itself, not its low 32 bits: no real picture is empty by
    // overflow.
    if (static_cast<int64_t>(ctx->pic_width) * ctx->pic_height == 0)
        return -1;
    if (!config_exists() || kvini_opencfg(paths::remote_config) == nullptr)
        return -1;
    bool found = false;
    float vfov = 0.0f;
    while (const kvini_entry *e = kvini_getcfg()) {
        if (std::strcmp(e->group, "lens_fov") == 0 && std::strcmp(e->key, "vfov") == 0 && e->value != nullptr)
            found = files::scan_float(e->value, &vfov) || found;
    }
    kvini_closecfg();
    if (!found)
        return -1;

    if (context::float_mode(*ctx)) {
        float ratio = static_cast<float>(ctx->pic_width) / static_cast<float>(ctx->pic_height);
        vantro_set_vert_fov_f(ctx, vfov);
        vantro_set_horiz_fov_f(ctx, ratio * vfov);
    } else {
        q16 v = q16_from_float(vfov);
        vantro_set_vert_fov_x(ctx, v);
        q16 ratio = q16_div(q16_from_int(ctx->pic_width), q16_from_int(ctx->pic_height));
        vantro_set_horiz_fov_x(ctx, q16_mul(v, ratio));
    }
    return 0;
}

VANTRO_API int vantro_to_remote_ptz(const vantro_context *ctx, q16 *pan, q16 *tilt, int px, int py) noexcept
{
    if (!is_wide(context::horiz_fov_x(*ctx))) {
        remote_ptz(*ctx, nullptr, pan, tilt, px, py);
        return 0;
    }
    vantro_context *scratch = context::create(false, context::Calibration::skip);
    if (scratch == nullptr)
        return -1;
    remote_ptz(*ctx, scratch, pan, tilt, px, py);
    context::destroy(scratch);
    return 0;
}

VANTRO_API int vantro_remote_to_pixel(vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt, int channel) noexcept
{
    return remote_to_pixel(*ctx, px, py, pan, tilt, channel);
}

VANTRO_API q16 vantro_to_remote_zoom(const vantro_context *ctx, int px, int py, int width) noexcept
{
    return remote_zoom(*ctx, px, py, width);
}

}  // extern "C"
