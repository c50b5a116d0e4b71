// The float batches on x86-64 with AVX2 and FMA: the math calls of a
// conversion four points at a time, most of a batch's time in the C library.
// Forward, the math calls of the three stages are vector (the two
// sine-cosine pairs of a point, the arc sine of the off-axis angle, the lens
// law's sine or tangent), the float arithmetic between them and after them
// the scalar kernels' steps. Inverse, every math call of the
// three stages is vector (the lens model's arc tangent or arc sine, the sine
// of the off-axis angle, the tilt's arc sine and the pan's arc tangent), the
// float arithmetic between them the scalar kernels' steps.
//
// The vector functions are this file's own (vector_batch.cpp), not the C
// library's, so their doubles differ from it in the last bits. Each result
// is narrowed to float at once, or after one product in double, and a float
// has 29 bits fewer than a double: a lane whose double lies farther from
// every float rounding boundary than the two functions can differ narrows to
// the same float as the C library's value would. A lane that does not (or
// whose argument lies outside the function's range, or is NaN) takes the C
// library's call instead. The guard's bound is the largest distance measured
// between the two over every argument a batch passes (tests/vector); the
// derivation for the products is beside the guard in vector_batch.cpp.
//
// The path is chosen at run time: a CPU without AVX2 and FMA, and every
// target other than x86-64, runs the scalar batch.
#pragma once

#include <cstddef>

#include "projection/forward.h"
#include "projection/inverse.h"

namespace vantro::projection::vector {

// The largest distance, in units in the last place, the guard allows between
// a vector function of a widened float and the C library's, in every variant
// of its math functions. tests/vector measures the true largest distance
// over all floats the function takes and requires it below its bound.
inline constexpr double sincos_guard_ulps = 4.0;
inline constexpr double atan_guard_ulps = 4.0;
inline constexpr double asin_guard_ulps = 4.0;
inline constexpr double tan_guard_ulps = 4.0;
// The arc sine at the forward batches' r = sqrt(max(0, 1 - (double)ff)),
// measured at every float ff in [0, 1] (vector_batch.cpp, off_axes4).
inline constexpr double off_axis_guard_ulps = 4.0;
// The one guard every lane is held to: the largest of them.
inline constexpr double guard_ulps = 4.0;
static_assert(guard_ulps >= sincos_guard_ulps && guard_ulps >= atan_guard_ulps && guard_ulps >= asin_guard_ulps &&
              guard_ulps >= tan_guard_ulps && guard_ulps >= off_axis_guard_ulps);

// Whether the vector path runs: this CPU has AVX2 and FMA, and no test has
// turned it off.
bool enabled() noexcept;

// Test switches, internal to the library's objects (never exported): the
// scalar path on a CPU that has the vector one, and a guard of `ulps` in
// place of guard_ulps (a wide one sends most lanes to the scalar
// stage). Not safe while another thread runs a batch.
void force_scalar(bool on) noexcept;
void set_guard_ulps(double ulps) noexcept;

// The largest |argument| the vector reduction takes; beyond it a lane runs
// the scalar stage.
inline constexpr double sincos_range = 512.0;

// sin and cos of x[0..3], each |x| <= sincos_range and not NaN, through the
// vector functions: the exhaustive measurement's access to them. Only when
// enabled() (or the CPU has AVX2 and FMA).
void sincos4(const double *x, double *s, double *c) noexcept;
// atan of x[0..3], any doubles but NaN; asin of x[0..3], each |x| <= 1.
void atan4(const double *x, double *y) noexcept;
void asin4(const double *x, double *y) noexcept;
// tan of x[0..3], each |x| <= sincos_range. The forward batches take it for
// angles in [small_angle_rad, tan_limit] only: an off-axis angle is the float
// of an arc sine of [0, 1], at most the float above pi/2, and a smaller one
// than small_angle_rad is not scaled by the law.
void tan4(const double *x, double *y) noexcept;
inline constexpr double tan_limit = static_cast<double>(static_cast<float>(constants::half_pi));
bool cpu_has_vector() noexcept;

// Stage 1 of the forward float kernels for n points: each direction the bits
// of Forward::direction(view, pan_deg[i], tilt_deg[i]).
void directions(const ForwardView<float> &view, const float *pan_deg, const float *tilt_deg, size_t n,
                CamDirection<float> *out) noexcept;

// Stage 2 for n directions: each the bits of Forward::off_axis(d[i].forward).
void off_axes(const CamDirection<float> *d, size_t n, OffAxis<double, float> *out) noexcept;

// Stage 3's law for n <= batch_block angles under `code`: each g_out[i] the
// bits of the code's own row's radius(angle[i].theta_rad) wherever the
// position uses it (theta beyond the small angle, or NaN); the others are
// unspecified. The near-right-angle rule is finish()'s.
void law_radii(int code, const OffAxis<double, float> *angle, size_t n, float *g_out) noexcept;

// The law's value a batch computed, for the code's own row; the
// near-right-angle row's is its own.
struct BatchRadius {
    float own;
    template <class Law, class FellBack>
    float operator()(Law, FellBack, float theta) const
    {
        return FellBack::value ? Law::radius(theta) : own;
    }
};

// Forward::project_points for float, with stage 1 from directions(), stage
// 2 from off_axes() and the law of stage 3 from law_radii().
template <class Out>
void project_points(const ForwardView<float> &view, const float *pan_deg, const float *tilt_deg, size_t count,
                    Out &&out)
{
    if (view.no_fov) {
        for (size_t i = 0; i < count; ++i)
            out(i, without_fov(view));
        return;
    }
    const Forward::StoredNormalisers<float> normalisers(view);
    CamDirection<float> d[batch_block];
    OffAxis<double, float> angle[batch_block];
    float g[batch_block];
    for (size_t start = 0; start < count; start += batch_block) {
        const size_t n = count - start < batch_block ? count - start : batch_block;
        directions(view, pan_deg + start, tilt_deg + start, n, d);
        off_axes(d, n, angle);
        law_radii(view.code, angle, n, g);
        for (size_t j = 0; j < n; ++j)
            out(start + j, Forward::finish(view, normalisers, d[j], angle[j], BatchRadius{g[j]}));
    }
}

// Every stage of the inverse float kernels for n <= batch_block positions
// on the screen: each seen[i] the bits of Inverse::unproject_point(view,
// displayed[i]), but for which NaN a NaN is: that depends on which operand
// of a sum or product of two NaNs the compiled code holds first, not on the
// values, and the caller takes such a point from the single call. The view
// has a field of view.
void unproject_block(const InverseView<float> &view, const Screen *displayed, size_t n, Seen<float> *seen) noexcept;

// Inverse::unproject_points for float, through unproject_block().
template <class Place, class Out>
void unproject_points(const InverseView<float> &view, size_t count, Place &&place, Out &&out)
{
    if (view.no_fov) {
        for (size_t i = 0; i < count; ++i)
            out(i, without_fov(view));
        return;
    }
    Screen displayed[batch_block];
    Seen<float> seen[batch_block];
    for (size_t start = 0; start < count; start += batch_block) {
        const size_t n = count - start < batch_block ? count - start : batch_block;
        for (size_t j = 0; j < n; ++j)
            displayed[j] = place(start + j);
        unproject_block(view, displayed, n, seen);
        for (size_t j = 0; j < n; ++j)
            out(start + j, seen[j]);
    }
}

}  // namespace vantro::projection::vector
