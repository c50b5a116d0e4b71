// The lens models, one row each, and the one dispatch on a projection_type
// code that every projection uses.
//
// Adding a model, say a stereographic one:
//   1. Its row below, a struct template over the math type M
//      (numbers/real_math.h) through which it makes every math call: its
//      code and name, whether the near-right-angle rule applies to it, and in
//      float and then in q16 its radial law `radius` (the distance from the
//      centre of the picture plane of a direction so many radians off the
//      axis), its `normaliser` (the value at half a field of view, where the
//      edge of the picture lies) and its inverse law `angle` (radius back to
//      radians). A row that lacks a form fails the static_assert at the end,
//      which names it; a code given twice fails the one after it.
//   2. The row in LensModels.
//   3. Its expected values in tests/projection/lens_model_expectations.h,
//      which the per-model checker runs through every property: its law and
//      inverse law in double, and its listed pixel in float and in q16 (the
//      two may differ by one).
//   4. Its style in the plot's table (tools/vantro/plot.cpp), which a
//      static_assert asks for.
//
// What follows from the list without another edit: the dispatch of every
// projection, single and batch, float and q16 (forward.h, inverse.h); the
// codes and names in lens_model_names; the tool's --model parsing, names,
// help text and completion values (tools/vantro/camera.cpp) and its plot's
// models; the Python package's names (_core.LENS_MODELS); the benchmarks'
// registrations (bench/bench_support.h) and, through
// `bench/budgets.sh rewrite`, the budget lines of the new paths (written into
// bench/instruction-budgets.txt by the script, not by hand).
//
// What needs a decision:
//   - The code. Every code that names no row is UnlistedCode, rectilinear
//     without the near-right-angle rule: a new row with code 3 changes the
//     results of every caller that passes 3 today. Choose the code with
//     that in mind, and say what such callers get in include/vantro.h.
//   - The near-right-angle rule: a law without a usable value near 90
//     degrees off the axis (as tan) takes it.
//   - The q16 forms: the fixed-point math library lacks most laws, and the
//     existing rows go to float and back (see below); a row that does the
//     same keeps its q16 results a rounding of the float ones.
//   - Whether the new model becomes a default: new contexts take 1 or 2 by
//     the marker file (context/context.cpp).
//   - The budgets: the dispatch gets one case longer, which every model's
//     paths pay (a fourth row costs the fixed-point forward conversion up
//     to 30 instructions on x86-64). `bench/budgets.sh check` shows which
//     paths rise; a rise that stays is rewritten in the same change with
//     its reason.
//
// Written again outside this list, and to be given the row by hand: the
// Python stubs (python/vantro/__init__.pyi, the Model literal) and the C++
// header's enum class Model (include/vantro.hpp), which a public header
// cannot take from here.
//
// The docs that name the models: in include/vantro.h the projection_type
// comment of vantro_context and that of vantro_set_projection_type, README.md
// (its opening list, and the tool's and the package's examples where they
// show the new model), tools/vantro/vantro.1 (--model), docs/files.md where
// the default changes, and docs/performance.md (its per-model tables,
// measured anew by bench/ratios.py).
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

// The same test on the float of a q16 angle, on its raw value: the float is
// raw * 2^-16, monotonic in the raw value, and pi/2 +- 1e-5 scaled is
// 102943.05 to 102944.36, so one raw value lies within (a test goes through
// every raw value near it).
inline constexpr q16 near_right_angle_raw = 102944;
inline bool near_right_angle(q16 theta_rad) { return theta_rad == near_right_angle_raw; }

template <class M = RealMath>
struct Orthographic {
    static constexpr int code = 0;
    static constexpr const char *name = "orthographic";
    static constexpr bool near_right_angle_rule = false;
    static float radius(float theta_rad) { return M::sinf(theta_rad); }
    static q16 radius(q16 theta_rad) { return q16_from_float(M::sinf(q16_to_float(theta_rad))); }
    static float normaliser(float half_fov_rad) { return radius(half_fov_rad); }
    static q16 normaliser(q16 half_fov_rad) { return radius(half_fov_rad); }
    // rho > 1 (corners of very wide pictures) has no direction: NaN.
    static float angle(float rho) { return M::asinf(rho); }
    // Fixed point takes the nearest direction, 90 degrees off the axis in the
    // pixel's bearing, instead of the NaN.
    static q16 angle(q16 rho) { return q16_from_float(M::asinf(fm::clamp_unit(q16_to_float(rho)))); }
};

template <class M = RealMath>
struct Equidistant {
    static constexpr int code = 1;
    static constexpr const char *name = "equidistant";
    static constexpr bool near_right_angle_rule = false;
    static float radius(float theta_rad) { return theta_rad; }
    // Through float too: a large q16 value rounds there.
    static q16 radius(q16 theta_rad) { return q16_from_float(q16_to_float(theta_rad)); }
    static float normaliser(float half_fov_rad) { return radius(half_fov_rad); }
    static q16 normaliser(q16 half_fov_rad) { return radius(half_fov_rad); }
    static float angle(float rho) { return rho; }
    static q16 angle(q16 rho) { return q16_from_float(q16_to_float(rho)); }
};

template <class M = RealMath>
struct Rectilinear {
    static constexpr int code = 2;
    static constexpr const char *name = "rectilinear";
    static constexpr bool near_right_angle_rule = true;
    static float radius(float theta_rad) { return M::tanf(theta_rad); }
    static q16 radius(q16 theta_rad) { return q16_from_float(M::tanf(q16_to_float(theta_rad))); }
    static float normaliser(float half_fov_rad) { return radius(half_fov_rad); }
    static q16 normaliser(q16 half_fov_rad) { return radius(half_fov_rad); }
    static float angle(float rho) { return M::atanf(rho); }
    static q16 angle(q16 rho) { return q16_from_float(M::atanf(q16_to_float(rho))); }
};

// A code that names no model is rectilinear without the near-right-angle rule.
template <class M = RealMath>
struct UnlistedCode : Rectilinear<M> {
    static constexpr int code = -1;
    static constexpr const char *name = "unlisted";
    static constexpr bool near_right_angle_rule = false;
};

// The model a row becomes within near_right_angle_rad of 90 degrees.
template <class M = RealMath>
using NearRightAngle = Equidistant<M>;

template <class... Models>
struct ModelList {};

template <class M = RealMath>
using LensModels = ModelList<Orthographic<M>, Equidistant<M>, Rectilinear<M>>;

// The rows' codes and names in the list's order, for everything that names
// the models (the tool, the Python package, the benchmarks, the tests).
struct LensModelName {
    int code;
    const char *name;
};

template <class... Models>
struct ModelNames {
    static constexpr LensModelName rows[] = {{Models::code, Models::name}...};
};

template <class... Models>
constexpr const auto &names_of(ModelList<Models...>)
{
    return ModelNames<Models...>::rows;
}

inline constexpr const auto &lens_model_names = names_of(LensModels<>{});
inline constexpr int lens_model_count = sizeof lens_model_names / sizeof lens_model_names[0];

// The name of `code`, or UnlistedCode's for a code that names no model.
constexpr const char *lens_model_name(int code)
{
    for (const LensModelName &m : lens_model_names)
        if (m.code == code)
            return m.name;
    return UnlistedCode<>::name;
}

// Calls f(Model{}) with the row of `code` (UnlistedCode for any other code)
// and returns its result.
template <class M, class F, class First, class... Rest>
inline decltype(auto) dispatch(ModelList<First, Rest...>, int code, F &&f)
{
    if (code == First::code)
        return f(First{});
    if constexpr (sizeof...(Rest) == 0)
        return f(UnlistedCode<M>{});
    else
        return dispatch<M>(ModelList<Rest...>{}, code, static_cast<F &&>(f));
}

template <class M, class F>
inline decltype(auto) with_lens_model(int code, F &&f)
{
    return dispatch<M>(LensModels<M>{}, code, static_cast<F &&>(f));
}

// Calls f(Law{}, fell_back) with the law a direction theta_rad off the axis
// is projected by under `code`: the code's own row, or NearRightAngle
// (fell_back true) where the rule applies.
template <class M, class Angle, class F>
inline decltype(auto) with_forward_law(int code, Angle theta_rad, F &&f)
{
    return with_lens_model<M>(code, [&](auto model) -> decltype(auto) {
        using Model = decltype(model);
        if constexpr (Model::near_right_angle_rule) {
            if (near_right_angle(theta_rad))
                return f(NearRightAngle<M>{}, std::true_type{});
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
static_assert(every_model_complete(LensModels<>{}) && has_every_form<UnlistedCode<>>);

// Every code once, and none of them the unlisted one.
constexpr bool codes_distinct()
{
    for (int i = 0; i < lens_model_count; ++i) {
        if (lens_model_names[i].code == UnlistedCode<>::code)
            return false;
        for (int j = 0; j < i; ++j)
            if (lens_model_names[i].code == lens_model_names[j].code)
                return false;
    }
    return true;
}
static_assert(codes_distinct(), "two lens models share a code, or one has the unlisted code");

}  // namespace vantro::projection
