// The C interface of the angular utilities.
#include "angles/angles.h"
#include "angles/pan.h"
#include "vantro.h"

using namespace vantro;
using namespace vantro::angles;

extern "C" {

// The argument type picks the overload, float here and q16 in the _x form. For 350 and 10 the
// plain difference is 340, so the fold gives (10 + 180) + (180 - 350) = 20.
VANTRO_API float vantro_get_pan_delta(float a, float b) noexcept { return pan_delta(a, b); }
VANTRO_API q16 vantro_get_pan_delta_x(q16 a, q16 b) noexcept { return pan_delta(a, b); }
// A pan several turns out needs repeated calls: 900 gives 540, then 180.
VANTRO_API float vantro_wrap_pan(float pan) noexcept { return wrap_once(pan); }

VANTRO_API float vantro_get_great_circle(float pan1, float tilt1, float pan2, float tilt2) noexcept
{
    return great_circle(pan1, tilt1, pan2, tilt2);
}

VANTRO_API q16 vantro_get_great_circle_x(q16 pan1, q16 tilt1, q16 pan2, q16 tilt2) noexcept
{
    return great_circle(pan1, tilt1, pan2, tilt2);
}

// In this pair the plain name is the q16 form and the float form carries the suffix, the reverse
// of the functions above.
VANTRO_API float vantro_get_zoom_magnification_f(float fov, float ref_fov) noexcept
{
    return zoom_magnification(fov, ref_fov);
}

VANTRO_API q16 vantro_get_zoom_magnification(q16 fov, q16 ref_fov) noexcept { return zoom_magnification(fov, ref_fov); }

VANTRO_API float vantro_get_zoom_fov(float magnification, float ref_fov, float aspect, float *hfov, float *vfov) noexcept
{
    FovPair<float> fov = zoom_fov(magnification, ref_fov, aspect);
    *hfov = fov.hfov_deg;
    *vfov = fov.vfov_deg;
    return fov.vfov_deg;
}

VANTRO_API void vantro_get_zoom_fov_x(q16 magnification, q16 ref_fov, q16 aspect, q16 *hfov, q16 *vfov) noexcept
{
    FovPair<q16> fov = zoom_fov(magnification, ref_fov, aspect);
    *hfov = fov.hfov_deg;
    *vfov = fov.vfov_deg;
}

VANTRO_API void vantro_ptz_to_cartesian_f(float *x, float *y, float *z, float pan, float tilt) noexcept
{
    Vec3f v = cartesian_from_direction(pan, tilt);
    *x = v.x;
    *y = v.y;
    *z = v.z;
}

VANTRO_API int vantro_cartesian_to_ptz_f(float *pan, float *tilt, float x, float y, float z) noexcept
{
    std::optional<Direction> d = direction_from_cartesian({x, y, z});
    // A vector of length zero, or one with a NaN, has no direction; pan and tilt are then left
    // untouched.
    if (!d)
        return -1;
    *pan = d->pan_deg;
    *tilt = d->tilt_deg;
    return 0;
}

// The context needs its picture size first, since both pixel scales divide by it. For a tilt
// within +-90, the pixel at half the width and height gives the context's own direction, up to
// rounding.
VANTRO_API float vantro_panorama_spherical_to_remote_ptz(const vantro_context *ctx, float *pan, float *tilt, int px,
                                                        int py) noexcept
{
    Direction d = direction_from_panorama(*ctx, px, py);
    *tilt = d.tilt_deg;
    *pan = d.pan_deg;
    return d.pan_deg;
}

}  // extern "C"
