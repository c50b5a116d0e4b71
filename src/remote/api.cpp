// The C interface of the remote camera.
#include <cstdlib>

#include "remote/pointing.h"
#include "remote/store.h"
#include "remote/window.h"
#include "vantro.h"

using namespace vantro;
using namespace vantro::remote;

extern "C" {

// Needs no context: the values go straight to the configuration file, and a failed save gives -1.
VANTRO_API int vantro_set_remote_center(int channel, float center_pan, float center_tilt, int calibration_status,
                                        int auto_calibrated) noexcept
{
    return save_channel(channel, {center_pan, center_tilt, calibration_status, auto_calibrated});
}

// The context takes the stored pan and tilt only if all four of the channel's values convert; on
// -1 it is unchanged.
VANTRO_API int vantro_get_remote_center(vantro_context *ctx, int channel) noexcept
{
    return set_center(*ctx, channel) ? 0 : -1;
}

// The record is the caller's, released with free.
VANTRO_API int *vantro_get_remote_calibrated(int channel) noexcept
{
    const std::optional<CalibrationFlags> flags = read_calibration(channel);
    // Null also when just the section's centre values are missing, though only the flags are
    // returned.
    if (!flags)
        return nullptr;
    auto *record = static_cast<int *>(std::malloc(2 * sizeof(int)));
    if (record == nullptr)
        return nullptr;
    record[0] = flags->calibration_status;
    record[1] = flags->auto_calibrated;
    return record;
}

// Set the picture size first: the horizontal field is vfov times width / height, so 30 degrees at
// 1920x1080 gives about 53.3.
VANTRO_API int vantro_get_remote_fov(vantro_context *ctx) noexcept { return set_lens_fov(*ctx) ? 0 : -1; }

// Reads the context's pan and tilt as the remote centre, so vantro_get_remote_center comes first.
VANTRO_API int vantro_to_remote_ptz(const vantro_context *ctx, q16 *pan, q16 *tilt, int px, int py) noexcept
{
    return remote_ptz(*ctx, pan, tilt, px, py) ? 0 : -1;
}

// Loads the channel's centre itself, and the context keeps it even when the search fails.
VANTRO_API int vantro_remote_to_pixel(vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt, int channel) noexcept
{
    return remote_to_pixel(*ctx, px, py, pan, tilt, channel);
}

VANTRO_API q16 vantro_to_remote_zoom(const vantro_context *ctx, int px, int py, int width) noexcept
{
    return remote_zoom(*ctx, px, py, width);
}

}  // extern "C"
