// Angular utilities: great circles, zoom magnification and fields of view,
// unit vectors and panoramas. Each float form sits next to its q16 twin with
// the same steps in the same order; the two are not bit-compatible.
//
// The pan difference and the pan wrap live inline in pan.h.
#pragma once

#include <optional>

#include "numbers/q16.h"
#include "vantro.h"

namespace vantro::angles {

// Angle between two directions, degrees 0 to 180. The cosine is limited to
// [-1, 1] before the arc cosine: rounding carries it just above 1 for a few
// percent of equal directions, which would otherwise give NaN. Equal
// directions give 0 in float (a few millionths of a degree at most); in q16
// the cosine can land up to two raw units below 1.0, which is up to 0.45
// degrees, the resolution of Q16 near 0 (and near 180).
float great_circle(float pan1_deg, float tilt1_deg, float pan2_deg, float tilt2_deg);
q16 great_circle(q16 pan1_deg, q16 tilt1_deg, q16 pan2_deg, q16 tilt2_deg);

// Magnification tan(ref/2) / tan(fov/2). A zero divisor in q16 (a fov whose
// half in radians rounds to 0, a reference whose half-angle cosine is 0)
// gives what q16_from_float makes of the float form's IEEE quotient: the
// largest q16 of the quotient's sign for an infinity, 0 for 0 / 0.
float zoom_magnification(float fov_deg, float ref_fov_deg);
q16 zoom_magnification(q16 fov_deg, q16 ref_fov_deg);

template <class T>
struct FovPair {
    T hfov_deg;
    T vfov_deg;
};

// Horizontal and vertical fields of view at a magnification, from the
// horizontal one at magnification 1 and the aspect ratio width / height.
// In q16, a magnification or aspect ratio of 0 gives the float form's limit,
// +-180 degrees exactly (raw +-11796480) with the sign IEEE gives the
// infinite quotient, and 0 where the quotient is 0 / 0.
FovPair<float> zoom_fov(float magnification, float ref_fov_deg, float aspect);
FovPair<q16> zoom_fov(q16 magnification, q16 ref_fov_deg, q16 aspect);

struct Vec3f {
    float x, y, z;
};

struct Direction {
    float pan_deg;
    float tilt_deg;
};

// x toward pan 0 at the horizon, y toward pan 90, z straight up.
Vec3f cartesian_from_direction(float pan_deg, float tilt_deg);
// Nothing for a vector whose length is not positive (zero or NaN).
std::optional<Direction> direction_from_cartesian(Vec3f v);

// Direction at which a PTZ camera sees pixel (x_px, y_px) of an
// equirectangular panorama; the context gives the panorama's size, its
// fields of view and the direction of its centre.
Direction direction_from_panorama(const vantro_context &pano, int x_px, int y_px);

}  // namespace vantro::angles
