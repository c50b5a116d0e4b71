// The forward float batches on x86-64 with AVX2 and FMA: stage 1 (the two
// sine-cosine pairs of a point, most of a batch's time in the C library) four
// points at a time, the other stages the scalar kernels' own.
//
// The vector sine and cosine are this file's own (vector_batch.cpp), not the
// C library's, so their doubles differ from it in the last bits. Stage 1
// narrows each of them, or their product, to float at once, and a float has
// 29 bits fewer than a double: a lane whose double lies farther from every
// float rounding boundary than the two functions can differ narrows to the
// same float as the C library's value would. A lane that does not (or whose
// argument lies outside the reduction's range, or is NaN) runs the scalar
// stage instead. The guard's bound is the largest distance measured between
// the two over every float argument (tests/vector); the derivation for the
// products is beside the guard in vector_batch.cpp.
//
// The path is chosen at run time: a CPU without AVX2 and FMA, and every
// target other than x86-64, runs the scalar batch.
#pragma once

#include <cstddef>

#include "projection/forward.h"

namespace vantro::projection::vector {

// The largest distance, in units in the last place, the guard allows between
// the vector sine or cosine of a widened float and the C library's, in every
// variant of its math functions. tests/vector measures the true largest
// distance over all floats and requires it below this.
inline constexpr double sincos_guard_ulps = 4.0;

// Whether the vector path runs: this CPU has AVX2 and FMA, and no test has
// turned it off.
bool enabled() noexcept;

// Test switches, internal to the library's objects (never exported): the
// scalar path on a CPU that has the vector one, and a guard of `ulps` in
// place of sincos_guard_ulps (a wide one sends most lanes to the scalar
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
bool cpu_has_vector() noexcept;

// Stage 1 of the forward float kernels for n points: each direction the bits
// of Forward::direction(view, pan_deg[i], tilt_deg[i]).
void directions(const ForwardView<float> &view, const float *pan_deg, const float *tilt_deg, size_t n,
                CamDirection<float> *out) noexcept;

// Forward::project_points for float, with stage 1 from directions().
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
    for (size_t start = 0; start < count; start += batch_block) {
        const size_t n = count - start < batch_block ? count - start : batch_block;
        directions(view, pan_deg + start, tilt_deg + start, n, d);
        for (size_t j = 0; j < n; ++j)
            angle[j] = Forward::off_axis(d[j].forward);
        for (size_t j = 0; j < n; ++j)
            out(start + j, Forward::finish(view, normalisers, d[j], angle[j]));
    }
}

}  // namespace vantro::projection::vector
