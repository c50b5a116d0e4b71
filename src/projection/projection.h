// What the projections give and the rules both number forms share.
#pragma once

#include <cmath>

#include "numbers/q16.h"
#include "numbers/real_math.h"
#include "projection/screen.h"

namespace vantro::projection {

// Off-axis angles below 0.1 rad keep the camera-frame components as they
// are, which is the sine law whatever the model: tan and the division by a
// tiny radius would only add noise there. The q16 form is the same angle
// rounded down to a raw value.
inline constexpr float small_angle_rad = 0.1f;
inline constexpr q16 small_angle_q16 = 6553;

// Whether an off-axis angle is scaled by the lens law. A zero q16 radius has
// no bearing to scale along.
inline bool beyond_small_angle(float theta_rad) { return !(theta_rad < small_angle_rad); }
inline bool beyond_small_angle(q16 theta_rad, q16 r) { return r != 0 && theta_rad > small_angle_q16; }

// sqrt(1 - z^2) with z^2 in float and the rest in double: the length of the
// off-axis part of a unit direction whose axial part is z. A z that rounding
// carried past 1 gives 0, not NaN; NaN passes.
template <class M = RealMath>
inline double off_axis_radius(float z)
{
    const float zz = z * z;
    double w = 1.0 - static_cast<double>(zz);
    // A z of 1.0000001 would give the root of a negative number: a direction
    // at the picture centre would come out NaN.
    if (w < 0.0)
        w = 0.0;
    return M::sqrt(w);
}

// A direction's place in the displayed picture. A direction behind the
// camera gets the position of its mirror image in front (same bearing around
// the axis, off-axis angle 180 - alpha); only the angle tells them apart.
struct Projected {
    Screen screen;       // rotation applied
    float off_axis_deg;  // 0..180; above 90 behind the camera
};

struct ProjectedPixel {
    Pixel pixel;       // rotation applied
    q16 off_axis_deg;  // 0..180; above 90 behind the camera
};

// The direction seen at a place of the displayed picture, always taken in
// front of the camera.
struct Seen {
    float pan_deg;   // wrapped once into [-180, 180]
    float tilt_deg;  // -270..270; beyond +-90 past the zenith or nadir
    bool fov_zero;   // a field of view was 0: the camera's own direction
};

struct SeenX {
    q16 pan_deg;
    q16 tilt_deg;
};

}  // namespace vantro::projection
