// The lens models, one row each, and the one dispatch on a projection_type
// code that every projection uses.
//
// To add a model:
//   1. Write its row below: its code and name, its radial law `radius` (the
//      distance from the centre of the picture plane of a direction so many
//      radians off the axis) in float and then in q16, its `normaliser` (the
//      value at half a field of view, where the edge of the picture lies) in
//      both forms, its inverse law `angle` (radius back to radians) in both
//      forms, and whether the near-right-angle rule applies to it. Each form
//      is a template over the math type M (numbers/real_math.h) and makes
//      its math calls through it.
//   2. Add the row to LensModels.
//   3. Add the model to the model tables of tests/projection/.
// A model that lacks a form fails the static_assert at the end, which names
// it.
//
// The q16 forms go to float and back: the fixed-point math library has no
// sine law, tangent or arc tangent, and those float steps are part of the
// fixed-point results.
#pragma once

#include <cmath>
#include <concepts>
#include <type_traits>

#include "numbers/constants.h"
#include "numbers/float_math.h"
#include "numbers/q16.h"
#include "numbers/real_math.h"

namespace vantro::projection {

// Within this many radians of 90 degrees off the axis tan has no usable value:
// a model with the near-right-angle rule is taken as equidistant there, its
// normalisers included. Only the forward projection meets such angles; a
// position in the picture is never that far off the axis.
inline constexpr double near_right_angle_rad = 1e-5;

inline bool near_right_angle(float theta_rad)
{
    return std::fabs(static_cast<double>(theta_rad) - constants::half_pi) < near_right_angle_rad;
}

struct Orthographic {
    static constexpr int code = 0;
    static constexpr const char *name = "orthographic";
    static constexpr bool near_right_angle_rule = false;
    template <class M = RealMath> static float radius(float theta_rad) { return M::sinf(theta_rad); }
    template <class M = RealMath> static q16 radius(q16 theta_rad) { return q16_from_float(M::sinf(q16_to_float(theta_rad))); }
    template <class M = RealMath> static float normaliser(float half_fov_rad) { return radius<M>(half_fov_rad); }
    template <class M = RealMath> static q16 normaliser(q16 half_fov_rad) { return radius<M>(half_fov_rad); }
    // rho > 1 (corners of very wide pictures) has no direction: NaN.
    template <class M = RealMath> static float angle(float rho) { return M::asinf(rho); }
    // Fixed point takes the nearest direction, 90 degrees off the axis in the
    // pixel's bearing, instead of the NaN.
    template <class M = RealMath> static q16 angle(q16 rho) { return q16_from_float(M::asinf(fm::clamp_unit(q16_to_float(rho)))); }
};

struct Equidistant {
    static constexpr int code = 1;
    static constexpr const char *name = "equidistant";
    static constexpr bool near_right_angle_rule = false;
    template <class M = RealMath> static float radius(float theta_rad) { return theta_rad; }
    // Through float too: a large q16 value rounds there.
    template <class M = RealMath> static q16 radius(q16 theta_rad) { return q16_from_float(q16_to_float(theta_rad)); }
    template <class M = RealMath> static float normaliser(float half_fov_rad) { return radius<M>(half_fov_rad); }
    template <class M = RealMath> static q16 normaliser(q16 half_fov_rad) { return radius<M>(half_fov_rad); }
    template <class M = RealMath> static float angle(float rho) { return rho; }
    template <class M = RealMath> static q16 angle(q16 rho) { return q16_from_float(q16_to_float(rho)); }
};

struct Rectilinear {
    static constexpr int code = 2;
    static constexpr const char *name = "rectilinear";
    static constexpr bool near_right_angle_rule = true;
    template <class M = RealMath> static float radius(float theta_rad) { return M::tanf(theta_rad); }
    template <class M = RealMath> static q16 radius(q16 theta_rad) { return q16_from_float(M::tanf(q16_to_float(theta_rad))); }
    template <class M = RealMath> static float normaliser(float half_fov_rad) { return radius<M>(half_fov_rad); }
    template <class M = RealMath> static q16 normaliser(q16 half_fov_rad) { return radius<M>(half_fov_rad); }
    template <class M = RealMath> static float angle(float rho) { return M::atanf(rho); }
    template <class M = RealMath> static q16 angle(q16 rho) { return q16_from_float(M::atanf(q16_to_float(rho))); }
};

// A code that names no model is rectilinear without the near-right-angle rule.
struct UnlistedCode : Rectilinear {
    static constexpr int code = -1;
    static constexpr const char *name = "unlisted";
    static constexpr bool near_right_angle_rule = false;
};

// The model a row becomes within near_right_angle_rad of 90 degrees.
using NearRightAngle = Equidistant;

template <class... Models>
struct ModelList {};

using LensModels = ModelList<Orthographic, Equidistant, Rectilinear>;

// Calls f(Model{}) with the row of `code` (UnlistedCode for any other code)
// and returns its result.
template <class F, class First, class... Rest>
inline decltype(auto) dispatch(ModelList<First, Rest...>, int code, F &&f)
{
    if (code == First::code)
        return f(First{});
    if constexpr (sizeof...(Rest) == 0)
        return f(UnlistedCode{});
    else
        return dispatch(ModelList<Rest...>{}, code, static_cast<F &&>(f));
}

template <class F>
inline decltype(auto) with_lens_model(int code, F &&f)
{
    return dispatch(LensModels{}, code, static_cast<F &&>(f));
}

// Calls f(Law{}, fell_back) with the law a direction theta_rad off the axis
// is projected by under `code`: the code's own row, or NearRightAngle
// (fell_back true) where the rule applies.
template <class F>
inline decltype(auto) with_forward_law(int code, float theta_rad, F &&f)
{
    return with_lens_model(code, [&](auto model) -> decltype(auto) {
        using Model = decltype(model);
        if constexpr (Model::near_right_angle_rule) {
            if (near_right_angle(theta_rad))
                return f(NearRightAngle{}, std::true_type{});
        }
        return f(model, std::false_type{});
    });
}

template <class Model>
concept CompleteLensModel = requires(float f, q16 x) {
    { Model::code } -> std::convertible_to<int>;
    { Model::name } -> std::convertible_to<const char *>;
    { Model::near_right_angle_rule } -> std::convertible_to<bool>;
    { Model::radius(f) } -> std::same_as<float>;
    { Model::radius(x) } -> std::same_as<q16>;
    { Model::normaliser(f) } -> std::same_as<float>;
    { Model::normaliser(x) } -> std::same_as<q16>;
    { Model::angle(f) } -> std::same_as<float>;
    { Model::angle(x) } -> std::same_as<q16>;
};

template <class Model>
inline constexpr bool has_every_form = [] {
    static_assert(CompleteLensModel<Model>, "this lens model lacks a form: see the recipe at the top");
    return true;
}();

template <class... Models>
constexpr bool every_model_complete(ModelList<Models...>)
{
    return (has_every_form<Models> && ...);
}
static_assert(every_model_complete(LensModels{}) && has_every_form<UnlistedCode>);

}  // namespace vantro::projection
