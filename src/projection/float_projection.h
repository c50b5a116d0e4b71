// The floating-point projections: a direction to its place in the picture and
// a place in the picture back to the direction seen there.
//
// Every step rounds where the firmware always rounded it: angles and most
// products in float, the math functions in double on widened floats, a few
// sums in double before one narrowing. The results are compared bit for bit
// by callers, so an innocent-looking reordering is a behaviour change.
#pragma once

#include <cmath>

#include "projection/screen.h"
#include "vantro.h"

namespace vantro::projection {

// Radial laws of the projection_type codes. Code 2 is rectilinear except
// within 1e-5 rad of 90 degrees off axis, where tan runs away and it falls
// back to equidistant; every other unknown code is rectilinear without that
// protection.
enum class Lens { orthographic, equidistant, rectilinear };

inline constexpr int lens_code_orthographic = 0;
inline constexpr int lens_code_equidistant = 1;
inline constexpr int lens_code_rectilinear = 2;

// Off-axis angles (rad, float) below this keep the camera-frame components
// as they are, which is the sine law whatever the model: tan and the
// division by a tiny radius would only add noise there.
inline constexpr float small_angle_rad = 0.1f;

// sqrt(1 - z^2) with z^2 in float and the rest in double: the length of the
// off-axis part of a unit direction whose axial part is z. A z that rounding
// carried past 1 gives 0, not NaN; NaN passes.
inline double off_axis_radius(float z)
{
    const float zz = z * z;
    double w = 1.0 - static_cast<double>(zz);
    // A z of 1.0000001 would give the root of a negative number: a direction
    // at the picture centre would come out NaN.
    if (w < 0.0)
        w = 0.0;
    return std::sqrt(w);
}

struct Projected {
    Screen screen;       // displayed picture, rotation applied
    float off_axis_deg;  // 0..180; above 90 behind the camera
};

// Where the direction lies in the displayed picture. A direction behind the
// camera gets the position of its mirror image in front (same bearing around
// the axis, off-axis angle 180 - alpha); only off_axis_deg tells them apart.
// A zero field of view gives the centre and angle 0.
Projected project_f(const vantro_context &ctx, float pan_deg, float tilt_deg);

struct Seen {
    float pan_deg;   // wrapped once into [-180, 180]
    float tilt_deg;  // -270..270; beyond +-90 past the zenith or nadir
    bool fov_zero;   // a field of view was 0: the camera's own direction
};

// The direction seen at a position of the displayed picture, always taken
// in front of the camera. Also accepts a camera tilted over (|tilt| > 90).
Seen unproject_f(const vantro_context &ctx, Screen displayed);

}  // namespace vantro::projection
