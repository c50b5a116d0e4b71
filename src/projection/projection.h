// What the projections give and the rules both number forms share.
#pragma once

#include <cmath>

#include "numbers/q16.h"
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

// A direction's place in the displayed picture: Projected<float> on the
// screen, Projected<q16> in pixels. A direction behind the camera gets the
// position of its mirror image in front (same bearing around the axis,
// off-axis angle 180 - alpha); only the angle tells them apart.
template <class N>
struct Projected;

template <>
struct Projected<float> {
    Screen screen;       // rotation applied
    float off_axis_deg;  // 0..180; above 90 behind the camera
};

template <>
struct Projected<q16> {
    Pixel pixel;       // rotation applied
    q16 off_axis_deg;  // 0..180; above 90 behind the camera
};

// The direction seen at a place of the displayed picture, always taken in
// front of the camera.
template <class N>
struct Seen;

template <>
struct Seen<float> {
    float pan_deg;   // wrapped once into [-180, 180]
    float tilt_deg;  // -270..270; beyond +-90 past the zenith or nadir
    bool no_fov;     // a field of view was 0: the camera's own direction
};

template <>
struct Seen<q16> {
    q16 pan_deg;
    q16 tilt_deg;
};

}  // namespace vantro::projection
