// The fixed-point projections: direction to pixel and pixel to direction in
// q16 degrees, shared pieces of both directions.
//
// Every value is q16 and every step rounds through the q16 helpers; where the
// fixed-point math library has no function (arc sine, tangent, arc tangent,
// the sine of a model) the value goes to float and back, and those float steps
// are part of the result too.
#pragma once

#include "context/context.h"
#include "numbers/float_math.h"
#include "numbers/q16.h"
#include "vantro.h"

namespace vantro::projection {

// 0.1 rad: below it the radial law of every model is replaced by sin.
inline constexpr q16 small_angle = 6553;
inline constexpr q16 q16_minus_one = -q16_one;

// Half of a field of view in radians.
inline q16 half_fov_rad(q16 fov) { return q16_mul(q16_halve(fov), q16_dtor); }

// The value a model's radial law gives at half the field of view: where the
// edge of the picture lies in the picture plane.
inline q16 normaliser(q16 fov, int model)
{
    float h = q16_to_float(half_fov_rad(fov));
    float n = model == 0 ? fm::sinf(h) : model == 1 ? h : fm::tanf(h);
    return q16_from_float(n);
}


// The operations behind the exported names.
q16 to_pixel_x(const vantro_context &ctx, int *px, int *py, q16 pan, q16 tilt);
void to_ptz_x(const vantro_context &ctx, q16 *pan, q16 *tilt, int px, int py);
void to_ptz_x_rel(const vantro_context &ctx, q16 *dpan, q16 *dtilt, int px, int py);

}  // namespace vantro::projection
