// Directions as unit vectors, and pixels of an equirectangular panorama as
// the directions a PTZ camera sees them at. Float only.
#include <cmath>

#include "angles/angles.h"
#include "numbers/constants.h"
#include "context/context.h"
#include "numbers/float_math.h"

namespace vantro::angles {

using namespace constants;

// Built from the angle to the zenith, so a tilt of 0 gives z = -4.371139e-08:
// 90 degrees in float radians is slightly more than pi/2.
Vec3f cartesian_from_direction(float pan_deg, float tilt_deg)
{
    double zenith_rad = (90.0f - tilt_deg) * dtor;
    double pan_rad = pan_deg * dtor;
    double sin_zenith, cos_zenith, sin_pan, cos_pan;
    fm::sincos(zenith_rad, &sin_zenith, &cos_zenith);
    fm::sincos(pan_rad, &sin_pan, &cos_pan);
    return {static_cast<float>(cos_pan * sin_zenith), static_cast<float>(sin_pan * sin_zenith),
            static_cast<float>(cos_zenith)};
}

// z / r cannot exceed 1 in magnitude: the rounded sum of squares is at least
// the rounded z^2, whose correctly rounded root is |z| again.
std::optional<Direction> direction_from_cartesian(Vec3f v)
{
    float r = fm::sqrtf((v.y * v.y + v.x * v.x) + v.z * v.z);
    if (!(r > 0.0f))
        return std::nullopt;
    float pan_deg = static_cast<float>(std::atan2(static_cast<double>(v.y), static_cast<double>(v.x))) * rtod;
    float tilt_deg = 90.0f - fm::acosf(v.z / r) * rtod;
    return Direction{pan_deg, tilt_deg};
}

// The panorama's pixel becomes a direction in the panorama's own frame, which
// is then tilted by the context's tilt about the y axis (so the panorama turns
// about its own horizontal axis) and turned by the context's pan about z.
Direction direction_from_panorama(const vantro_context &pano, int x_px, int y_px)
{
    float hfov_deg = context::horiz_fov_f(pano);
    float vfov_deg = context::vert_fov_f(pano);
    float width = static_cast<float>(pano.pic_width);
    float height = static_cast<float>(pano.pic_height);
    float azimuth_deg = ((hfov_deg * 0.5f) / (width * 0.5f)) * static_cast<float>(x_px) - hfov_deg * 0.5f;
    float elevation_deg = vfov_deg * 0.5f + (-(vfov_deg * 0.5f) / (height * 0.5f)) * static_cast<float>(y_px);
    Vec3f in_pano = cartesian_from_direction(azimuth_deg, elevation_deg);
    double cx = in_pano.x, cy = in_pano.y, cz = in_pano.z;

    double sin_tilt, cos_tilt;
    fm::sincos(-(context::tilt_f(pano) * dtor), &sin_tilt, &cos_tilt);
    // Rounding can carry z' just past +-1 for a valid pixel; asin would give NaN.
    float z_tilted = fm::clamp_unit(static_cast<float>(cos_tilt * cz - sin_tilt * cx));
    float x_tilted = static_cast<float>(cz * sin_tilt + cx * cos_tilt);
    float tilt_deg = static_cast<float>(std::asin(static_cast<double>(z_tilted)) * rtod_wide);

    double sin_pan, cos_pan;
    fm::sincos(context::pan_f(pano) * dtor, &sin_pan, &cos_pan);
    float x_turned = static_cast<float>(x_tilted * cos_pan - cy * sin_pan);
    float y_turned = static_cast<float>(cy * cos_pan + x_tilted * sin_pan);
    float pan_deg = static_cast<float>(std::atan2(static_cast<double>(y_turned), static_cast<double>(x_turned)) * rtod_wide);
    return {pan_deg, tilt_deg};
}

}  // namespace vantro::angles
