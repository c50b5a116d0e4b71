// The vector math calls of the float batches (vector_batch.h).
//
// The reductions and the polynomial and rational coefficients of sin, cos,
// tan, atan and asin are those of fdlibm, under its notice:
//
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely
//   granted, provided that this notice is preserved.
#include "projection/vector_batch.h"

#include <atomic>
#include <cstdint>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vantro::projection::vector {

namespace {

// The guard, as a relative distance (see guard_of below).
double guard_of(double ulps) { return (2.0 * ulps + 3.0) * 0x1p-52; }

std::atomic<bool> scalar_forced{false};
std::atomic<double> guard{guard_of(guard_ulps)};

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

// Minimax polynomials of sin and cos on [-pi/4, pi/4] (fdlibm's kernels).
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

// atan by the reduction of the classic fdlibm kernel: |x| folded into
// [0, 7/16) around 0, 1/2, 1, 3/2 or infinity, then an odd polynomial of
// degree 23. Any double but NaN; the sign of x, zeros included, carried over.
constexpr double atan_hi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                              1.57079632679489655800e+00};
constexpr double atan_lo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                              6.12323399573676603587e-17};
constexpr double at0 = 3.33333333333329318027e-01;
constexpr double at1 = -1.99999999998764832476e-01;
constexpr double at2 = 1.42857142725034663711e-01;
constexpr double at3 = -1.11111104054623557880e-01;
constexpr double at4 = 9.09088713343650656196e-02;
constexpr double at5 = -7.69187620504482999495e-02;
constexpr double at6 = 6.66107313738753120669e-02;
constexpr double at7 = -5.83357013379057348645e-02;
constexpr double at8 = 4.97687799461593236017e-02;
constexpr double at9 = -3.65315727442169155270e-02;
constexpr double at10 = 1.62858201153657823623e-02;

VANTRO_VECTOR inline __m256d atan_v(__m256d x)
{
    const __m256d sign = _mm256_and_pd(x, splat(-0.0));
    const __m256d ax = _mm256_andnot_pd(splat(-0.0), x);
    const __m256d ge0 = _mm256_cmp_pd(ax, splat(0.4375), _CMP_GE_OQ);
    const __m256d ge1 = _mm256_cmp_pd(ax, splat(0.6875), _CMP_GE_OQ);
    const __m256d ge2 = _mm256_cmp_pd(ax, splat(1.1875), _CMP_GE_OQ);
    const __m256d ge3 = _mm256_cmp_pd(ax, splat(2.4375), _CMP_GE_OQ);
    const __m256d one = splat(1.0);
    // (2x - 1) / (2 + x), (x - 1) / (x + 1), (x - 3/2) / (1 + 3/2 x), -1 / x
    __m256d num = ax, den = one, hi = _mm256_setzero_pd(), lo = _mm256_setzero_pd();
    num = _mm256_blendv_pd(num, _mm256_sub_pd(_mm256_add_pd(ax, ax), one), ge0);
    den = _mm256_blendv_pd(den, _mm256_add_pd(splat(2.0), ax), ge0);
    hi = _mm256_blendv_pd(hi, splat(atan_hi[0]), ge0);
    lo = _mm256_blendv_pd(lo, splat(atan_lo[0]), ge0);
    num = _mm256_blendv_pd(num, _mm256_sub_pd(ax, one), ge1);
    den = _mm256_blendv_pd(den, _mm256_add_pd(ax, one), ge1);
    hi = _mm256_blendv_pd(hi, splat(atan_hi[1]), ge1);
    lo = _mm256_blendv_pd(lo, splat(atan_lo[1]), ge1);
    num = _mm256_blendv_pd(num, _mm256_sub_pd(ax, splat(1.5)), ge2);
    den = _mm256_blendv_pd(den, _mm256_add_pd(one, _mm256_mul_pd(splat(1.5), ax)), ge2);
    hi = _mm256_blendv_pd(hi, splat(atan_hi[2]), ge2);
    lo = _mm256_blendv_pd(lo, splat(atan_lo[2]), ge2);
    num = _mm256_blendv_pd(num, splat(-1.0), ge3);
    den = _mm256_blendv_pd(den, ax, ge3);
    hi = _mm256_blendv_pd(hi, splat(atan_hi[3]), ge3);
    lo = _mm256_blendv_pd(lo, splat(atan_lo[3]), ge3);
    const __m256d r = _mm256_div_pd(num, den);

    const __m256d z = _mm256_mul_pd(r, r);
    const __m256d w = _mm256_mul_pd(z, z);
    __m256d p_odd = _mm256_fmadd_pd(splat(at10), w, splat(at8));
    p_odd = _mm256_fmadd_pd(p_odd, w, splat(at6));
    p_odd = _mm256_fmadd_pd(p_odd, w, splat(at4));
    p_odd = _mm256_fmadd_pd(p_odd, w, splat(at2));
    p_odd = _mm256_fmadd_pd(p_odd, w, splat(at0));
    __m256d p_even = _mm256_fmadd_pd(splat(at9), w, splat(at7));
    p_even = _mm256_fmadd_pd(p_even, w, splat(at5));
    p_even = _mm256_fmadd_pd(p_even, w, splat(at3));
    p_even = _mm256_fmadd_pd(p_even, w, splat(at1));
    const __m256d s = _mm256_fmadd_pd(z, p_odd, _mm256_mul_pd(w, p_even));
    // hi - ((r s - lo) - r): the folded angle plus the series, its small
    // parts first.
    const __m256d y = _mm256_sub_pd(hi, _mm256_sub_pd(_mm256_fmsub_pd(r, s, lo), r));
    return _mm256_or_pd(y, sign);
}

// asin by the classic fdlibm rational approximation: for |x| < 1/2,
// x + x R(x^2); above, pi/2 - 2 asin(sqrt((1 - |x|) / 2)) with the same R.
// Each |x| <= 1; the sign of x, zeros included, carried over.
constexpr double as_pio2_hi = 1.57079632679489655800e+00;
constexpr double as_pio2_lo = 6.12323399573676603587e-17;
constexpr double ps0 = 1.66666666666666657415e-01;
constexpr double ps1 = -3.25565818622400915405e-01;
constexpr double ps2 = 2.01212532134862925881e-01;
constexpr double ps3 = -4.00555345006794114027e-02;
constexpr double ps4 = 7.91534994289814532176e-04;
constexpr double ps5 = 3.47933107596021167570e-05;
constexpr double qs1 = -2.40339491173441421878e+00;
constexpr double qs2 = 2.02094576023350569471e+00;
constexpr double qs3 = -6.88283971605453293030e-01;
constexpr double qs4 = 7.70381505559019352791e-02;

VANTRO_VECTOR inline __m256d asin_v(__m256d x)
{
    const __m256d sign = _mm256_and_pd(x, splat(-0.0));
    const __m256d ax = _mm256_andnot_pd(splat(-0.0), x);
    const __m256d large = _mm256_cmp_pd(ax, splat(0.5), _CMP_GE_OQ);
    // (1 - |x|) / 2 is exact for |x| in [1/2, 1].
    const __m256d t = _mm256_blendv_pd(_mm256_mul_pd(ax, ax), _mm256_mul_pd(_mm256_sub_pd(splat(1.0), ax), splat(0.5)),
                                       large);
    __m256d p = _mm256_fmadd_pd(splat(ps5), t, splat(ps4));
    p = _mm256_fmadd_pd(p, t, splat(ps3));
    p = _mm256_fmadd_pd(p, t, splat(ps2));
    p = _mm256_fmadd_pd(p, t, splat(ps1));
    p = _mm256_fmadd_pd(p, t, splat(ps0));
    p = _mm256_mul_pd(p, t);
    __m256d q = _mm256_fmadd_pd(splat(qs4), t, splat(qs3));
    q = _mm256_fmadd_pd(q, t, splat(qs2));
    q = _mm256_fmadd_pd(q, t, splat(qs1));
    q = _mm256_fmadd_pd(q, t, splat(1.0));
    const __m256d base = _mm256_blendv_pd(ax, _mm256_sqrt_pd(t), large);
    const __m256d y = _mm256_fmadd_pd(base, _mm256_div_pd(p, q), base);
    const __m256d folded = _mm256_sub_pd(splat(as_pio2_hi), _mm256_sub_pd(_mm256_add_pd(y, y), splat(as_pio2_lo)));
    return _mm256_or_pd(_mm256_blendv_pd(y, folded, large), sign);
}

// tan by fdlibm's: x reduced by pi/2 to r + y (|r| <= pi/4, y the part of
// the remainder r cannot hold), k the nearest multiple, then fdlibm's
// __kernel_tan with its coefficients: an odd polynomial in r of degree 27,
// r folded to pi/4 - |r| from 0.6744 up, and for odd k -1/tan(r) with the
// division carried past its rounding. |x| <= sincos_range, not NaN.
constexpr double tan_t[] = {3.33333333333334091986e-01,  1.33333333333201242699e-01,  5.39682539762260521377e-02,
                            2.18694882948595424599e-02,  8.86323982359930005737e-03,  3.59207910759131235356e-03,
                            1.45620945432529025516e-03,  5.88041240820264096874e-04,  2.46463134818469906812e-04,
                            7.81794442939557092300e-05,  7.14072491382608190305e-05,  -1.85586374855275456654e-05,
                            2.59073051863633712884e-05};
constexpr double tan_pio4 = 7.85398163397448278999e-01;
constexpr double tan_pio4lo = 3.06161699786838301793e-17;
// fdlibm's bound of the fold, high word 0x3FE59428 (about 0.6744).
constexpr double tan_fold = 0x1.59428p-1;

// The high 32 bits of each lane, the low ones cleared.
VANTRO_VECTOR inline __m256d high_part(__m256d v)
{
    return _mm256_and_pd(v, _mm256_castsi256_pd(_mm256_set1_epi64x(static_cast<long long>(0xFFFFFFFF00000000ull))));
}

VANTRO_VECTOR inline __m256d tan_v(__m256d x)
{
    const __m256d k = _mm256_round_pd(_mm256_mul_pd(x, splat(two_over_pi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    // x - k p1 is exact (see pio2_1); k p2 and its rounding error exactly,
    // the difference and its rounding error exactly (|x - k p1| exceeds
    // |k p2| once k is not 0), then the remainder renormalised to r + y.
    const __m256d r1 = _mm256_fnmadd_pd(k, splat(pio2_1), x);
    const __m256d t = _mm256_mul_pd(k, splat(pio2_2));
    const __m256d t_err = _mm256_fmsub_pd(k, splat(pio2_2), t);
    const __m256d r2 = _mm256_sub_pd(r1, t);
    const __m256d y2 = _mm256_sub_pd(_mm256_sub_pd(_mm256_sub_pd(r1, r2), t), _mm256_fmadd_pd(k, splat(pio2_3), t_err));
    const __m256d r0 = _mm256_add_pd(r2, y2);
    const __m256d y0 = _mm256_sub_pd(y2, _mm256_sub_pd(r0, r2));

    // __kernel_tan(r0, y0, iy), iy = 1 for even k and -1 for odd.
    const __m256d sign = _mm256_and_pd(r0, splat(-0.0));
    const __m256d folds = _mm256_cmp_pd(_mm256_andnot_pd(splat(-0.0), r0), splat(tan_fold), _CMP_GE_OQ);
    const __m256d one = splat(1.0);
    const __m256d fold_x = _mm256_sub_pd(splat(tan_pio4), _mm256_xor_pd(r0, sign));
    const __m256d fold_w = _mm256_sub_pd(splat(tan_pio4lo), _mm256_xor_pd(y0, sign));
    const __m256d xr = _mm256_blendv_pd(r0, _mm256_add_pd(fold_x, fold_w), folds);
    const __m256d yr = _mm256_blendv_pd(y0, _mm256_setzero_pd(), folds);
    const __m256d z = _mm256_mul_pd(xr, xr);
    const __m256d w = _mm256_mul_pd(z, z);
    __m256d p_odd = _mm256_fmadd_pd(splat(tan_t[11]), w, splat(tan_t[9]));
    p_odd = _mm256_fmadd_pd(p_odd, w, splat(tan_t[7]));
    p_odd = _mm256_fmadd_pd(p_odd, w, splat(tan_t[5]));
    p_odd = _mm256_fmadd_pd(p_odd, w, splat(tan_t[3]));
    p_odd = _mm256_fmadd_pd(p_odd, w, splat(tan_t[1]));
    __m256d p_even = _mm256_fmadd_pd(splat(tan_t[12]), w, splat(tan_t[10]));
    p_even = _mm256_fmadd_pd(p_even, w, splat(tan_t[8]));
    p_even = _mm256_fmadd_pd(p_even, w, splat(tan_t[6]));
    p_even = _mm256_fmadd_pd(p_even, w, splat(tan_t[4]));
    p_even = _mm256_fmadd_pd(p_even, w, splat(tan_t[2]));
    p_even = _mm256_mul_pd(z, p_even);
    const __m256d s = _mm256_mul_pd(z, xr);
    __m256d rr = _mm256_add_pd(yr, _mm256_mul_pd(z, _mm256_add_pd(_mm256_mul_pd(s, _mm256_add_pd(p_odd, p_even)), yr)));
    rr = _mm256_add_pd(rr, _mm256_mul_pd(splat(tan_t[0]), s));
    const __m256d sum = _mm256_add_pd(xr, rr);

    const __m256d odd = _mm256_castsi256_pd(
        _mm256_cmpeq_epi64(_mm256_and_si256(_mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(k)), _mm256_set1_epi64x(1)),
                           _mm256_set1_epi64x(1)));
    const __m256d iy = _mm256_blendv_pd(one, splat(-1.0), odd);
    // Folded: iy - 2 (x - (w^2 / (w + iy) - r)), signed as r0.
    const __m256d folded = _mm256_xor_pd(
        _mm256_sub_pd(iy, _mm256_mul_pd(splat(2.0), _mm256_sub_pd(xr, _mm256_sub_pd(_mm256_div_pd(_mm256_mul_pd(sum, sum), _mm256_add_pd(sum, iy)), rr)))),
        sign);
    // Not folded, odd k: -1 / (x + r) with the quotient's error carried on.
    const __m256d sum_hi = high_part(sum);
    const __m256d v = _mm256_sub_pd(rr, _mm256_sub_pd(sum_hi, xr));
    const __m256d a = _mm256_div_pd(splat(-1.0), sum);
    const __m256d a_hi = high_part(a);
    const __m256d e = _mm256_add_pd(one, _mm256_mul_pd(a_hi, sum_hi));
    const __m256d inverse = _mm256_add_pd(a_hi, _mm256_mul_pd(a, _mm256_add_pd(e, _mm256_mul_pd(a_hi, v))));
    __m256d y = _mm256_blendv_pd(_mm256_blendv_pd(sum, inverse, odd), folded, folds);

    // Below 2^-27 tan x rounds to x, which keeps the sign of a zero.
    const __m256d tiny = _mm256_cmp_pd(_mm256_andnot_pd(splat(-0.0), x), splat(0x1p-27), _CMP_LT_OQ);
    return _mm256_blendv_pd(y, x, tiny);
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

// ---- the inverse float kernels ------------------------------------------------

// The lanes of four doubles (each a widened float) that are not NaN and lie
// within +-limit, as a 4-bit mask.
VANTRO_VECTOR inline int within(__m256d x, double limit)
{
    return _mm256_movemask_pd(_mm256_cmp_pd(_mm256_andnot_pd(splat(-0.0), x), splat(limit), _CMP_LE_OQ));
}

VANTRO_VECTOR inline __m256d widened(const float *f) { return _mm256_cvtps_pd(_mm_loadu_ps(f)); }

// The float of a function's value at each of n floats: f4 four at a time
// through the guard, the C library's `scalar` for the lanes that fail it,
// that f4 does not take, and for the tail.
template <class F4, class Scalar>
VANTRO_VECTOR inline void narrowed(const float *x, size_t n, float *out, double guard_rel, F4 f4, Scalar scalar)
{
    const __m256d g = splat(guard_rel);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = f4(widened(x + i));
        const int good = narrows_alike(v, g) & F4::takes(widened(x + i));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(v));
        if (good != 0xF)
            for (size_t j = 0; j < 4; ++j)
                if ((good & (1 << j)) == 0)
                    out[i + j] = scalar(x[i + j]);
    }
    for (; i < n; ++i)
        out[i] = scalar(x[i]);
}

// The degrees of the angle a function gives at each of n floats, the
// scalar stage's `degrees_of` (to_degrees_wide of the C library's double),
// the same way.
//
// Bounds. Let the C library give g and the vector function v = g(1 + e),
// |e| <= E 2^-52 with E the measured largest distance in ulps (g is 0 or
// normal: at least the smallest float's magnitude, 2^-149, scaled by at most
// 1 for atan and asin of a float). The scalar stage narrows g R (1 + d1),
// the vector one is v R (1 + d2) with R = rtod_wide, |d1|, |d2| <= 2^-53;
// their ratio lies within (1 + E 2^-52)(1 + 2^-53) / (1 - 2^-53), that is
// within 1 +- (E + 1) 2^-52 up to terms of 2^-100, inside guard_of(E) =
// (2E + 3) 2^-52 with the rounding of the interval's ends. The product is
// at most 90 * (1 + 2^-40) in magnitude and, when not 0, at least 2^-149 *
// 57: never beyond a float, never subnormal in double. Zeros keep their sign
// through both (atan and asin of +-0 are +-0 in both).
template <class F4, class DegreesOf>
VANTRO_VECTOR inline void in_degrees(const float *x, size_t n, float *out, double guard_rel, F4 f4,
                                     DegreesOf degrees_of)
{
    const __m256d g = splat(guard_rel);
    const __m256d rtod = splat(constants::rtod_wide);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d v = _mm256_mul_pd(f4(widened(x + i)), rtod);
        const int good = narrows_alike(v, g) & F4::takes(widened(x + i));
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(v));
        if (good != 0xF)
            for (size_t j = 0; j < 4; ++j)
                if ((good & (1 << j)) == 0)
                    out[i + j] = degrees_of(x[i + j]);
    }
    for (; i < n; ++i)
        out[i] = degrees_of(x[i]);
}

// The vector functions and the lanes each takes, as the types narrowed()
// and in_degrees() are instantiated with.
struct AtanV {
    VANTRO_VECTOR __m256d operator()(__m256d x) const { return atan_v(x); }
    VANTRO_VECTOR static int takes(__m256d x) { return within(x, __builtin_inf()); }
};
struct AsinV {
    VANTRO_VECTOR __m256d operator()(__m256d x) const { return asin_v(x); }
    VANTRO_VECTOR static int takes(__m256d x) { return within(x, 1.0); }
};
struct SinV {
    VANTRO_VECTOR __m256d operator()(__m256d x) const
    {
        __m256d s, c;
        sincos_v(x, &s, &c);
        return s;
    }
    VANTRO_VECTOR static int takes(__m256d x) { return within(x, sincos_range); }
};

// The steps of Inverse::unproject_point for n <= batch_block positions, each
// math call over the n points at once. Stage 1's plane point is the scalar
// kernel's own under the equidistant law, whose angle is the radius itself
// and makes no call; the model's angle follows. Stages 2 and 3 are the
// scalar kernel's own functions, handed each point's value of their calls.
VANTRO_VECTOR void unproject_block_v(const InverseView<float> &camera, const Screen *displayed, size_t n,
                                     Seen<float> *seen, double guard_rel)
{
    // A copy of its own: the stores to seen[] cannot reach it, and its values
    // stay in registers across the loops.
    const InverseView<float> view = camera;
    InverseView<float> plane_view = view;
    plane_view.code = Equidistant<>::code;
    // Each value of the stages in an array of its own, that the vector
    // functions read four at a time.
    float x[batch_block] = {}, y[batch_block] = {}, rr[batch_block] = {}, rho[batch_block] = {},
          theta[batch_block] = {};
    for (size_t j = 0; j < n; ++j) {
        const PlanePoint<float> p = Inverse::plane_point(plane_view, displayed[j]);
        x[j] = p.x;
        y[j] = p.y;
        rr[j] = p.rr;
        rho[j] = p.rho;
    }
    with_lens_model<RealMath>(view.code, [&](auto model) {
        using Model = decltype(model);
        if constexpr (std::is_same_v<Model, Equidistant<>>) {
            for (size_t j = 0; j < n; ++j)
                theta[j] = rho[j];
        } else if constexpr (std::is_same_v<Model, Orthographic<>>) {
            narrowed(rho, n, theta, guard_rel, AsinV{}, fm::asinf);
        } else if constexpr (std::is_base_of_v<Rectilinear<>, Model>) {
            narrowed(rho, n, theta, guard_rel, AtanV{}, fm::atanf);
        } else {
            for (size_t j = 0; j < n; ++j)
                theta[j] = Model::angle(rho[j]);
        }
    });

    // Stage 2. Every lane's sine is made; direction asks only for those
    // beyond the small angle.
    float sin_theta[batch_block];
    narrowed(theta, n, sin_theta, guard_rel, SinV{}, Inverse::Sine{});
    float right[batch_block], up[batch_block], forward[batch_block];
    // What stage 3 takes the arc sine and arc tangent of, the elevation sine
    // and right / forward. On the axis it asks for no arc tangent; the lane's
    // 0 / 0 is NaN, which goes to the C library's call.
    float ratio[batch_block];
    for (size_t j = 0; j < n; ++j) {
        const TurnedDirection<float> d =
            Inverse::direction(view, {x[j], y[j], rr[j], rho[j], theta[j]}, [&](float) { return sin_theta[j]; });
        right[j] = d.right;
        up[j] = d.up;
        forward[j] = d.forward;
        ratio[j] = d.right / d.forward;
    }

    // Stage 3.
    float tilt_deg[batch_block], offset_deg[batch_block];
    in_degrees(up, n, tilt_deg, guard_rel, AsinV{}, Inverse::AsinDegrees{});
    in_degrees(ratio, n, offset_deg, guard_rel, AtanV{}, Inverse::AtanDegrees{});
    for (size_t j = 0; j < n; ++j)
        seen[j] = Inverse::finish(
            view, {right[j], up[j], forward[j]}, [&](float) { return tilt_deg[j]; },
            [&](float) { return offset_deg[j]; });
}

}  // namespace

VANTRO_VECTOR void sincos4(const double *x, double *s, double *c) noexcept
{
    __m256d vs, vc;
    sincos_v(_mm256_loadu_pd(x), &vs, &vc);
    _mm256_storeu_pd(s, vs);
    _mm256_storeu_pd(c, vc);
}

VANTRO_VECTOR void atan4(const double *x, double *y) noexcept { _mm256_storeu_pd(y, atan_v(_mm256_loadu_pd(x))); }
VANTRO_VECTOR void asin4(const double *x, double *y) noexcept { _mm256_storeu_pd(y, asin_v(_mm256_loadu_pd(x))); }

void unproject_block(const InverseView<float> &view, const Screen *displayed, size_t n, Seen<float> *seen) noexcept
{
    unproject_block_v(view, displayed, n, seen, guard.load(std::memory_order_relaxed));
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

namespace {

// Stage 2 of four directions, as Forward::off_axis: r = sqrt(max(0, 1 -
// (double)(forward * forward))) and theta = (float)asin(r).
//
// Bounds. The arc sine's argument r is not a widened float, but it is a
// function of one float, ff = forward * forward: the square, the difference
// in double and the square root each round correctly, in the vector code as
// in the scalar one, so both paths hold the same double r. Every r a batch
// can pass is r(ff) for a float ff in [0, 1] (an ff above 1, infinity
// included, gives 0, as ff = 1 does); tests/vector measures the vector arc
// sine against the C library's at r(ff) for every such ff, and the largest
// distance is below off_axis_guard_ulps. theta is the arc sine narrowed at
// once: narrows_alike with guard_of(E) as for a widened float. A NaN
// forward takes the scalar stage. Returns the lanes it filled in.
VANTRO_VECTOR int off_axes4(const CamDirection<float> *d, OffAxis<double, float> *out, double guard_rel)
{
    const __m256d g = splat(guard_rel);
    const __m128 forward = _mm_setr_ps(d[0].forward, d[1].forward, d[2].forward, d[3].forward);
    const __m256d ff = _mm256_cvtps_pd(_mm_mul_ps(forward, forward));
    const int takes = _mm256_movemask_pd(_mm256_cmp_pd(ff, ff, _CMP_ORD_Q));
    const __m256d r = _mm256_sqrt_pd(_mm256_max_pd(_mm256_sub_pd(splat(1.0), ff), _mm256_setzero_pd()));
    const __m256d v = asin_v(r);
    const int good = narrows_alike(v, g) & takes;
    alignas(32) double r_out[4];
    alignas(16) float theta[4];
    _mm256_store_pd(r_out, r);
    _mm_store_ps(theta, _mm256_cvtpd_ps(v));
    for (int j = 0; j < 4; ++j)
        if (good & (1 << j))
            out[j] = {r_out[j], theta[j]};
    return good;
}

// The lanes of x in [small_angle_rad, tan_limit]: the angles whose law value
// the position uses (a smaller one is not scaled by the law).
struct TanV {
    VANTRO_VECTOR __m256d operator()(__m256d x) const { return tan_v(x); }
    VANTRO_VECTOR static int takes(__m256d x)
    {
        return _mm256_movemask_pd(
            _mm256_and_pd(_mm256_cmp_pd(x, splat(static_cast<double>(small_angle_rad)), _CMP_GE_OQ),
                          _mm256_cmp_pd(x, splat(tan_limit), _CMP_LE_OQ)));
    }
};

struct SinOfAngleV {
    VANTRO_VECTOR __m256d operator()(__m256d x) const
    {
        __m256d s, c;
        sincos_v(x, &s, &c);
        return s;
    }
    VANTRO_VECTOR static int takes(__m256d x) { return TanV::takes(x); }
};

// The code's own law at each of n angles, law(theta) = (float)f((double)theta):
// f4 four at a time through the guard, the C library's `scalar` for a lane
// that fails it or that f4 does not take and whose value the position uses
// (beyond_small_angle; NaN among them). The value is narrowed at once and
// the position's double arithmetic takes that float, the same in both
// paths: the narrowing rule alone decides the bits.
template <class F4, class Scalar>
VANTRO_VECTOR void radii(const float *theta, size_t n, float *out, double guard_rel, F4 f4, Scalar scalar)
{
    const __m256d g = splat(guard_rel);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(theta + i));
        const __m256d v = f4(x);
        const int good = narrows_alike(v, g) & F4::takes(x);
        _mm_storeu_ps(out + i, _mm256_cvtpd_ps(v));
        if (good != 0xF)
            for (size_t j = 0; j < 4; ++j)
                if ((good & (1 << j)) == 0 && beyond_small_angle(theta[i + j]))
                    out[i + j] = scalar(theta[i + j]);
    }
    for (; i < n; ++i)
        if (beyond_small_angle(theta[i]))
            out[i] = scalar(theta[i]);
}

}  // namespace

VANTRO_VECTOR void tan4(const double *x, double *y) noexcept { _mm256_storeu_pd(y, tan_v(_mm256_loadu_pd(x))); }

void off_axes(const CamDirection<float> *d, size_t n, OffAxis<double, float> *out) noexcept
{
    const double g = guard.load(std::memory_order_relaxed);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const int good = off_axes4(d + i, out + i, g);
        if (good != 0xF)
            for (size_t j = 0; j < 4; ++j)
                if ((good & (1 << j)) == 0)
                    out[i + j] = Forward::off_axis(d[i + j].forward);
    }
    for (; i < n; ++i)
        out[i] = Forward::off_axis(d[i].forward);
}

void law_radii(int code, const OffAxis<double, float> *angle, size_t n, float *g_out) noexcept
{
    float theta[batch_block];
    for (size_t j = 0; j < n; ++j)
        theta[j] = angle[j].theta_rad;
    const double g = guard.load(std::memory_order_relaxed);
    with_lens_model<RealMath>(code, [&](auto model) {
        using Model = decltype(model);
        if constexpr (std::is_same_v<Model, Orthographic<>>)
            radii(theta, n, g_out, g, SinOfAngleV{}, fm::sinf);
        else if constexpr (std::is_base_of_v<Rectilinear<>, Model>)
            radii(theta, n, g_out, g, TanV{}, fm::tanf);
        else
            for (size_t j = 0; j < n; ++j)
                g_out[j] = Model::radius(theta[j]);
    });
}

#else  // not x86-64: the scalar stage only

bool cpu_has_vector() noexcept { return false; }
bool enabled() noexcept { return false; }

void sincos4(const double *x, double *s, double *c) noexcept
{
    for (int j = 0; j < 4; ++j)
        fm::sincos(x[j], &s[j], &c[j]);
}

void atan4(const double *x, double *y) noexcept
{
    for (int j = 0; j < 4; ++j)
        y[j] = std::atan(x[j]);
}

void asin4(const double *x, double *y) noexcept
{
    for (int j = 0; j < 4; ++j)
        y[j] = std::asin(x[j]);
}

void tan4(const double *x, double *y) noexcept
{
    for (int j = 0; j < 4; ++j)
        y[j] = std::tan(x[j]);
}

void off_axes(const CamDirection<float> *d, size_t n, OffAxis<double, float> *out) noexcept
{
    for (size_t i = 0; i < n; ++i)
        out[i] = Forward::off_axis(d[i].forward);
}

void law_radii(int code, const OffAxis<double, float> *angle, size_t n, float *g_out) noexcept
{
    with_lens_model<RealMath>(code, [&](auto model) {
        for (size_t j = 0; j < n; ++j)
            g_out[j] = decltype(model)::radius(angle[j].theta_rad);
    });
}

void unproject_block(const InverseView<float> &view, const Screen *displayed, size_t n, Seen<float> *seen) noexcept
{
    for (size_t j = 0; j < n; ++j)
        seen[j] = Inverse::unproject_point(view, displayed[j]);
}

void directions(const ForwardView<float> &view, const float *pan_deg, const float *tilt_deg, size_t n,
                CamDirection<float> *out) noexcept
{
    for (size_t i = 0; i < n; ++i)
        out[i] = Forward::direction(view, pan_deg[i], tilt_deg[i]);
}

#endif

}  // namespace vantro::projection::vector
