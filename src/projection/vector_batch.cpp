// The vector stage 1 of the forward float batches (vector_batch.h).
#include "projection/vector_batch.h"

#include <atomic>
#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vantro::projection::vector {

namespace {

// The guard, as a relative distance (see guard_of below).
double guard_of(double ulps) { return (2.0 * ulps + 3.0) * 0x1p-52; }

std::atomic<bool> scalar_forced{false};
std::atomic<double> guard{guard_of(sincos_guard_ulps)};

}  // namespace

void force_scalar(bool on) noexcept { scalar_forced.store(on, std::memory_order_relaxed); }
void set_guard_ulps(double ulps) noexcept { guard.store(guard_of(ulps), std::memory_order_relaxed); }

#if defined(__x86_64__)

bool cpu_has_vector() noexcept
{
    // Cheap after the first call; libgcc's own constructor may not have run
    // yet when another library's constructor makes the first batch call.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

// 0 until the first batch asks, then 1 (no vector unit) or 2. Threads that
// race to the first call all store the same value; a function-local static
// would pull the C++ run time's guard and its locks into the library.
std::atomic<int> cpu_state{0};

bool enabled() noexcept
{
    int state = cpu_state.load(std::memory_order_relaxed);
    if (state == 0) {
        state = cpu_has_vector() ? 2 : 1;
        cpu_state.store(state, std::memory_order_relaxed);
    }
    return state == 2 && !scalar_forced.load(std::memory_order_relaxed);
}

namespace {

#define VANTRO_VECTOR [[gnu::target("avx2,fma")]]

// pi/2 in three parts: x - k*p1 is exact for every float x with |x| <= 512
// (both are multiples of 2^-52 below 1 in magnitude once k is not 0), the
// other two carry the rest of pi/2 to about 2^-160.
constexpr double pio2_1 = 1.5707963267948966;
constexpr double pio2_2 = 6.123233995736766e-17;
constexpr double pio2_3 = -1.4973849048591698e-33;
constexpr double two_over_pi = 0.6366197723675814;

// Minimax polynomials of sin and cos on [-pi/4, pi/4].
constexpr double s1 = -1.66666666666666324348e-01;
constexpr double s2 = 8.33333333332248946124e-03;
constexpr double s3 = -1.98412698298579493134e-04;
constexpr double s4 = 2.75573137070700676789e-06;
constexpr double s5 = -2.50507602534068634195e-08;
constexpr double s6 = 1.58969099521155010221e-10;
constexpr double c1 = 4.16666666666666019037e-02;
constexpr double c2 = -1.38888888888741095749e-03;
constexpr double c3 = 2.48015872894767294178e-05;
constexpr double c4 = -2.75573143513906633035e-07;
constexpr double c5 = 2.08757232129817482790e-09;
constexpr double c6 = -1.13596475577881948265e-11;

VANTRO_VECTOR inline __m256d splat(double v) { return _mm256_set1_pd(v); }

// sin and cos of four doubles with |x| <= sincos_range; lanes outside give
// values nobody reads.
VANTRO_VECTOR inline void sincos_v(__m256d x, __m256d *sin_out, __m256d *cos_out)
{
    const __m256d k = _mm256_round_pd(_mm256_mul_pd(x, splat(two_over_pi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    __m256d r = _mm256_fnmadd_pd(k, splat(pio2_1), x);
    r = _mm256_fnmadd_pd(k, splat(pio2_2), r);
    r = _mm256_fnmadd_pd(k, splat(pio2_3), r);

    const __m256d z = _mm256_mul_pd(r, r);
    __m256d ps = _mm256_fmadd_pd(splat(s6), z, splat(s5));
    ps = _mm256_fmadd_pd(ps, z, splat(s4));
    ps = _mm256_fmadd_pd(ps, z, splat(s3));
    ps = _mm256_fmadd_pd(ps, z, splat(s2));
    ps = _mm256_fmadd_pd(ps, z, splat(s1));
    const __m256d sin_r = _mm256_fmadd_pd(_mm256_mul_pd(z, r), ps, r);

    __m256d pc = _mm256_fmadd_pd(splat(c6), z, splat(c5));
    pc = _mm256_fmadd_pd(pc, z, splat(c4));
    pc = _mm256_fmadd_pd(pc, z, splat(c3));
    pc = _mm256_fmadd_pd(pc, z, splat(c2));
    pc = _mm256_fmadd_pd(pc, z, splat(c1));
    // 1 - z/2 + z^2*pc, with the part 1 - z/2 loses carried on.
    const __m256d hz = _mm256_mul_pd(splat(0.5), z);
    const __m256d w = _mm256_sub_pd(splat(1.0), hz);
    const __m256d lost = _mm256_sub_pd(_mm256_sub_pd(splat(1.0), w), hz);
    const __m256d cos_r = _mm256_add_pd(w, _mm256_fmadd_pd(_mm256_mul_pd(z, z), pc, lost));

    // The quadrant k mod 4 picks and signs the pair.
    const __m256i q = _mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(k));
    const __m256i one = _mm256_set1_epi64x(1);
    const __m256i two = _mm256_set1_epi64x(2);
    const __m256d swap = _mm256_castsi256_pd(_mm256_cmpeq_epi64(_mm256_and_si256(q, one), one));
    const __m256d sin_sign = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(q, two), 62));
    const __m256d cos_sign =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(_mm256_add_epi64(q, one), two), 62));
    __m256d s = _mm256_xor_pd(_mm256_blendv_pd(sin_r, cos_r, swap), sin_sign);
    __m256d c = _mm256_xor_pd(_mm256_blendv_pd(cos_r, sin_r, swap), cos_sign);

    // Below 2^-27 sin x rounds to x and cos x to 1; x itself keeps the sign
    // of a zero.
    const __m256d abs_x = _mm256_andnot_pd(splat(-0.0), x);
    const __m256d tiny = _mm256_cmp_pd(abs_x, splat(0x1p-27), _CMP_LT_OQ);
    s = _mm256_blendv_pd(s, x, tiny);
    c = _mm256_blendv_pd(c, splat(1.0), tiny);
    *sin_out = s;
    *cos_out = c;
}

// The lanes of v that narrow to the float the C library's value narrows to,
// as a 4-bit mask. The true value lies within v * (1 +- g) (the bounds beside
// directions()); when both ends of that interval narrow to one float, so does
// everything between them, the true value included, since narrowing is
// monotonic. Computing the two ends rounds each by at most half an ulp of
// v, which the 3 in guard_of() covers with room.
VANTRO_VECTOR inline int narrows_alike(__m256d v, __m256d g)
{
    const __m256d spread = _mm256_mul_pd(_mm256_andnot_pd(splat(-0.0), v), g);
    const __m128 lo = _mm256_cvtpd_ps(_mm256_sub_pd(v, spread));
    const __m128 hi = _mm256_cvtpd_ps(_mm256_add_pd(v, spread));
    return _mm_movemask_ps(_mm_cmpeq_ps(lo, hi));
}

// Four directions. The scalar stage (forward.h) computes
//   a = float(cos_dp * cos_t), right = float(sin_dp * cos_t), s = float(sin_t)
// from the C library's doubles, then forward and up in double from the floats
// a and s and the view's doubles.
//
// Bounds. Let the C library give g and the vector function v = g(1 + e), with
// |e| <= E * 2^-52 where E is the measured largest distance in ulps (an ulp
// of g is at most 2^-52 |g|). A product the scalar stage rounds is
// g1 g2 (1 + d1), the vector one v1 v2 (1 + d2), |d1|, |d2| <= 2^-53; their
// ratio lies within (1 + E 2^-52)^2 (1 + 2^-53) / (1 - 2^-53), that is within
// 1 +- (2E + 1) 2^-52 up to terms of 2^-100. The sine alone lies within
// 1 +- E 2^-52. guard_of(E) = (2E + 3) 2^-52 covers both and the rounding
// of the interval's ends. When a, right and s are the scalar stage's floats,
// forward and up are the same operations on the same operands and give the
// same bits.
//
// No double here is subnormal: for |x| <= 512 the sines and cosines of floats
// exceed 2^-150 or are 0, and 0 comes only from sin(+-0), where both give the
// same signed zero.
// Returns the lanes it filled in, as a 4-bit mask; the others are the scalar
// stage's, outside the vector code.
VANTRO_VECTOR int directions4(const ForwardView<float> &view, const float *pan_deg, const float *tilt_deg,
                              CamDirection<float> *out, double guard_rel)
{
    const __m256d g = splat(guard_rel);
    alignas(32) double dp_rad[4];
    alignas(32) double t_rad[4];
    for (int j = 0; j < 4; ++j) {
        const float dp_deg = angles::signed_pan_difference(pan_deg[j], view.cam_pan_deg);
        dp_rad[j] = static_cast<double>(dp_deg * constants::dtor);
        t_rad[j] = static_cast<double>(tilt_deg[j] * constants::dtor);
    }
    const __m256d xd = _mm256_load_pd(dp_rad);
    const __m256d xt = _mm256_load_pd(t_rad);
    const __m256d range = splat(sincos_range);
    const int in_range = _mm256_movemask_pd(_mm256_and_pd(
        _mm256_cmp_pd(_mm256_andnot_pd(splat(-0.0), xd), range, _CMP_LE_OQ),
        _mm256_cmp_pd(_mm256_andnot_pd(splat(-0.0), xt), range, _CMP_LE_OQ)));

    __m256d sin_dp, cos_dp, sin_t, cos_t;
    sincos_v(xd, &sin_dp, &cos_dp);
    sincos_v(xt, &sin_t, &cos_t);
    const __m256d a_wide = _mm256_mul_pd(cos_dp, cos_t);
    const __m256d right_wide = _mm256_mul_pd(sin_dp, cos_t);
    const int alike = narrows_alike(a_wide, g) & narrows_alike(right_wide, g) & narrows_alike(sin_t, g);

    const __m128 a = _mm256_cvtpd_ps(a_wide);
    const __m128 s = _mm256_cvtpd_ps(sin_t);
    const __m256d a_d = _mm256_cvtps_pd(a);
    const __m256d s_d = _mm256_cvtps_pd(s);
    const __m256d sin_k = splat(view.sin_k);
    const __m256d cos_k = splat(view.cos_k);
    const __m128 forward =
        _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(s_d, sin_k), _mm256_mul_pd(a_d, cos_k)));
    const __m128 up = _mm256_cvtpd_ps(_mm256_sub_pd(_mm256_mul_pd(cos_k, s_d), _mm256_mul_pd(sin_k, a_d)));
    const __m128 right = _mm256_cvtpd_ps(right_wide);

    alignas(16) float f_right[4], f_up[4], f_forward[4];
    _mm_store_ps(f_right, right);
    _mm_store_ps(f_up, up);
    _mm_store_ps(f_forward, forward);
    const int good = alike & in_range;
    for (int j = 0; j < 4; ++j)
        if (good & (1 << j))
            out[j] = {f_right[j], f_up[j], f_forward[j]};
    return good;
}

}  // namespace

VANTRO_VECTOR void sincos4(const double *x, double *s, double *c) noexcept
{
    __m256d vs, vc;
    sincos_v(_mm256_loadu_pd(x), &vs, &vc);
    _mm256_storeu_pd(s, vs);
    _mm256_storeu_pd(c, vc);
}

void directions(const ForwardView<float> &view, const float *pan_deg, const float *tilt_deg, size_t n,
                CamDirection<float> *out) noexcept
{
    const double g = guard.load(std::memory_order_relaxed);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const int good = directions4(view, pan_deg + i, tilt_deg + i, out + i, g);
        if (good != 0xF)
            for (size_t j = 0; j < 4; ++j)
                if ((good & (1 << j)) == 0)
                    out[i + j] = Forward::direction(view, pan_deg[i + j], tilt_deg[i + j]);
    }
    for (; i < n; ++i)
        out[i] = Forward::direction(view, pan_deg[i], tilt_deg[i]);
}

#else  // not x86-64: the scalar stage only

bool cpu_has_vector() noexcept { return false; }
bool enabled() noexcept { return false; }

void sincos4(const double *x, double *s, double *c) noexcept
{
    for (int j = 0; j < 4; ++j)
        fm::sincos(x[j], &s[j], &c[j]);
}

void directions(const ForwardView<float> &view, const float *pan_deg, const float *tilt_deg, size_t n,
                CamDirection<float> *out) noexcept
{
    for (size_t i = 0; i < n; ++i)
        out[i] = Forward::direction(view, pan_deg[i], tilt_deg[i]);
}

#endif

}  // namespace vantro::projection::vector
