// What each lens model of the shared list (support/lens_models.h) is
// expected to do, one row per code: its radial law and inverse law in double,
// an oracle independent of the library's float and q16 forms, and values the
// firmware produces. A code without a row fails the static_assert below; a
// new model needs its row here and no new test.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "support/lens_models.h"

namespace vantro::test {

struct LensModelExpectations {
    int code;
    // Distance from the centre of the picture plane of a direction theta
    // radians off the axis, and back.
    double (*law)(double theta);
    double (*inverse_law)(double rho);
    // Pixel of pan 10, tilt 5 seen by the camera at pan 0, tilt 0 with 60 x 40
    // degrees on 1920 x 1080, by the float twin and by the q16 twin: the q16
    // steps round a law's float value once more, and rounding down may then
    // land one pixel short of the float one.
    struct PixelAt {
        int x, y;
    };
    PixelAt float_at_10_5, q16_at_10_5;
};

namespace laws {
inline double sine(double theta) { return std::sin(theta); }
inline double arc_sine(double rho) { return std::asin(rho); }
inline double identity(double v) { return v; }
inline double tangent(double theta) { return std::tan(theta); }
inline double arc_tangent(double rho) { return std::atan(rho); }
}  // namespace laws

inline constexpr LensModelExpectations lens_model_expectations[] = {
    // code, law, inverse law, pixel in float, pixel in q16
    {0, laws::sine, laws::arc_sine, {1292, 402}, {1292, 402}},
    {1, laws::identity, laws::identity, {1279, 404}, {1279, 404}},
    {2, laws::tangent, laws::arc_tangent, {1253, 408}, {1253, 408}},
    // Any other code is rectilinear.
    {unlisted_lens_code, laws::tangent, laws::arc_tangent, {1253, 408}, {1253, 408}},
};

// The row of `code`, or one past the last row.
constexpr std::size_t row_of(int code)
{
    std::size_t i = 0;
    while (i < std::size(lens_model_expectations) && lens_model_expectations[i].code != code)
        ++i;
    return i;
}

inline constexpr bool every_model_expected = [] {
    for (const LensModelCode &m : lens_models)
        if (row_of(m.code) == std::size(lens_model_expectations))
            return false;
    return std::size(lens_model_expectations) == lens_models.size();
}();
static_assert(every_model_expected, "each code of lens_models needs one row of lens_model_expectations");

// Only the codes of lens_models have a row.
inline const LensModelExpectations &expectations_of(int code)
{
    const std::size_t row = row_of(code);
    if (row == std::size(lens_model_expectations))
        std::abort();
    return lens_model_expectations[row];
}

}  // namespace vantro::test
