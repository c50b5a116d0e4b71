/*
 * Fixed-point sine, cosine, square root and arc cosine.
 *
 * Values are raw integers with `frac_bits` fraction bits. Every result is the
 * exact function value rounded to the nearest raw unit (halves away from
 * zero), except where that value lies within about 1e-16 of a rounding
 * boundary, where it is the double-precision library function rounded.
 *
 * With 16 fraction bits, the only count the camera's code passes, the
 * functions take a fast path: a table and a short polynomial in double
 * precision, good to about 2.5e-12 (sine and cosine) and 5e-14 (arc cosine),
 * so that the rounding is decided by the fast value whenever it lies more
 * than `undecided` raw units from a half-way point. Within that distance
 * (about three inputs in 100,000) the value is computed again the slow way, with the math library's double
 * function at the exact argument, and rounded. Both ways give the same raw
 * value wherever the fast one decides, so the results are those of the
 * slow way alone, bit for bit, on every input; only the time differs.
 * Other fraction-bit counts take the slow way.
 *
 * The square root is exact integer arithmetic, correctly rounded everywhere.
 */
#include "fixmath.h"

#include <math.h>
#include <stdint.h>

/* Takes raw fixed-point integers and returns their sine, cosine, arc cosine or square root as raw
   integers in the same format. The three trigonometric entry points first try an estimate made
   from one table row and a degree-4 polynomial and hand it to decide(), which either rounds it or
   declines. A decline, a different fraction-bit count or an out-of-range cosine falls through to
   the matching slow_ function, which ends in to_raw(). The square root shares just clamp_bits()
   with them and uses no table. Every table is constant and no function here stores anything
   between calls, so no set-up or call order is needed. */
#define EXPORT __attribute__((visibility("default")))

/* Entry i is 2^-i, so indexing by the fraction-bit count gives the factor that turns a raw value
   into a float. With 16 fraction bits the entry is 1/65536, and raw 98304 times it is 1.5. Each
   entry is a power of two and therefore exact in a float, so any precision lost comes from
   converting a raw integer of more than 24 significant bits, not from the multiplication. Valid
   indexes are 0 to 31, and the array itself has no guard against others. */
EXPORT const float fx_xtof_tab[32] = {
    0x1p-0f,  0x1p-1f,  0x1p-2f,  0x1p-3f,  0x1p-4f,  0x1p-5f,  0x1p-6f,  0x1p-7f,
    0x1p-8f,  0x1p-9f,  0x1p-10f, 0x1p-11f, 0x1p-12f, 0x1p-13f, 0x1p-14f, 0x1p-15f,
    0x1p-16f, 0x1p-17f, 0x1p-18f, 0x1p-19f, 0x1p-20f, 0x1p-21f, 0x1p-22f, 0x1p-23f,
    0x1p-24f, 0x1p-25f, 0x1p-26f, 0x1p-27f, 0x1p-28f, 0x1p-29f, 0x1p-30f, 0x1p-31f,
};

/* ---- the slow way: the double function at the exact argument ------------ */

/* A fraction-bit count outside what a 32-bit value can hold is taken as the
 * nearest one that works rather than shifting by a negative or huge amount. */
static int clamp_bits(int32_t frac_bits)
{
    /* A negative count is handled as 0, meaning the raw value is read as a whole number. With a
       count of -3, raw 2 is taken as 2. The limit matters most to fx_sqrtx, which shifts by the
       returned count, as a shift by a negative amount is undefined in C. */
    if (frac_bits < 0)
        return 0;
    /* With 30 fraction bits 1.0 is 1073741824, which still fits a signed 32-bit value, while at 31
       bits it would be 2147483648 and would not. The limit also keeps the shifted value in
       fx_sqrtx below 2^61, inside its 64-bit integer. Fitting 1.0 doesn't mean that every result
       fits: pi at 30 bits is about 3373259426, which to_raw() has to saturate. */
    if (frac_bits > 30)
        return 30;
    /* Counts from 0 to 30, both ends included, pass through unchanged. The slow functions and
       to_raw() take their `bits` argument as already limited to this range and don't check it
       again, so the exported functions must apply this limit before calling them. */
    return (int)frac_bits;
}

/* Nearest raw value, halves away from zero, saturated to the int32 range. */
static int32_t to_raw(double value, int bits)
{
    /* Multiplying by 2^bits through ldexp changes just the exponent of an ordinary double, so no
       precision is lost here and the one rounding to a raw unit happens in round() below. For
       example, 0.5 with 16 bits becomes exactly 32768.0. It undoes the ldexp with -bits that the
       slow functions apply to their arguments. */
    double scaled = ldexp(value, bits);
    /* NaN is the one value that compares unequal to itself, so this catches it and returns 0. It
       has to come before the range tests: both of those are false for NaN, which would then reach
       the integer cast, where the conversion is undefined. The test depends on the compiler
       honouring NaN comparisons, so options that assume NaN can't occur may remove it. */
    if (!(scaled == scaled))
        return 0;
    /* round() takes halves away from zero whatever the current rounding mode: 2.5 becomes 3 and
       -2.5 becomes -3. rint() or nearbyint() would follow the mode and normally give 2 and -2.
       Rounding comes before the range tests so that they look at the integer that is about to be
       converted, not at a fraction that could still round up past the limit. */
    double r = round(scaled);
    /* INT32_MAX is exactly representable in a double, so the comparison is exact, and in the case
       of equality the same number is returned as the cast would give. Larger values must stop
       here, because converting an out-of-range double to an integer is undefined. The case is
       real: acos(-1) at 30 bits is about 3373259426 and comes back as 2147483647, which reads as
       almost 2.0 instead of pi. */
    if (r >= 2147483647.0)
        return INT32_MAX;
    /* The lower limit, -2^31, is also exact in a double, so nothing within range is cut off by
       this comparison. The two limits aren't mirror images: the negative side reaches one unit
       further than the positive side, as in any two's complement integer. */
    if (r <= -2147483648.0)
        return INT32_MIN;
    /* By now r is a whole number strictly between the two int32 limits, so the cast is defined and
       drops no fraction. Moving it above any of the earlier tests would lose that guarantee. */
    return (int32_t)r;
}

/* A 32-bit integer converts to double exactly and ldexp moves just its exponent, so sin() sees the
   exact angle and the error comes from the library function alone. Raw 65536 at 16 bits is 1.0
   radian: sin gives 0.8414710, which scales to 55146.64 and rounds to 55147. `bits` must already
   be limited by clamp_bits(). Being noinline, this library call stays out of the body of fx_sinx,
   where it is needed for few 16-bit inputs. */
__attribute__((noinline)) static int32_t slow_sin(int32_t radians, int bits) { return to_raw(sin(ldexp((double)radians, -bits)), bits); }

/* Works as slow_sin does, with the exact angle passed to cos(). Raw 65536 at 16 bits gives
   0.5403023, which scales to 35409.25 and rounds to 35409. An angle of 0 gives exactly 1.0, or
   2^bits in raw units, and this fits an int32 even at the largest count of 30. */
__attribute__((noinline)) static int32_t slow_cos(int32_t radians, int bits) { return to_raw(cos(ldexp((double)radians, -bits)), bits); }

/* Serves every fraction-bit count and also the cosines outside -1 to 1 that the fast way turns
   down, so the limiting has to be done here. Raw 32768 at 16 bits is 0.5, whose arc cosine
   1.0471976 scales to 68629.14 and rounds to 68629. Results run from 0 to pi, which is 205887 in
   raw units at 16 bits. */
__attribute__((noinline)) static int32_t slow_acos(int32_t value, int bits)
{
    /* The conversion is exact, so the comparisons with 1.0 and -1.0 separate the raw values
       precisely. At 16 bits raw 65536 is exactly 1.0 and is left alone, while raw 65537 is
       1.0000152587890625 and is limited. */
    double v = ldexp((double)value, -bits);
    /* Rounding upstream can carry a cosine just past +-1; the nearest valid
     * angle is what every caller wants there. */
    if (v > 1.0)
        v = 1.0;
    /* Without the lower limit a value such as raw -65537 at 16 bits would be outside the domain of
       acos(), which returns NaN, and to_raw() would turn that into 0. That is the angle at the
       opposite end of the range: the limited value gives pi, or 205887 in raw units. The upper
       limit matters less visibly, since there the angle is 0 in both cases. */
    if (v < -1.0)
        v = -1.0;
    /* The angle lies between 0 and pi, so the result isn't negative. Up to 29 fraction bits pi
       fits an int32 (about 1686629713 at 29 bits). At 30 bits angles from about 2.0 upwards
       saturate in to_raw(), so different cosines can then give the same result. */
    return to_raw(acos(v), bits);
}

/* ---- the fast way, 16 fraction bits ------------------------------------- */

#define Q16_BITS 16
#define Q16_ONE 65536.0

/* How close to a half-way point (in raw units) a fast value may come before
 * the slow way decides: 1.5e-5. Over every input the fast values lie within
 * 1.6e-7 raw units of the exact ones (sine and cosine; 3e-9 for the arc
 * cosine), the double library functions within 1e-10: far inside this
 * margin, which leaves about three inputs in 100,000 to the slow way. */
static const double undecided = 0x1p-16;

/* Writes the raw value nearest to `scaled` (a raw value with a fraction)
 * and returns 1, or returns 0 when `scaled` lies too close to a half-way
 * point to tell. Adding and taking away 1.5 * 2^52 rounds to the nearest
 * integer without a branch (the inputs' signs are as random as their
 * values); its ties-to-even never decides, as a tie is too close to tell,
 * so the result is the nearest value with halves away from zero. The
 * magnitude is below 2^18 here, so the difference is exact. */
static inline int decide(double scaled, int32_t *out)
{
    /* Doubles from 2^52 up to 2^53 are exactly 1 apart, so the sum has no room for a fraction and
       the addition itself rounds. For 55146.64 the subtraction leaves 55147, at a distance of
       0.36. The extra half in 1.5 * 2^52 keeps the sum above 2^52 for negative values too; below
       it the spacing would be 1/2. The trick needs the default round-to-nearest mode, plain double
       arithmetic and a compiler that doesn't reorder floating-point sums, as cancelling the two
       constants would leave `scaled` unrounded. */
    double nearest = (scaled + 0x1.8p52) - 0x1.8p52;
    /* |scaled - nearest| <= 1/2; too close to 1/2 is too close to tell */
    if (fabs(scaled - nearest) > 0.5 - undecided)
        return 0;
    *out = (int32_t)nearest;
    /* *out is written just on this path, so a caller must not read it after a return of 0. The
       limit for declining is 0.5 - 2^-16, or about 0.499985: an estimate of 100.49999 lies 0.49999
       from 100 and is declined, while 100.4999 is accepted as 100. Widening `undecided` costs time
       but no accuracy; narrowing it below the error of the fast values would let wrong roundings
       through. */
    return 1;
}

/* The Taylor series of 65536 sin(k pi/128 + r/65536) in r (a raw-unit
 * offset), degrees 0 to 4, for k = 0..255: 65536 sin a, cos a,
 * -sin a / (2 * 65536), -cos a / (6 * 65536^2), sin a / (24 * 65536^3), each
 * the exact coefficient rounded to double. The cosine of an angle is the
 * sine a quarter turn (64 entries) on. */
static const double sin_series[256][5] = {
    {0x0p+0, 0x1p+0, -0x0p+0, -0x1.5555555555555p-35, 0x0p+0},
    {0x1.92155f7a3667ep+10, 0x1.ffd886084cd0dp-1, -0x1.92155f7a3667ep-23, -0x1.553b0405888b3p-35, 0x1.0c0e3fa6ceeffp-58},
    {0x1.91f65f10dd814p+11, 0x1.ff621e3796d7ep-1, -0x1.91f65f10dd814p-22, -0x1.54ec14250f3a9p-35, 0x1.0bf994b5e900dp-57},
    {0x1.2d52092ce19f6p+12, 0x1.fe9cdad01883ap-1, -0x1.2d52092ce19f6p-21, -0x1.546891e01057cp-35, 0x1.91c2b6e68229dp-57},
    {0x1.917a6bc29b42cp+12, 0x1.fd88da3d12526p-1, -0x1.917a6bc29b42cp-21, -0x1.53b0917e0c36ep-35, 0x1.0ba6f281bcd73p-56},
    {0x1.f564e56a9730ep+12, 0x1.fc26470e19fd3p-1, -0x1.f564e56a9730ep-21, -0x1.52c42f5ebbfe2p-35, 0x1.4e43439c64cb4p-56},
    {0x1.2c8106e8e613ap+13, 0x1.fa7557f08a517p-1, -0x1.2c8106e8e613ap-20, -0x1.51a38ff5b18bap-35, 0x1.90ac0936881a3p-56},
    {0x1.5e214448b3fc6p+13, 0x1.f8764fa714ba9p-1, -0x1.5e214448b3fc6p-20, -0x1.504edfc4b87c6p-35, 0x1.d2d705b645508p-56},
    {0x1.8f8b83c69a60bp+13, 0x1.f6297cff75cbp-1, -0x1.8f8b83c69a60bp-20, -0x1.4ec65354f932p-35, 0x1.0a5d028466eb2p-55},
    {0x1.c0b826a7e4f63p+13, 0x1.f38f3ac64e589p-1, -0x1.c0b826a7e4f63p-20, -0x1.4d0a272edee5bp-35, 0x1.2b256f1a98a42p-55},
    {0x1.f19f97b215f1bp+13, 0x1.f0a7efb9230d7p-1, -0x1.f19f97b215f1bp-20, -0x1.4b1a9fd0c208fp-35, 0x1.4bbfba76b94bcp-55},
    {0x1.111d262b1f677p+14, 0x1.ed740e7684963p-1, -0x1.111d262b1f677p-19, -0x1.48f809a458642p-35, 0x1.6c26dd8ed489fp-55},
    {0x1.294062ed59f06p+14, 0x1.e9f4156c62ddap-1, -0x1.294062ed59f06p-19, -0x1.46a2b8f2ec93cp-35, 0x1.8c55d93c77eb2p-55},
    {0x1.4135c94176601p+14, 0x1.e6288ec48e112p-1, -0x1.4135c94176601p-19, -0x1.441b09d85eb61p-35, 0x1.ac47b701f32acp-55},
    {0x1.58f9a75ab1fddp+14, 0x1.e212104f686e5p-1, -0x1.58f9a75ab1fddp-19, -0x1.41616034f0498p-35, 0x1.cbf789ce42a7cp-55},
    {0x1.7088530fa459fp+14, 0x1.ddb13b6ccc23cp-1, -0x1.7088530fa459fp-19, -0x1.3e76279ddd6d3p-35, 0x1.eb606ebf85cd4p-55},
    {0x1.87de2a6aea963p+14, 0x1.d906bcf328d46p-1, -0x1.87de2a6aea963p-19, -0x1.3b59d34cc5e2fp-35, 0x1.053ec6f1f1b97p-54},
    {0x1.9ef7943a8ed8ap+14, 0x1.d4134d14dc93ap-1, -0x1.9ef7943a8ed8ap-19, -0x1.380cde0de8626p-35, 0x1.14a50d7c5f3b1p-54},
    {0x1.b5d1009e15ccp+14, 0x1.ced7af43cc773p-1, -0x1.b5d1009e15ccp-19, -0x1.348fca2d32fa2p-35, 0x1.23e0ab140e88p-54},
    {0x1.cc66e9931c45ep+14, 0x1.c954b213411f5p-1, -0x1.cc66e9931c45ep-19, -0x1.30e321622b6a3p-35, 0x1.32ef466212d94p-54},
    {0x1.e2b5d3806f63bp+14, 0x1.c38b2f180bdb1p-1, -0x1.e2b5d3806f63bp-19, -0x1.2d0774bab2921p-35, 0x1.41ce8d004a427p-54},
    {0x1.f8ba4dbf89abap+14, 0x1.bd7c0ac6f952ap-1, -0x1.f8ba4dbf89abap-19, -0x1.28fd5c84a6371p-35, 0x1.507c33d506727p-54},
    {0x1.073879922ffeep+15, 0x1.b728345196e3ep-1, -0x1.073879922ffeep-18, -0x1.24c578366497ep-35, 0x1.5ef5f76d9553dp-54},
    {0x1.11eb3541b4b23p+15, 0x1.b090a581502p-1, -0x1.11eb3541b4b23p-18, -0x1.20606e56356aap-35, 0x1.6d399c579b983p-54},
    {0x1.1c73b39ae68c8p+15, 0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-18, -0x1.1bceec609c117p-35, 0x1.7b44ef7933661p-54},
    {0x1.26d054cdd12dfp+15, 0x1.a29a7a0462782p-1, -0x1.26d054cdd12dfp-18, -0x1.1711a6ad96facp-35, 0x1.8915c667c1929p-54},
    {0x1.30ff7fce17035p+15, 0x1.9b3e047f38741p-1, -0x1.30ff7fce17035p-18, -0x1.12295854d04d6p-35, 0x1.96a9ffbd74047p-54},
    {0x1.3affa292050b9p+15, 0x1.93a22499263fbp-1, -0x1.3affa292050b9p-18, -0x1.0d16c310c42a8p-35, 0x1.a3ff836d5c0f7p-54},
    {0x1.44cf325091dd6p+15, 0x1.8bc806b151741p-1, -0x1.44cf325091dd6p-18, -0x1.07daaf20e0f8p-35, 0x1.b114431617d1dp-54},
    {0x1.4e6cabbe3e5e9p+15, 0x1.83b0e0bff976ep-1, -0x1.4e6cabbe3e5e9p-18, -0x1.0275eb2aa64f4p-35, 0x1.bde63a52fdd37p-54},
    {0x1.57d69348cecap+15, 0x1.7b5df226aafafp-1, -0x1.57d69348cecap-18, -0x1.f9d298338ea3ep-36, 0x1.ca736f0bbe62ap-54},
    {0x1.610b7551d2cdfp+15, 0x1.72d0837efff96p-1, -0x1.610b7551d2cdfp-18, -0x1.ee6b59feaaa1ep-36, 0x1.d6b9f1c26e67ep-54},
    {0x1.6a09e667f3bcdp+15, 0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bcdp-18, -0x1.e2b7dddfefa66p-36, 0x1.e2b7dddfefa66p-54},
    {0x1.72d0837efff96p+15, 0x1.610b7551d2cdfp-1, -0x1.72d0837efff96p-18, -0x1.d6b9f1c26e67ep-36, 0x1.ee6b59feaaa1ep-54},
    {0x1.7b5df226aafafp+15, 0x1.57d69348cecap-1, -0x1.7b5df226aafafp-18, -0x1.ca736f0bbe62ap-36, 0x1.f9d298338ea3ep-54},
    {0x1.83b0e0bff976ep+15, 0x1.4e6cabbe3e5e9p-1, -0x1.83b0e0bff976ep-18, -0x1.bde63a52fdd37p-36, 0x1.0275eb2aa64f4p-53},
    {0x1.8bc806b151741p+15, 0x1.44cf325091dd6p-1, -0x1.8bc806b151741p-18, -0x1.b114431617d1dp-36, 0x1.07daaf20e0f8p-53},
    {0x1.93a22499263fbp+15, 0x1.3affa292050b9p-1, -0x1.93a22499263fbp-18, -0x1.a3ff836d5c0f7p-36, 0x1.0d16c310c42a8p-53},
    {0x1.9b3e047f38741p+15, 0x1.30ff7fce17035p-1, -0x1.9b3e047f38741p-18, -0x1.96a9ffbd74047p-36, 0x1.12295854d04d6p-53},
    {0x1.a29a7a0462782p+15, 0x1.26d054cdd12dfp-1, -0x1.a29a7a0462782p-18, -0x1.8915c667c1929p-36, 0x1.1711a6ad96facp-53},
    {0x1.a9b66290ea1a3p+15, 0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-18, -0x1.7b44ef7933661p-36, 0x1.1bceec609c117p-53},
    {0x1.b090a581502p+15, 0x1.11eb3541b4b23p-1, -0x1.b090a581502p-18, -0x1.6d399c579b983p-36, 0x1.20606e56356aap-53},
    {0x1.b728345196e3ep+15, 0x1.073879922ffeep-1, -0x1.b728345196e3ep-18, -0x1.5ef5f76d9553dp-36, 0x1.24c578366497ep-53},
    {0x1.bd7c0ac6f952ap+15, 0x1.f8ba4dbf89abap-2, -0x1.bd7c0ac6f952ap-18, -0x1.507c33d506727p-36, 0x1.28fd5c84a6371p-53},
    {0x1.c38b2f180bdb1p+15, 0x1.e2b5d3806f63bp-2, -0x1.c38b2f180bdb1p-18, -0x1.41ce8d004a427p-36, 0x1.2d0774bab2921p-53},
    {0x1.c954b213411f5p+15, 0x1.cc66e9931c45ep-2, -0x1.c954b213411f5p-18, -0x1.32ef466212d94p-36, 0x1.30e321622b6a3p-53},
    {0x1.ced7af43cc773p+15, 0x1.b5d1009e15ccp-2, -0x1.ced7af43cc773p-18, -0x1.23e0ab140e88p-36, 0x1.348fca2d32fa2p-53},
    {0x1.d4134d14dc93ap+15, 0x1.9ef7943a8ed8ap-2, -0x1.d4134d14dc93ap-18, -0x1.14a50d7c5f3b1p-36, 0x1.380cde0de8626p-53},
    {0x1.d906bcf328d46p+15, 0x1.87de2a6aea963p-2, -0x1.d906bcf328d46p-18, -0x1.053ec6f1f1b97p-36, 0x1.3b59d34cc5e2fp-53},
    {0x1.ddb13b6ccc23cp+15, 0x1.7088530fa459fp-2, -0x1.ddb13b6ccc23cp-18, -0x1.eb606ebf85cd4p-37, 0x1.3e76279ddd6d3p-53},
    {0x1.e212104f686e5p+15, 0x1.58f9a75ab1fddp-2, -0x1.e212104f686e5p-18, -0x1.cbf789ce42a7cp-37, 0x1.41616034f0498p-53},
    {0x1.e6288ec48e112p+15, 0x1.4135c94176601p-2, -0x1.e6288ec48e112p-18, -0x1.ac47b701f32acp-37, 0x1.441b09d85eb61p-53},
    {0x1.e9f4156c62ddap+15, 0x1.294062ed59f06p-2, -0x1.e9f4156c62ddap-18, -0x1.8c55d93c77eb2p-37, 0x1.46a2b8f2ec93cp-53},
    {0x1.ed740e7684963p+15, 0x1.111d262b1f677p-2, -0x1.ed740e7684963p-18, -0x1.6c26dd8ed489fp-37, 0x1.48f809a458642p-53},
    {0x1.f0a7efb9230d7p+15, 0x1.f19f97b215f1bp-3, -0x1.f0a7efb9230d7p-18, -0x1.4bbfba76b94bcp-37, 0x1.4b1a9fd0c208fp-53},
    {0x1.f38f3ac64e589p+15, 0x1.c0b826a7e4f63p-3, -0x1.f38f3ac64e589p-18, -0x1.2b256f1a98a42p-37, 0x1.4d0a272edee5bp-53},
    {0x1.f6297cff75cbp+15, 0x1.8f8b83c69a60bp-3, -0x1.f6297cff75cbp-18, -0x1.0a5d028466eb2p-37, 0x1.4ec65354f932p-53},
    {0x1.f8764fa714ba9p+15, 0x1.5e214448b3fc6p-3, -0x1.f8764fa714ba9p-18, -0x1.d2d705b645508p-38, 0x1.504edfc4b87c6p-53},
    {0x1.fa7557f08a517p+15, 0x1.2c8106e8e613ap-3, -0x1.fa7557f08a517p-18, -0x1.90ac0936881a3p-38, 0x1.51a38ff5b18bap-53},
    {0x1.fc26470e19fd3p+15, 0x1.f564e56a9730ep-4, -0x1.fc26470e19fd3p-18, -0x1.4e43439c64cb4p-38, 0x1.52c42f5ebbfe2p-53},
    {0x1.fd88da3d12526p+15, 0x1.917a6bc29b42cp-4, -0x1.fd88da3d12526p-18, -0x1.0ba6f281bcd73p-38, 0x1.53b0917e0c36ep-53},
    {0x1.fe9cdad01883ap+15, 0x1.2d52092ce19f6p-4, -0x1.fe9cdad01883ap-18, -0x1.91c2b6e68229dp-39, 0x1.546891e01057cp-53},
    {0x1.ff621e3796d7ep+15, 0x1.91f65f10dd814p-5, -0x1.ff621e3796d7ep-18, -0x1.0bf994b5e900dp-39, 0x1.54ec14250f3a9p-53},
    {0x1.ffd886084cd0dp+15, 0x1.92155f7a3667ep-6, -0x1.ffd886084cd0dp-18, -0x1.0c0e3fa6ceeffp-40, 0x1.553b0405888b3p-53},
    {0x1p+16, -0x1.d9cceba3f91f2p-66, -0x1p-17, 0x1.3bddf26d50bf6p-100, 0x1.5555555555555p-53},
    {0x1.ffd886084cd0dp+15, -0x1.92155f7a3667ep-6, -0x1.ffd886084cd0dp-18, 0x1.0c0e3fa6ceeffp-40, 0x1.553b0405888b3p-53},
    {0x1.ff621e3796d7ep+15, -0x1.91f65f10dd814p-5, -0x1.ff621e3796d7ep-18, 0x1.0bf994b5e900dp-39, 0x1.54ec14250f3a9p-53},
    {0x1.fe9cdad01883ap+15, -0x1.2d52092ce19f6p-4, -0x1.fe9cdad01883ap-18, 0x1.91c2b6e68229dp-39, 0x1.546891e01057cp-53},
    {0x1.fd88da3d12526p+15, -0x1.917a6bc29b42cp-4, -0x1.fd88da3d12526p-18, 0x1.0ba6f281bcd73p-38, 0x1.53b0917e0c36ep-53},
    {0x1.fc26470e19fd3p+15, -0x1.f564e56a9730ep-4, -0x1.fc26470e19fd3p-18, 0x1.4e43439c64cb4p-38, 0x1.52c42f5ebbfe2p-53},
    {0x1.fa7557f08a517p+15, -0x1.2c8106e8e613ap-3, -0x1.fa7557f08a517p-18, 0x1.90ac0936881a3p-38, 0x1.51a38ff5b18bap-53},
    {0x1.f8764fa714ba9p+15, -0x1.5e214448b3fc6p-3, -0x1.f8764fa714ba9p-18, 0x1.d2d705b645508p-38, 0x1.504edfc4b87c6p-53},
    {0x1.f6297cff75cbp+15, -0x1.8f8b83c69a60bp-3, -0x1.f6297cff75cbp-18, 0x1.0a5d028466eb2p-37, 0x1.4ec65354f932p-53},
    {0x1.f38f3ac64e589p+15, -0x1.c0b826a7e4f63p-3, -0x1.f38f3ac64e589p-18, 0x1.2b256f1a98a42p-37, 0x1.4d0a272edee5bp-53},
    {0x1.f0a7efb9230d7p+15, -0x1.f19f97b215f1bp-3, -0x1.f0a7efb9230d7p-18, 0x1.4bbfba76b94bcp-37, 0x1.4b1a9fd0c208fp-53},
    {0x1.ed740e7684963p+15, -0x1.111d262b1f677p-2, -0x1.ed740e7684963p-18, 0x1.6c26dd8ed489fp-37, 0x1.48f809a458642p-53},
    {0x1.e9f4156c62ddap+15, -0x1.294062ed59f06p-2, -0x1.e9f4156c62ddap-18, 0x1.8c55d93c77eb2p-37, 0x1.46a2b8f2ec93cp-53},
    {0x1.e6288ec48e112p+15, -0x1.4135c94176601p-2, -0x1.e6288ec48e112p-18, 0x1.ac47b701f32acp-37, 0x1.441b09d85eb61p-53},
    {0x1.e212104f686e5p+15, -0x1.58f9a75ab1fddp-2, -0x1.e212104f686e5p-18, 0x1.cbf789ce42a7cp-37, 0x1.41616034f0498p-53},
    {0x1.ddb13b6ccc23cp+15, -0x1.7088530fa459fp-2, -0x1.ddb13b6ccc23cp-18, 0x1.eb606ebf85cd4p-37, 0x1.3e76279ddd6d3p-53},
    {0x1.d906bcf328d46p+15, -0x1.87de2a6aea963p-2, -0x1.d906bcf328d46p-18, 0x1.053ec6f1f1b97p-36, 0x1.3b59d34cc5e2fp-53},
    {0x1.d4134d14dc93ap+15, -0x1.9ef7943a8ed8ap-2, -0x1.d4134d14dc93ap-18, 0x1.14a50d7c5f3b1p-36, 0x1.380cde0de8626p-53},
    {0x1.ced7af43cc773p+15, -0x1.b5d1009e15ccp-2, -0x1.ced7af43cc773p-18, 0x1.23e0ab140e88p-36, 0x1.348fca2d32fa2p-53},
    {0x1.c954b213411f5p+15, -0x1.cc66e9931c45ep-2, -0x1.c954b213411f5p-18, 0x1.32ef466212d94p-36, 0x1.30e321622b6a3p-53},
    {0x1.c38b2f180bdb1p+15, -0x1.e2b5d3806f63bp-2, -0x1.c38b2f180bdb1p-18, 0x1.41ce8d004a427p-36, 0x1.2d0774bab2921p-53},
    {0x1.bd7c0ac6f952ap+15, -0x1.f8ba4dbf89abap-2, -0x1.bd7c0ac6f952ap-18, 0x1.507c33d506727p-36, 0x1.28fd5c84a6371p-53},
    {0x1.b728345196e3ep+15, -0x1.073879922ffeep-1, -0x1.b728345196e3ep-18, 0x1.5ef5f76d9553dp-36, 0x1.24c578366497ep-53},
    {0x1.b090a581502p+15, -0x1.11eb3541b4b23p-1, -0x1.b090a581502p-18, 0x1.6d399c579b983p-36, 0x1.20606e56356aap-53},
    {0x1.a9b66290ea1a3p+15, -0x1.1c73b39ae68c8p-1, -0x1.a9b66290ea1a3p-18, 0x1.7b44ef7933661p-36, 0x1.1bceec609c117p-53},
    {0x1.a29a7a0462782p+15, -0x1.26d054cdd12dfp-1, -0x1.a29a7a0462782p-18, 0x1.8915c667c1929p-36, 0x1.1711a6ad96facp-53},
    {0x1.9b3e047f38741p+15, -0x1.30ff7fce17035p-1, -0x1.9b3e047f38741p-18, 0x1.96a9ffbd74047p-36, 0x1.12295854d04d6p-53},
    {0x1.93a22499263fbp+15, -0x1.3affa292050b9p-1, -0x1.93a22499263fbp-18, 0x1.a3ff836d5c0f7p-36, 0x1.0d16c310c42a8p-53},
    {0x1.8bc806b151741p+15, -0x1.44cf325091dd6p-1, -0x1.8bc806b151741p-18, 0x1.b114431617d1dp-36, 0x1.07daaf20e0f8p-53},
    {0x1.83b0e0bff976ep+15, -0x1.4e6cabbe3e5e9p-1, -0x1.83b0e0bff976ep-18, 0x1.bde63a52fdd37p-36, 0x1.0275eb2aa64f4p-53},
    {0x1.7b5df226aafafp+15, -0x1.57d69348cecap-1, -0x1.7b5df226aafafp-18, 0x1.ca736f0bbe62ap-36, 0x1.f9d298338ea3ep-54},
    {0x1.72d0837efff96p+15, -0x1.610b7551d2cdfp-1, -0x1.72d0837efff96p-18, 0x1.d6b9f1c26e67ep-36, 0x1.ee6b59feaaa1ep-54},
    {0x1.6a09e667f3bcdp+15, -0x1.6a09e667f3bcdp-1, -0x1.6a09e667f3bcdp-18, 0x1.e2b7dddfefa66p-36, 0x1.e2b7dddfefa66p-54},
    {0x1.610b7551d2cdfp+15, -0x1.72d0837efff96p-1, -0x1.610b7551d2cdfp-18, 0x1.ee6b59feaaa1ep-36, 0x1.d6b9f1c26e67ep-54},
    {0x1.57d69348cecap+15, -0x1.7b5df226aafafp-1, -0x1.57d69348cecap-18, 0x1.f9d298338ea3ep-36, 0x1.ca736f0bbe62ap-54},
    {0x1.4e6cabbe3e5e9p+15, -0x1.83b0e0bff976ep-1, -0x1.4e6cabbe3e5e9p-18, 0x1.0275eb2aa64f4p-35, 0x1.bde63a52fdd37p-54},
    {0x1.44cf325091dd6p+15, -0x1.8bc806b151741p-1, -0x1.44cf325091dd6p-18, 0x1.07daaf20e0f8p-35, 0x1.b114431617d1dp-54},
    {0x1.3affa292050b9p+15, -0x1.93a22499263fbp-1, -0x1.3affa292050b9p-18, 0x1.0d16c310c42a8p-35, 0x1.a3ff836d5c0f7p-54},
    {0x1.30ff7fce17035p+15, -0x1.9b3e047f38741p-1, -0x1.30ff7fce17035p-18, 0x1.12295854d04d6p-35, 0x1.96a9ffbd74047p-54},
    {0x1.26d054cdd12dfp+15, -0x1.a29a7a0462782p-1, -0x1.26d054cdd12dfp-18, 0x1.1711a6ad96facp-35, 0x1.8915c667c1929p-54},
    {0x1.1c73b39ae68c8p+15, -0x1.a9b66290ea1a3p-1, -0x1.1c73b39ae68c8p-18, 0x1.1bceec609c117p-35, 0x1.7b44ef7933661p-54},
    {0x1.11eb3541b4b23p+15, -0x1.b090a581502p-1, -0x1.11eb3541b4b23p-18, 0x1.20606e56356aap-35, 0x1.6d399c579b983p-54},
    {0x1.073879922ffeep+15, -0x1.b728345196e3ep-1, -0x1.073879922ffeep-18, 0x1.24c578366497ep-35, 0x1.5ef5f76d9553dp-54},
    {0x1.f8ba4dbf89abap+14, -0x1.bd7c0ac6f952ap-1, -0x1.f8ba4dbf89abap-19, 0x1.28fd5c84a6371p-35, 0x1.507c33d506727p-54},
    {0x1.e2b5d3806f63bp+14, -0x1.c38b2f180bdb1p-1, -0x1.e2b5d3806f63bp-19, 0x1.2d0774bab2921p-35, 0x1.41ce8d004a427p-54},
    {0x1.cc66e9931c45ep+14, -0x1.c954b213411f5p-1, -0x1.cc66e9931c45ep-19, 0x1.30e321622b6a3p-35, 0x1.32ef466212d94p-54},
    {0x1.b5d1009e15ccp+14, -0x1.ced7af43cc773p-1, -0x1.b5d1009e15ccp-19, 0x1.348fca2d32fa2p-35, 0x1.23e0ab140e88p-54},
    {0x1.9ef7943a8ed8ap+14, -0x1.d4134d14dc93ap-1, -0x1.9ef7943a8ed8ap-19, 0x1.380cde0de8626p-35, 0x1.14a50d7c5f3b1p-54},
    {0x1.87de2a6aea963p+14, -0x1.d906bcf328d46p-1, -0x1.87de2a6aea963p-19, 0x1.3b59d34cc5e2fp-35, 0x1.053ec6f1f1b97p-54},
    {0x1.7088530fa459fp+14, -0x1.ddb13b6ccc23cp-1, -0x1.7088530fa459fp-19, 0x1.3e76279ddd6d3p-35, 0x1.eb606ebf85cd4p-55},
    {0x1.58f9a75ab1fddp+14, -0x1.e212104f686e5p-1, -0x1.58f9a75ab1fddp-19, 0x1.41616034f0498p-35, 0x1.cbf789ce42a7cp-55},
    {0x1.4135c94176601p+14, -0x1.e6288ec48e112p-1, -0x1.4135c94176601p-19, 0x1.441b09d85eb61p-35, 0x1.ac47b701f32acp-55},
    {0x1.294062ed59f06p+14, -0x1.e9f4156c62ddap-1, -0x1.294062ed59f06p-19, 0x1.46a2b8f2ec93cp-35, 0x1.8c55d93c77eb2p-55},
    {0x1.111d262b1f677p+14, -0x1.ed740e7684963p-1, -0x1.111d262b1f677p-19, 0x1.48f809a458642p-35, 0x1.6c26dd8ed489fp-55},
    {0x1.f19f97b215f1bp+13, -0x1.f0a7efb9230d7p-1, -0x1.f19f97b215f1bp-20, 0x1.4b1a9fd0c208fp-35, 0x1.4bbfba76b94bcp-55},
    {0x1.c0b826a7e4f63p+13, -0x1.f38f3ac64e589p-1, -0x1.c0b826a7e4f63p-20, 0x1.4d0a272edee5bp-35, 0x1.2b256f1a98a42p-55},
    {0x1.8f8b83c69a60bp+13, -0x1.f6297cff75cbp-1, -0x1.8f8b83c69a60bp-20, 0x1.4ec65354f932p-35, 0x1.0a5d028466eb2p-55},
    {0x1.5e214448b3fc6p+13, -0x1.f8764fa714ba9p-1, -0x1.5e214448b3fc6p-20, 0x1.504edfc4b87c6p-35, 0x1.d2d705b645508p-56},
    {0x1.2c8106e8e613ap+13, -0x1.fa7557f08a517p-1, -0x1.2c8106e8e613ap-20, 0x1.51a38ff5b18bap-35, 0x1.90ac0936881a3p-56},
    {0x1.f564e56a9730ep+12, -0x1.fc26470e19fd3p-1, -0x1.f564e56a9730ep-21, 0x1.52c42f5ebbfe2p-35, 0x1.4e43439c64cb4p-56},
    {0x1.917a6bc29b42cp+12, -0x1.fd88da3d12526p-1, -0x1.917a6bc29b42cp-21, 0x1.53b0917e0c36ep-35, 0x1.0ba6f281bcd73p-56},
    {0x1.2d52092ce19f6p+12, -0x1.fe9cdad01883ap-1, -0x1.2d52092ce19f6p-21, 0x1.546891e01057cp-35, 0x1.91c2b6e68229dp-57},
    {0x1.91f65f10dd814p+11, -0x1.ff621e3796d7ep-1, -0x1.91f65f10dd814p-22, 0x1.54ec14250f3a9p-35, 0x1.0bf994b5e900dp-57},
    {0x1.92155f7a3667ep+10, -0x1.ffd886084cd0dp-1, -0x1.92155f7a3667ep-23, 0x1.553b0405888b3p-35, 0x1.0c0e3fa6ceeffp-58},
    {-0x1.d9cceba3f91f2p-49, -0x1p+0, 0x1.d9cceba3f91f2p-82, 0x1.5555555555555p-35, -0x1.3bddf26d50bf6p-117},
    {-0x1.92155f7a3667ep+10, -0x1.ffd886084cd0dp-1, 0x1.92155f7a3667ep-23, 0x1.553b0405888b3p-35, -0x1.0c0e3fa6ceeffp-58},
    {-0x1.91f65f10dd814p+11, -0x1.ff621e3796d7ep-1, 0x1.91f65f10dd814p-22, 0x1.54ec14250f3a9p-35, -0x1.0bf994b5e900dp-57},
    {-0x1.2d52092ce19f6p+12, -0x1.fe9cdad01883ap-1, 0x1.2d52092ce19f6p-21, 0x1.546891e01057cp-35, -0x1.91c2b6e68229dp-57},
    {-0x1.917a6bc29b42cp+12, -0x1.fd88da3d12526p-1, 0x1.917a6bc29b42cp-21, 0x1.53b0917e0c36ep-35, -0x1.0ba6f281bcd73p-56},
    {-0x1.f564e56a9730ep+12, -0x1.fc26470e19fd3p-1, 0x1.f564e56a9730ep-21, 0x1.52c42f5ebbfe2p-35, -0x1.4e43439c64cb4p-56},
    {-0x1.2c8106e8e613ap+13, -0x1.fa7557f08a517p-1, 0x1.2c8106e8e613ap-20, 0x1.51a38ff5b18bap-35, -0x1.90ac0936881a3p-56},
    {-0x1.5e214448b3fc6p+13, -0x1.f8764fa714ba9p-1, 0x1.5e214448b3fc6p-20, 0x1.504edfc4b87c6p-35, -0x1.d2d705b645508p-56},
    {-0x1.8f8b83c69a60bp+13, -0x1.f6297cff75cbp-1, 0x1.8f8b83c69a60bp-20, 0x1.4ec65354f932p-35, -0x1.0a5d028466eb2p-55},
    {-0x1.c0b826a7e4f63p+13, -0x1.f38f3ac64e589p-1, 0x1.c0b826a7e4f63p-20, 0x1.4d0a272edee5bp-35, -0x1.2b256f1a98a42p-55},
    {-0x1.f19f97b215f1bp+13, -0x1.f0a7efb9230d7p-1, 0x1.f19f97b215f1bp-20, 0x1.4b1a9fd0c208fp-35, -0x1.4bbfba76b94bcp-55},
    {-0x1.111d262b1f677p+14, -0x1.ed740e7684963p-1, 0x1.111d262b1f677p-19, 0x1.48f809a458642p-35, -0x1.6c26dd8ed489fp-55},
    {-0x1.294062ed59f06p+14, -0x1.e9f4156c62ddap-1, 0x1.294062ed59f06p-19, 0x1.46a2b8f2ec93cp-35, -0x1.8c55d93c77eb2p-55},
    {-0x1.4135c94176601p+14, -0x1.e6288ec48e112p-1, 0x1.4135c94176601p-19, 0x1.441b09d85eb61p-35, -0x1.ac47b701f32acp-55},
    {-0x1.58f9a75ab1fddp+14, -0x1.e212104f686e5p-1, 0x1.58f9a75ab1fddp-19, 0x1.41616034f0498p-35, -0x1.cbf789ce42a7cp-55},
    {-0x1.7088530fa459fp+14, -0x1.ddb13b6ccc23cp-1, 0x1.7088530fa459fp-19, 0x1.3e76279ddd6d3p-35, -0x1.eb606ebf85cd4p-55},
    {-0x1.87de2a6aea963p+14, -0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-19, 0x1.3b59d34cc5e2fp-35, -0x1.053ec6f1f1b97p-54},
    {-0x1.9ef7943a8ed8ap+14, -0x1.d4134d14dc93ap-1, 0x1.9ef7943a8ed8ap-19, 0x1.380cde0de8626p-35, -0x1.14a50d7c5f3b1p-54},
    {-0x1.b5d1009e15ccp+14, -0x1.ced7af43cc773p-1, 0x1.b5d1009e15ccp-19, 0x1.348fca2d32fa2p-35, -0x1.23e0ab140e88p-54},
    {-0x1.cc66e9931c45ep+14, -0x1.c954b213411f5p-1, 0x1.cc66e9931c45ep-19, 0x1.30e321622b6a3p-35, -0x1.32ef466212d94p-54},
    {-0x1.e2b5d3806f63bp+14, -0x1.c38b2f180bdb1p-1, 0x1.e2b5d3806f63bp-19, 0x1.2d0774bab2921p-35, -0x1.41ce8d004a427p-54},
    {-0x1.f8ba4dbf89abap+14, -0x1.bd7c0ac6f952ap-1, 0x1.f8ba4dbf89abap-19, 0x1.28fd5c84a6371p-35, -0x1.507c33d506727p-54},
    {-0x1.073879922ffeep+15, -0x1.b728345196e3ep-1, 0x1.073879922ffeep-18, 0x1.24c578366497ep-35, -0x1.5ef5f76d9553dp-54},
    {-0x1.11eb3541b4b23p+15, -0x1.b090a581502p-1, 0x1.11eb3541b4b23p-18, 0x1.20606e56356aap-35, -0x1.6d399c579b983p-54},
    {-0x1.1c73b39ae68c8p+15, -0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-18, 0x1.1bceec609c117p-35, -0x1.7b44ef7933661p-54},
    {-0x1.26d054cdd12dfp+15, -0x1.a29a7a0462782p-1, 0x1.26d054cdd12dfp-18, 0x1.1711a6ad96facp-35, -0x1.8915c667c1929p-54},
    {-0x1.30ff7fce17035p+15, -0x1.9b3e047f38741p-1, 0x1.30ff7fce17035p-18, 0x1.12295854d04d6p-35, -0x1.96a9ffbd74047p-54},
    {-0x1.3affa292050b9p+15, -0x1.93a22499263fbp-1, 0x1.3affa292050b9p-18, 0x1.0d16c310c42a8p-35, -0x1.a3ff836d5c0f7p-54},
    {-0x1.44cf325091dd6p+15, -0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-18, 0x1.07daaf20e0f8p-35, -0x1.b114431617d1dp-54},
    {-0x1.4e6cabbe3e5e9p+15, -0x1.83b0e0bff976ep-1, 0x1.4e6cabbe3e5e9p-18, 0x1.0275eb2aa64f4p-35, -0x1.bde63a52fdd37p-54},
    {-0x1.57d69348cecap+15, -0x1.7b5df226aafafp-1, 0x1.57d69348cecap-18, 0x1.f9d298338ea3ep-36, -0x1.ca736f0bbe62ap-54},
    {-0x1.610b7551d2cdfp+15, -0x1.72d0837efff96p-1, 0x1.610b7551d2cdfp-18, 0x1.ee6b59feaaa1ep-36, -0x1.d6b9f1c26e67ep-54},
    {-0x1.6a09e667f3bcdp+15, -0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-18, 0x1.e2b7dddfefa66p-36, -0x1.e2b7dddfefa66p-54},
    {-0x1.72d0837efff96p+15, -0x1.610b7551d2cdfp-1, 0x1.72d0837efff96p-18, 0x1.d6b9f1c26e67ep-36, -0x1.ee6b59feaaa1ep-54},
    {-0x1.7b5df226aafafp+15, -0x1.57d69348cecap-1, 0x1.7b5df226aafafp-18, 0x1.ca736f0bbe62ap-36, -0x1.f9d298338ea3ep-54},
    {-0x1.83b0e0bff976ep+15, -0x1.4e6cabbe3e5e9p-1, 0x1.83b0e0bff976ep-18, 0x1.bde63a52fdd37p-36, -0x1.0275eb2aa64f4p-53},
    {-0x1.8bc806b151741p+15, -0x1.44cf325091dd6p-1, 0x1.8bc806b151741p-18, 0x1.b114431617d1dp-36, -0x1.07daaf20e0f8p-53},
    {-0x1.93a22499263fbp+15, -0x1.3affa292050b9p-1, 0x1.93a22499263fbp-18, 0x1.a3ff836d5c0f7p-36, -0x1.0d16c310c42a8p-53},
    {-0x1.9b3e047f38741p+15, -0x1.30ff7fce17035p-1, 0x1.9b3e047f38741p-18, 0x1.96a9ffbd74047p-36, -0x1.12295854d04d6p-53},
    {-0x1.a29a7a0462782p+15, -0x1.26d054cdd12dfp-1, 0x1.a29a7a0462782p-18, 0x1.8915c667c1929p-36, -0x1.1711a6ad96facp-53},
    {-0x1.a9b66290ea1a3p+15, -0x1.1c73b39ae68c8p-1, 0x1.a9b66290ea1a3p-18, 0x1.7b44ef7933661p-36, -0x1.1bceec609c117p-53},
    {-0x1.b090a581502p+15, -0x1.11eb3541b4b23p-1, 0x1.b090a581502p-18, 0x1.6d399c579b983p-36, -0x1.20606e56356aap-53},
    {-0x1.b728345196e3ep+15, -0x1.073879922ffeep-1, 0x1.b728345196e3ep-18, 0x1.5ef5f76d9553dp-36, -0x1.24c578366497ep-53},
    {-0x1.bd7c0ac6f952ap+15, -0x1.f8ba4dbf89abap-2, 0x1.bd7c0ac6f952ap-18, 0x1.507c33d506727p-36, -0x1.28fd5c84a6371p-53},
    {-0x1.c38b2f180bdb1p+15, -0x1.e2b5d3806f63bp-2, 0x1.c38b2f180bdb1p-18, 0x1.41ce8d004a427p-36, -0x1.2d0774bab2921p-53},
    {-0x1.c954b213411f5p+15, -0x1.cc66e9931c45ep-2, 0x1.c954b213411f5p-18, 0x1.32ef466212d94p-36, -0x1.30e321622b6a3p-53},
    {-0x1.ced7af43cc773p+15, -0x1.b5d1009e15ccp-2, 0x1.ced7af43cc773p-18, 0x1.23e0ab140e88p-36, -0x1.348fca2d32fa2p-53},
    {-0x1.d4134d14dc93ap+15, -0x1.9ef7943a8ed8ap-2, 0x1.d4134d14dc93ap-18, 0x1.14a50d7c5f3b1p-36, -0x1.380cde0de8626p-53},
    {-0x1.d906bcf328d46p+15, -0x1.87de2a6aea963p-2, 0x1.d906bcf328d46p-18, 0x1.053ec6f1f1b97p-36, -0x1.3b59d34cc5e2fp-53},
    {-0x1.ddb13b6ccc23cp+15, -0x1.7088530fa459fp-2, 0x1.ddb13b6ccc23cp-18, 0x1.eb606ebf85cd4p-37, -0x1.3e76279ddd6d3p-53},
    {-0x1.e212104f686e5p+15, -0x1.58f9a75ab1fddp-2, 0x1.e212104f686e5p-18, 0x1.cbf789ce42a7cp-37, -0x1.41616034f0498p-53},
    {-0x1.e6288ec48e112p+15, -0x1.4135c94176601p-2, 0x1.e6288ec48e112p-18, 0x1.ac47b701f32acp-37, -0x1.441b09d85eb61p-53},
    {-0x1.e9f4156c62ddap+15, -0x1.294062ed59f06p-2, 0x1.e9f4156c62ddap-18, 0x1.8c55d93c77eb2p-37, -0x1.46a2b8f2ec93cp-53},
    {-0x1.ed740e7684963p+15, -0x1.111d262b1f677p-2, 0x1.ed740e7684963p-18, 0x1.6c26dd8ed489fp-37, -0x1.48f809a458642p-53},
    {-0x1.f0a7efb9230d7p+15, -0x1.f19f97b215f1bp-3, 0x1.f0a7efb9230d7p-18, 0x1.4bbfba76b94bcp-37, -0x1.4b1a9fd0c208fp-53},
    {-0x1.f38f3ac64e589p+15, -0x1.c0b826a7e4f63p-3, 0x1.f38f3ac64e589p-18, 0x1.2b256f1a98a42p-37, -0x1.4d0a272edee5bp-53},
    {-0x1.f6297cff75cbp+15, -0x1.8f8b83c69a60bp-3, 0x1.f6297cff75cbp-18, 0x1.0a5d028466eb2p-37, -0x1.4ec65354f932p-53},
    {-0x1.f8764fa714ba9p+15, -0x1.5e214448b3fc6p-3, 0x1.f8764fa714ba9p-18, 0x1.d2d705b645508p-38, -0x1.504edfc4b87c6p-53},
    {-0x1.fa7557f08a517p+15, -0x1.2c8106e8e613ap-3, 0x1.fa7557f08a517p-18, 0x1.90ac0936881a3p-38, -0x1.51a38ff5b18bap-53},
    {-0x1.fc26470e19fd3p+15, -0x1.f564e56a9730ep-4, 0x1.fc26470e19fd3p-18, 0x1.4e43439c64cb4p-38, -0x1.52c42f5ebbfe2p-53},
    {-0x1.fd88da3d12526p+15, -0x1.917a6bc29b42cp-4, 0x1.fd88da3d12526p-18, 0x1.0ba6f281bcd73p-38, -0x1.53b0917e0c36ep-53},
    {-0x1.fe9cdad01883ap+15, -0x1.2d52092ce19f6p-4, 0x1.fe9cdad01883ap-18, 0x1.91c2b6e68229dp-39, -0x1.546891e01057cp-53},
    {-0x1.ff621e3796d7ep+15, -0x1.91f65f10dd814p-5, 0x1.ff621e3796d7ep-18, 0x1.0bf994b5e900dp-39, -0x1.54ec14250f3a9p-53},
    {-0x1.ffd886084cd0dp+15, -0x1.92155f7a3667ep-6, 0x1.ffd886084cd0dp-18, 0x1.0c0e3fa6ceeffp-40, -0x1.553b0405888b3p-53},
    {-0x1p+16, 0x1.b1acd85d7d6bbp-63, 0x1p-17, -0x1.211de593a8f27p-97, -0x1.5555555555555p-53},
    {-0x1.ffd886084cd0dp+15, 0x1.92155f7a3667ep-6, 0x1.ffd886084cd0dp-18, -0x1.0c0e3fa6ceeffp-40, -0x1.553b0405888b3p-53},
    {-0x1.ff621e3796d7ep+15, 0x1.91f65f10dd814p-5, 0x1.ff621e3796d7ep-18, -0x1.0bf994b5e900dp-39, -0x1.54ec14250f3a9p-53},
    {-0x1.fe9cdad01883ap+15, 0x1.2d52092ce19f6p-4, 0x1.fe9cdad01883ap-18, -0x1.91c2b6e68229dp-39, -0x1.546891e01057cp-53},
    {-0x1.fd88da3d12526p+15, 0x1.917a6bc29b42cp-4, 0x1.fd88da3d12526p-18, -0x1.0ba6f281bcd73p-38, -0x1.53b0917e0c36ep-53},
    {-0x1.fc26470e19fd3p+15, 0x1.f564e56a9730ep-4, 0x1.fc26470e19fd3p-18, -0x1.4e43439c64cb4p-38, -0x1.52c42f5ebbfe2p-53},
    {-0x1.fa7557f08a517p+15, 0x1.2c8106e8e613ap-3, 0x1.fa7557f08a517p-18, -0x1.90ac0936881a3p-38, -0x1.51a38ff5b18bap-53},
    {-0x1.f8764fa714ba9p+15, 0x1.5e214448b3fc6p-3, 0x1.f8764fa714ba9p-18, -0x1.d2d705b645508p-38, -0x1.504edfc4b87c6p-53},
    {-0x1.f6297cff75cbp+15, 0x1.8f8b83c69a60bp-3, 0x1.f6297cff75cbp-18, -0x1.0a5d028466eb2p-37, -0x1.4ec65354f932p-53},
    {-0x1.f38f3ac64e589p+15, 0x1.c0b826a7e4f63p-3, 0x1.f38f3ac64e589p-18, -0x1.2b256f1a98a42p-37, -0x1.4d0a272edee5bp-53},
    {-0x1.f0a7efb9230d7p+15, 0x1.f19f97b215f1bp-3, 0x1.f0a7efb9230d7p-18, -0x1.4bbfba76b94bcp-37, -0x1.4b1a9fd0c208fp-53},
    {-0x1.ed740e7684963p+15, 0x1.111d262b1f677p-2, 0x1.ed740e7684963p-18, -0x1.6c26dd8ed489fp-37, -0x1.48f809a458642p-53},
    {-0x1.e9f4156c62ddap+15, 0x1.294062ed59f06p-2, 0x1.e9f4156c62ddap-18, -0x1.8c55d93c77eb2p-37, -0x1.46a2b8f2ec93cp-53},
    {-0x1.e6288ec48e112p+15, 0x1.4135c94176601p-2, 0x1.e6288ec48e112p-18, -0x1.ac47b701f32acp-37, -0x1.441b09d85eb61p-53},
    {-0x1.e212104f686e5p+15, 0x1.58f9a75ab1fddp-2, 0x1.e212104f686e5p-18, -0x1.cbf789ce42a7cp-37, -0x1.41616034f0498p-53},
    {-0x1.ddb13b6ccc23cp+15, 0x1.7088530fa459fp-2, 0x1.ddb13b6ccc23cp-18, -0x1.eb606ebf85cd4p-37, -0x1.3e76279ddd6d3p-53},
    {-0x1.d906bcf328d46p+15, 0x1.87de2a6aea963p-2, 0x1.d906bcf328d46p-18, -0x1.053ec6f1f1b97p-36, -0x1.3b59d34cc5e2fp-53},
    {-0x1.d4134d14dc93ap+15, 0x1.9ef7943a8ed8ap-2, 0x1.d4134d14dc93ap-18, -0x1.14a50d7c5f3b1p-36, -0x1.380cde0de8626p-53},
    {-0x1.ced7af43cc773p+15, 0x1.b5d1009e15ccp-2, 0x1.ced7af43cc773p-18, -0x1.23e0ab140e88p-36, -0x1.348fca2d32fa2p-53},
    {-0x1.c954b213411f5p+15, 0x1.cc66e9931c45ep-2, 0x1.c954b213411f5p-18, -0x1.32ef466212d94p-36, -0x1.30e321622b6a3p-53},
    {-0x1.c38b2f180bdb1p+15, 0x1.e2b5d3806f63bp-2, 0x1.c38b2f180bdb1p-18, -0x1.41ce8d004a427p-36, -0x1.2d0774bab2921p-53},
    {-0x1.bd7c0ac6f952ap+15, 0x1.f8ba4dbf89abap-2, 0x1.bd7c0ac6f952ap-18, -0x1.507c33d506727p-36, -0x1.28fd5c84a6371p-53},
    {-0x1.b728345196e3ep+15, 0x1.073879922ffeep-1, 0x1.b728345196e3ep-18, -0x1.5ef5f76d9553dp-36, -0x1.24c578366497ep-53},
    {-0x1.b090a581502p+15, 0x1.11eb3541b4b23p-1, 0x1.b090a581502p-18, -0x1.6d399c579b983p-36, -0x1.20606e56356aap-53},
    {-0x1.a9b66290ea1a3p+15, 0x1.1c73b39ae68c8p-1, 0x1.a9b66290ea1a3p-18, -0x1.7b44ef7933661p-36, -0x1.1bceec609c117p-53},
    {-0x1.a29a7a0462782p+15, 0x1.26d054cdd12dfp-1, 0x1.a29a7a0462782p-18, -0x1.8915c667c1929p-36, -0x1.1711a6ad96facp-53},
    {-0x1.9b3e047f38741p+15, 0x1.30ff7fce17035p-1, 0x1.9b3e047f38741p-18, -0x1.96a9ffbd74047p-36, -0x1.12295854d04d6p-53},
    {-0x1.93a22499263fbp+15, 0x1.3affa292050b9p-1, 0x1.93a22499263fbp-18, -0x1.a3ff836d5c0f7p-36, -0x1.0d16c310c42a8p-53},
    {-0x1.8bc806b151741p+15, 0x1.44cf325091dd6p-1, 0x1.8bc806b151741p-18, -0x1.b114431617d1dp-36, -0x1.07daaf20e0f8p-53},
    {-0x1.83b0e0bff976ep+15, 0x1.4e6cabbe3e5e9p-1, 0x1.83b0e0bff976ep-18, -0x1.bde63a52fdd37p-36, -0x1.0275eb2aa64f4p-53},
    {-0x1.7b5df226aafafp+15, 0x1.57d69348cecap-1, 0x1.7b5df226aafafp-18, -0x1.ca736f0bbe62ap-36, -0x1.f9d298338ea3ep-54},
    {-0x1.72d0837efff96p+15, 0x1.610b7551d2cdfp-1, 0x1.72d0837efff96p-18, -0x1.d6b9f1c26e67ep-36, -0x1.ee6b59feaaa1ep-54},
    {-0x1.6a09e667f3bcdp+15, 0x1.6a09e667f3bcdp-1, 0x1.6a09e667f3bcdp-18, -0x1.e2b7dddfefa66p-36, -0x1.e2b7dddfefa66p-54},
    {-0x1.610b7551d2cdfp+15, 0x1.72d0837efff96p-1, 0x1.610b7551d2cdfp-18, -0x1.ee6b59feaaa1ep-36, -0x1.d6b9f1c26e67ep-54},
    {-0x1.57d69348cecap+15, 0x1.7b5df226aafafp-1, 0x1.57d69348cecap-18, -0x1.f9d298338ea3ep-36, -0x1.ca736f0bbe62ap-54},
    {-0x1.4e6cabbe3e5e9p+15, 0x1.83b0e0bff976ep-1, 0x1.4e6cabbe3e5e9p-18, -0x1.0275eb2aa64f4p-35, -0x1.bde63a52fdd37p-54},
    {-0x1.44cf325091dd6p+15, 0x1.8bc806b151741p-1, 0x1.44cf325091dd6p-18, -0x1.07daaf20e0f8p-35, -0x1.b114431617d1dp-54},
    {-0x1.3affa292050b9p+15, 0x1.93a22499263fbp-1, 0x1.3affa292050b9p-18, -0x1.0d16c310c42a8p-35, -0x1.a3ff836d5c0f7p-54},
    {-0x1.30ff7fce17035p+15, 0x1.9b3e047f38741p-1, 0x1.30ff7fce17035p-18, -0x1.12295854d04d6p-35, -0x1.96a9ffbd74047p-54},
    {-0x1.26d054cdd12dfp+15, 0x1.a29a7a0462782p-1, 0x1.26d054cdd12dfp-18, -0x1.1711a6ad96facp-35, -0x1.8915c667c1929p-54},
    {-0x1.1c73b39ae68c8p+15, 0x1.a9b66290ea1a3p-1, 0x1.1c73b39ae68c8p-18, -0x1.1bceec609c117p-35, -0x1.7b44ef7933661p-54},
    {-0x1.11eb3541b4b23p+15, 0x1.b090a581502p-1, 0x1.11eb3541b4b23p-18, -0x1.20606e56356aap-35, -0x1.6d399c579b983p-54},
    {-0x1.073879922ffeep+15, 0x1.b728345196e3ep-1, 0x1.073879922ffeep-18, -0x1.24c578366497ep-35, -0x1.5ef5f76d9553dp-54},
    {-0x1.f8ba4dbf89abap+14, 0x1.bd7c0ac6f952ap-1, 0x1.f8ba4dbf89abap-19, -0x1.28fd5c84a6371p-35, -0x1.507c33d506727p-54},
    {-0x1.e2b5d3806f63bp+14, 0x1.c38b2f180bdb1p-1, 0x1.e2b5d3806f63bp-19, -0x1.2d0774bab2921p-35, -0x1.41ce8d004a427p-54},
    {-0x1.cc66e9931c45ep+14, 0x1.c954b213411f5p-1, 0x1.cc66e9931c45ep-19, -0x1.30e321622b6a3p-35, -0x1.32ef466212d94p-54},
    {-0x1.b5d1009e15ccp+14, 0x1.ced7af43cc773p-1, 0x1.b5d1009e15ccp-19, -0x1.348fca2d32fa2p-35, -0x1.23e0ab140e88p-54},
    {-0x1.9ef7943a8ed8ap+14, 0x1.d4134d14dc93ap-1, 0x1.9ef7943a8ed8ap-19, -0x1.380cde0de8626p-35, -0x1.14a50d7c5f3b1p-54},
    {-0x1.87de2a6aea963p+14, 0x1.d906bcf328d46p-1, 0x1.87de2a6aea963p-19, -0x1.3b59d34cc5e2fp-35, -0x1.053ec6f1f1b97p-54},
    {-0x1.7088530fa459fp+14, 0x1.ddb13b6ccc23cp-1, 0x1.7088530fa459fp-19, -0x1.3e76279ddd6d3p-35, -0x1.eb606ebf85cd4p-55},
    {-0x1.58f9a75ab1fddp+14, 0x1.e212104f686e5p-1, 0x1.58f9a75ab1fddp-19, -0x1.41616034f0498p-35, -0x1.cbf789ce42a7cp-55},
    {-0x1.4135c94176601p+14, 0x1.e6288ec48e112p-1, 0x1.4135c94176601p-19, -0x1.441b09d85eb61p-35, -0x1.ac47b701f32acp-55},
    {-0x1.294062ed59f06p+14, 0x1.e9f4156c62ddap-1, 0x1.294062ed59f06p-19, -0x1.46a2b8f2ec93cp-35, -0x1.8c55d93c77eb2p-55},
    {-0x1.111d262b1f677p+14, 0x1.ed740e7684963p-1, 0x1.111d262b1f677p-19, -0x1.48f809a458642p-35, -0x1.6c26dd8ed489fp-55},
    {-0x1.f19f97b215f1bp+13, 0x1.f0a7efb9230d7p-1, 0x1.f19f97b215f1bp-20, -0x1.4b1a9fd0c208fp-35, -0x1.4bbfba76b94bcp-55},
    {-0x1.c0b826a7e4f63p+13, 0x1.f38f3ac64e589p-1, 0x1.c0b826a7e4f63p-20, -0x1.4d0a272edee5bp-35, -0x1.2b256f1a98a42p-55},
    {-0x1.8f8b83c69a60bp+13, 0x1.f6297cff75cbp-1, 0x1.8f8b83c69a60bp-20, -0x1.4ec65354f932p-35, -0x1.0a5d028466eb2p-55},
    {-0x1.5e214448b3fc6p+13, 0x1.f8764fa714ba9p-1, 0x1.5e214448b3fc6p-20, -0x1.504edfc4b87c6p-35, -0x1.d2d705b645508p-56},
    {-0x1.2c8106e8e613ap+13, 0x1.fa7557f08a517p-1, 0x1.2c8106e8e613ap-20, -0x1.51a38ff5b18bap-35, -0x1.90ac0936881a3p-56},
    {-0x1.f564e56a9730ep+12, 0x1.fc26470e19fd3p-1, 0x1.f564e56a9730ep-21, -0x1.52c42f5ebbfe2p-35, -0x1.4e43439c64cb4p-56},
    {-0x1.917a6bc29b42cp+12, 0x1.fd88da3d12526p-1, 0x1.917a6bc29b42cp-21, -0x1.53b0917e0c36ep-35, -0x1.0ba6f281bcd73p-56},
    {-0x1.2d52092ce19f6p+12, 0x1.fe9cdad01883ap-1, 0x1.2d52092ce19f6p-21, -0x1.546891e01057cp-35, -0x1.91c2b6e68229dp-57},
    {-0x1.91f65f10dd814p+11, 0x1.ff621e3796d7ep-1, 0x1.91f65f10dd814p-22, -0x1.54ec14250f3a9p-35, -0x1.0bf994b5e900dp-57},
    {-0x1.92155f7a3667ep+10, 0x1.ffd886084cd0dp-1, 0x1.92155f7a3667ep-23, -0x1.553b0405888b3p-35, -0x1.0c0e3fa6ceeffp-58},
};

/* pi / 128 in raw q16 units (pi * 512), split so that n * q1 is exact for
 * every step count n of a 32-bit argument (n < 2^21, q1 has 31 significant
 * bits), and 2^40 / (pi * 512) rounded, which finds n in integer arithmetic
 * within 0.002 of raw / (pi * 512) for every raw value. */
static const double reduce_q1 = 0x1.921fb544p+10;
/* The low part of the step, about 6.2e-8 raw units. It looks negligible but is multiplied by the
   step count, which reaches 1335088 at the ends of the int32 range. There it amounts to about
   0.083 raw units, thousands of times the `undecided` margin, so leaving it out would give wrong
   roundings for large angles. For raw 65536, 41 steps from zero, it is just 2.6e-6. The two parts
   belong together: changing how many bits the high part holds means recomputing this one. */
static const double reduce_q2 = 0x1.0b4611a8p-24;
/* The unrounded value is about 683565275.576, so the constant is off by less than half a unit,
   which for the largest raw value shifts the quotient by about 0.0008 of a step. It is below 2^30,
   so its product with a 32-bit raw value stays below 2^61 and can't overflow an int64_t. The scale
   of 2^40 is repeated in fast_sincos as the shift by 40 and the added 2^39, and the three must
   change together. */
static const int64_t reduce_inv_2_40 = 683565276;

/* The sine (or, with `quarter` 64, the cosine) of raw / 65536 radians as a
 * raw value with a fraction: the argument reduced exactly enough to
 * n pi/128 + r/65536, |r/65536| <= pi/256 (a little more, as n is only
 * nearly the nearest), then the table's series at n evaluated in r
 * (remainder below 2.4e-12, 1.6e-7 raw units). */
static inline double fast_sincos(int32_t raw, uint32_t quarter)
{
    /* Adding 2^39, half of the divisor 2^40, before the shift turns rounding down into rounding to
       the nearest step. Raw 65536 is 40.74 steps and gives 41. Raw -65536 is -40.74 steps, becomes
       -40.24 with the half and gives -41, since the right shift of a negative value is relied on
       to go towards minus infinity. The cast to int64_t must be applied to raw before the
       multiplication, or the product would overflow 32 bits. A slightly wrong choice near the
       middle of two steps is harmless: it makes r a little longer. */
    int32_t n = (int32_t)(((int64_t)raw * reduce_inv_2_40 + ((int64_t)1 << 39)) >> 40);
    /* The step count stays within -1335088 to 1335088 for every 32-bit raw value. That is at most
       21 bits, so the count is exact in a double, and its product with the 31-bit reduce_q1 needs
       at most 52 bits, which a double holds without rounding. */
    double dn = (double)n;
    /* The order of the two subtractions matters. raw and dn * reduce_q1 are nearly equal and both
       are multiples of 2^-20, so their difference is small and exact; the low part is then taken
       from this small number, where its digits survive. Adding the two products first would round
       the low part against a large number. For raw 65536 and n = 41 the step angle is 65948.31 raw
       units, so r is -412.31. In general |r| is at most about half a step, some 804 raw units,
       plus the small excess from choosing n. */
    double r = ((double)raw - dn * reduce_q1) - dn * reduce_q2;
    /* 256 steps of pi/128 make one full turn, so keeping the low 8 bits removes whole turns.
       Converting n to unsigned first wraps it modulo 2^32, a multiple of 256, so negative steps
       land on the right row too: -41 becomes row 215, which is 256 - 41. Adding `quarter` before
       the mask lets the cosine wrap past the end of the table: step 200 plus 64 is 264, which is
       row 8. */
    const double *c = sin_series[((uint32_t)n + quarter) & 255u];
    /* The square is shared by the quadratic, cubic and quartic terms below. It stays under about
       650,000, so it is far from any overflow, and its rounding error is scaled down by the very
       small coefficients it is multiplied with. */
    double r2 = r * r;
    /* The terms are grouped in pairs so that they can be computed side by side instead of in one
       long chain. For the sine of raw 65536, row 41 gives c[0] = 55368.323, and with r = -412.313
       the next terms are -220.586, -1.096, +0.0015 and about +0.000004. The sum is 55146.64, which
       decide() rounds to 55147. The coefficients already contain the factor 65536 and the
       divisions by its powers, so r goes in as raw units and the sum comes out as raw units. */
    return ((c[0] + c[1] * r) + r2 * (c[2] + c[3] * r)) + (r2 * r2) * c[4];
}

/* acos(v) = base + sqrt(1 - |v|) h(v) on each of 128 equal pieces of
 * [-1, 1], with base 0 on the positive half and pi on the negative one, so
 * that h is smooth on every piece (the root takes the singularities at +-1
 * out). Each row holds h as a degree-4 polynomial in the piece's local
 * offset u, in raw units from its centre (|u| <= 512), then the base, then
 * padding; everything is scaled to give raw units from the root of the raw
 * 65536 - |v|, by powers of two only. A last row serves 1.0 itself, where
 * the root is 0 (as it is at -1.0, whose row gives pi there). */
static const double acos_pieces[129][8] = {
    {-0x1.6a46589b08d29p+8, -0x1.e46bd56ed44ccp-12, -0x1.b57e391666667p-30, -0x1.055f25999999ap-47, -0x1.645cccccccccdp-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6abfe173558acp+8, -0x1.e7dcfd54624cdp-12, -0x1.bbaf55e4ccccdp-30, -0x1.0b085a6666666p-47, -0x1.6fb8000000000p-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6b3a4824bcda5p+8, -0x1.eb5aa9c090667p-12, -0x1.c202ea3333334p-30, -0x1.10dc5b3333333p-47, -0x1.7a7cccccccccdp-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6bb58fd913c20p+8, -0x1.eee520a539e66p-12, -0x1.c879faf999999p-30, -0x1.16dcd8ccccccdp-47, -0x1.85a199999999ap-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6c31bbcbedea9p+8, -0x1.f27caa092999ap-12, -0x1.cf15978d9999ap-30, -0x1.1d0b566666666p-47, -0x1.9176666666666p-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6caecf4b255ffp+8, -0x1.f621901c18800p-12, -0x1.d5d6d9cb33333p-30, -0x1.2369bf3333333p-47, -0x1.9d9e666666666p-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6d2ccdb76771dp+8, -0x1.f9d41f4c0b000p-12, -0x1.dcbee6359999ap-30, -0x1.29f9c80000000p-47, -0x1.aa44ccccccccdp-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6dabba84c6fe6p+8, -0x1.fd94a65b36999p-12, -0x1.e3ceecb666666p-30, -0x1.30bd79999999ap-47, -0x1.b75999999999ap-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6e2b993b54666p+8, -0x1.00b1bb3baf59ap-11, -0x1.eb0828c4ccccdp-30, -0x1.37b6c40000000p-47, -0x1.c538000000000p-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6eac6d77bb69cp+8, -0x1.02a071a8fb800p-11, -0x1.f26be2d266666p-30, -0x1.3ee7d33333333p-47, -0x1.d363333333333p-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6f2e3aebe742fp+8, -0x1.0496a19ccfccdp-11, -0x1.f9fb6fd0ccccdp-30, -0x1.4652e00000000p-47, -0x1.e236666666666p-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.6fb1055fad3b5p+8, -0x1.0694779a630cdp-11, -0x1.00dc195333333p-29, -0x1.4dfa40ccccccdp-47, -0x1.f183333333333p-65, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7034d0b17e18dp+8, -0x1.089a218ed1333p-11, -0x1.04d1ce2066666p-29, -0x1.55e0580000000p-47, -0x1.00cf333333333p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.70b9a0d71eafcp+8, -0x1.0aa7cedfbca66p-11, -0x1.08df9672ccccdp-29, -0x1.5e07bc0000000p-47, -0x1.091c000000000p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.713f79de67f90p+8, -0x1.0cbdb07ab1a67p-11, -0x1.0d063a3333333p-29, -0x1.66732a6666666p-47, -0x1.11bd99999999ap-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.71c65fee0f098p+8, -0x1.0edbf8e558000p-11, -0x1.1146899066666p-29, -0x1.6f25600000000p-47, -0x1.1ac8000000000p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.724e574675516p+8, -0x1.1102dc4e58733p-11, -0x1.15a15d7866666p-29, -0x1.7821740000000p-47, -0x1.2430000000000p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.72d76442818c1p+8, -0x1.1332909f43333p-11, -0x1.1a1797ef33334p-29, -0x1.816a6e6666666p-47, -0x1.2e04ccccccccdp-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.73618b5881d56p+8, -0x1.156b4d8f42733p-11, -0x1.1eaa24a066667p-29, -0x1.8b03940000000p-47, -0x1.3848ccccccccdp-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.73ecd11b175b2p+8, -0x1.17ad4cb6ce4cdp-11, -0x1.2359f94e66666p-29, -0x1.94f06e6666666p-47, -0x1.42f7333333333p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.74793a3a2c298p+8, -0x1.19f8c9a47319ap-11, -0x1.2828166400000p-29, -0x1.9f34980000000p-47, -0x1.4e12666666666p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7506cb83f39d8p+8, -0x1.1c4e01f2a3333p-11, -0x1.2d15876666666p-29, -0x1.a9d3e1999999ap-47, -0x1.59c8000000000p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.759589e5f608bp+8, -0x1.1ead355eb1b34p-11, -0x1.322363d39999ap-29, -0x1.b4d254ccccccdp-47, -0x1.65e6666666666p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.76257a6e28255p+8, -0x1.2116a5e10ff33p-11, -0x1.3752cf6d33333p-29, -0x1.c034340000000p-47, -0x1.729f333333333p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.76b6a24c0ef80p+8, -0x1.238a97c6d60cdp-11, -0x1.3ca4fb3733333p-29, -0x1.cbfdfd999999ap-47, -0x1.7fd4000000000p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.774906d1f0d0cp+8, -0x1.260951ccb4400p-11, -0x1.421b25db99999p-29, -0x1.d8346f3333333p-47, -0x1.8dc199999999ap-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.77dcad7614207p+8, -0x1.28931d3b5d199p-11, -0x1.47b69cd400000p-29, -0x1.e4dc89999999ap-47, -0x1.9c40ccccccccdp-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.78719bd40ceb1p+8, -0x1.2b2846058b800p-11, -0x1.4d78bccd9999ap-29, -0x1.f1fb900000000p-47, -0x1.ab90ccccccccdp-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7907d7ae19a37p+8, -0x1.2dc91ae7b2400p-11, -0x1.5362f30399999p-29, -0x1.ff971f3333333p-47, -0x1.bb7599999999ap-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.799f66ee9055ep+8, -0x1.3075ed897d333p-11, -0x1.5976bdaf33333p-29, -0x1.06da8c0000000p-46, -0x1.cc20000000000p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7a384fa95d0a3p+8, -0x1.332f12a144666p-11, -0x1.5fb5ad56ccccdp-29, -0x1.0e2ddc0000000p-46, -0x1.dd98000000000p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7ad2981d92604p+8, -0x1.35f4e2197cc00p-11, -0x1.662165c266666p-29, -0x1.15c8cf999999ap-46, -0x1.eff4000000000p-64, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7b6e46b70d74ep+8, -0x1.38c7b738704cdp-11, -0x1.6cbb9f2f9999ap-29, -0x1.1daeea6666666p-46, -0x1.019a666666666p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7c0b62102e328p+8, -0x1.3ba7f0ca4519ap-11, -0x1.7386277c00000p-29, -0x1.25e3dc0000000p-46, -0x1.0bb0666666666p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7ca9f0f3a5476p+8, -0x1.3e95f14d870cdp-11, -0x1.7a82e36533333p-29, -0x1.2e6b960000000p-46, -0x1.164d333333333p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7d49fa5e5909ap+8, -0x1.41921f2267e67p-11, -0x1.81b3d00cccccdp-29, -0x1.374a473333333p-46, -0x1.2171333333333p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7deb858162b3ep+8, -0x1.449ce4bce0d9ap-11, -0x1.891b0468ccccdp-29, -0x1.4084613333333p-46, -0x1.2d22000000000p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7e8e99c42576ep+8, -0x1.47b6b0d9f5000p-11, -0x1.90bab2c19999ap-29, -0x1.4a1e94ccccccdp-46, -0x1.397a000000000p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7f333ec680fa9p+8, -0x1.4adff6b836e66p-11, -0x1.98952aaf99999p-29, -0x1.541dec0000000p-46, -0x1.4670ccccccccdp-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.7fd97c63210a4p+8, -0x1.4e192e53f7000p-11, -0x1.a0acdab266667p-29, -0x1.5e87b5999999ap-46, -0x1.5417333333333p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.80815ab1ec463p+8, -0x1.5162d4a73859ap-11, -0x1.a904524e66666p-29, -0x1.69619c6666666p-46, -0x1.627999999999ap-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.812ae20a93d5ep+8, -0x1.54bd6bedcd333p-11, -0x1.b19e4430cccccp-29, -0x1.74b1b1999999ap-46, -0x1.71a399999999ap-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.81d61b0746453p+8, -0x1.58297bedee333p-11, -0x1.ba7d887799999p-29, -0x1.807e65999999ap-46, -0x1.81a199999999ap-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.82830e8787d92p+8, -0x1.5ba7924598000p-11, -0x1.c3a51f3599999p-29, -0x1.8cce980000000p-46, -0x1.928399999999ap-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8331c5b332dafp+8, -0x1.5f3842bd17334p-11, -0x1.cd18331ecccccp-29, -0x1.99a99e6666666p-46, -0x1.a45999999999ap-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.83e249fda28bap+8, -0x1.62dc279f2a334p-11, -0x1.d6da1c7066666p-29, -0x1.a717566666666p-46, -0x1.b736000000000p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8494a5290ba62p+8, -0x1.6693e21735a66p-11, -0x1.e0ee642533334p-29, -0x1.b5201f999999ap-46, -0x1.cb20666666666p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8548e14a0597dp+8, -0x1.6a601a95f70cdp-11, -0x1.eb58c730ccccdp-29, -0x1.c3ccf60000000p-46, -0x1.e03accccccccdp-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.85ff08cb47cf9p+8, -0x1.6e41813d504ccp-11, -0x1.f61d3a62ccccdp-29, -0x1.d32779999999ap-46, -0x1.f690666666666p-63, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.86b726719eda5p+8, -0x1.7238ce53c0267p-11, -0x1.009ff71cccccdp-28, -0x1.e339f53333333p-46, -0x1.071f666666666p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.877145601d445p+8, -0x1.7646c2c02199ap-11, -0x1.0662a9ac33333p-28, -0x1.f40f800000000p-46, -0x1.13ac333333333p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.882d711c8c991p+8, -0x1.7a6c288e8319ap-11, -0x1.0c590f9000000p-28, -0x1.02d9f9999999ap-45, -0x1.20fe333333333p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.88ebb5942334ap+8, -0x1.7ea9d37ebab33p-11, -0x1.1285a86d33333p-28, -0x1.0c1a0cccccccdp-45, -0x1.2f24000000000p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.89ac1f2084061p+8, -0x1.8300a19dbb4cdp-11, -0x1.18eb1ba666666p-28, -0x1.15ced73333333p-45, -0x1.3e2eccccccccdp-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8a6eba8d0dd66p+8, -0x1.87717bea7bccdp-11, -0x1.1f8c3b6366666p-28, -0x1.1fffbe6666666p-45, -0x1.4e3099999999ap-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8b33951c8025cp+8, -0x1.8bfd57079cc00p-11, -0x1.266c07e6ccccdp-28, -0x1.2ab4bb0000000p-45, -0x1.5f38333333333p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8bfabc8efc430p+8, -0x1.90a533fad7333p-11, -0x1.2d8db31dccccdp-28, -0x1.35f669999999ap-45, -0x1.715f333333333p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8cc43f2869d74p+8, -0x1.956a20fba0400p-11, -0x1.34f4a4a59999ap-28, -0x1.41ce150000000p-45, -0x1.84ba000000000p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8d902bb746d4cp+8, -0x1.9a4d3a5250800p-11, -0x1.3ca47e14ccccdp-28, -0x1.4e45c8ccccccdp-45, -0x1.9964ccccccccdp-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8e5e919beb738p+8, -0x1.9f4fab4977ccdp-11, -0x1.44a11fc39999ap-28, -0x1.5b68680000000p-45, -0x1.af7a666666666p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.8f2f80d04bbe4p+8, -0x1.a472af331ed99p-11, -0x1.4ceeae0066666p-28, -0x1.6941bb6666666p-45, -0x1.c71799999999ap-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.900309f04120ap+8, -0x1.a9b79283e0f33p-11, -0x1.559196c966666p-28, -0x1.77de8e999999ap-45, -0x1.e05f000000000p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.90d93e426771cp+8, -0x1.af1fb4061fe66p-11, -0x1.5e8e981accccdp-28, -0x1.874cc80000000p-45, -0x1.fb77000000000p-62, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {-0x1.91b22fc19a196p+8, -0x1.b4ac8627b8c00p-11, -0x1.67eac6edccccdp-28, -0x1.979b830000000p-45, -0x1.0c43000000000p-61, 0x1.921fb54442d18p+17, 0x0.0p+0, 0x0.0p+0},
    {0x1.91b22fc19a197p+8, -0x1.b4ac8627b94cdp-11, 0x1.67eac6ecccccdp-28, -0x1.979b826666666p-45, 0x1.0c4399999999ap-61, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.90d93e426771ep+8, -0x1.af1fb406208cdp-11, 0x1.5e8e981a9999ap-28, -0x1.874cc70000000p-45, 0x1.fb77000000000p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.900309f04120ep+8, -0x1.a9b79283e10cdp-11, 0x1.559196c8ccccdp-28, -0x1.77de8e3333333p-45, 0x1.e05f333333333p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8f2f80d04bbe4p+8, -0x1.a472af331e800p-11, 0x1.4ceeadffccccdp-28, -0x1.6941bb3333333p-45, 0x1.c718000000000p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8e5e919beb739p+8, -0x1.9f4fab497859ap-11, 0x1.44a11fc49999ap-28, -0x1.5b68670000000p-45, 0x1.af79666666666p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8d902bb746d4ep+8, -0x1.9a4d3a5250ccdp-11, 0x1.3ca47e1466667p-28, -0x1.4e45c80000000p-45, 0x1.9965333333333p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8cc43f2869d75p+8, -0x1.956a20fba08cdp-11, 0x1.34f4a4a3ccccdp-28, -0x1.41ce143333333p-45, 0x1.84bbccccccccdp-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8bfabc8efc431p+8, -0x1.90a533fad6f33p-11, 0x1.2d8db31e33333p-28, -0x1.35f669ccccccdp-45, 0x1.715e99999999ap-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8b33951c8025ep+8, -0x1.8bfd57079d000p-11, 0x1.266c07e6ccccdp-28, -0x1.2ab4baccccccdp-45, 0x1.5f38333333333p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8a6eba8d0dd66p+8, -0x1.87717bea7ce67p-11, 0x1.1f8c3b6433333p-28, -0x1.1fffbd3333333p-45, 0x1.4e2fccccccccdp-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.89ac1f2084062p+8, -0x1.8300a19dbb333p-11, 0x1.18eb1ba666666p-28, -0x1.15ced6ccccccdp-45, 0x1.3e2f000000000p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.88ebb5942334cp+8, -0x1.7ea9d37ebb733p-11, 0x1.1285a86accccdp-28, -0x1.0c1a0bccccccdp-45, 0x1.2f26666666666p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.882d711c8c991p+8, -0x1.7a6c288e83400p-11, 0x1.0c590f8fccccdp-28, -0x1.02d9f96666666p-45, 0x1.20fe333333333p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.877145601d446p+8, -0x1.7646c2c02219ap-11, 0x1.0662a9aa33333p-28, -0x1.f40f7e6666666p-46, 0x1.13ae000000000p-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.86b726719eda5p+8, -0x1.7238ce53c0000p-11, 0x1.009ff71e33333p-28, -0x1.e339f5999999ap-46, 0x1.071dccccccccdp-62, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.85ff08cb47cf9p+8, -0x1.6e41813d50ccdp-11, 0x1.f61d3a60cccccp-29, -0x1.d327780000000p-46, 0x1.f69199999999ap-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8548e14a0597ep+8, -0x1.6a601a95f6a66p-11, 0x1.eb58c72f99999p-29, -0x1.c3ccf6ccccccdp-46, 0x1.e03b99999999ap-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8494a5290ba66p+8, -0x1.6693e217368cdp-11, 0x1.e0ee642066667p-29, -0x1.b5201d3333333p-46, 0x1.cb24666666666p-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.83e249fda28b8p+8, -0x1.62dc279f2ac00p-11, 0x1.d6da1c7399999p-29, -0x1.a717546666666p-46, 0x1.b73399999999ap-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.8331c5b332db0p+8, -0x1.5f3842bd17266p-11, 0x1.cd18331ccccccp-29, -0x1.99a99e0000000p-46, 0x1.a45b99999999ap-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.82830e8787d93p+8, -0x1.5ba7924598400p-11, 0x1.c3a51f3533333p-29, -0x1.8cce96ccccccdp-46, 0x1.9284000000000p-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.81d61b0746454p+8, -0x1.58297bedeee67p-11, 0x1.ba7d887800000p-29, -0x1.807e633333333p-46, 0x1.81a1333333333p-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.812ae20a93d5ep+8, -0x1.54bd6bedcd267p-11, 0x1.b19e442e66666p-29, -0x1.74b1b13333333p-46, 0x1.71a599999999ap-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.80815ab1ec462p+8, -0x1.5162d4a73959ap-11, 0x1.a904524f33333p-29, -0x1.69619a0000000p-46, 0x1.627999999999ap-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7fd97c63210a4p+8, -0x1.4e192e53f8666p-11, 0x1.a0acdab333333p-29, -0x1.5e87b1999999ap-46, 0x1.5417333333333p-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7f333ec680fa8p+8, -0x1.4adff6b837c00p-11, 0x1.98952ab199999p-29, -0x1.541de93333333p-46, 0x1.466f99999999ap-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7e8e99c425770p+8, -0x1.47b6b0d9f5400p-11, 0x1.90bab2c199999p-29, -0x1.4a1e93999999ap-46, 0x1.397accccccccdp-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7deb858162b40p+8, -0x1.449ce4bce2000p-11, 0x1.891b046666666p-29, -0x1.40845d999999ap-46, 0x1.2d24ccccccccdp-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7d49fa5e5909bp+8, -0x1.41921f2268666p-11, 0x1.81b3d00c00000p-29, -0x1.374a45999999ap-46, 0x1.2172ccccccccdp-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7ca9f0f3a5476p+8, -0x1.3e95f14d8819ap-11, 0x1.7a82e36533333p-29, -0x1.2e6b940000000p-46, 0x1.164d333333333p-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7c0b62102e32ap+8, -0x1.3ba7f0ca46b33p-11, 0x1.7386277a66666p-29, -0x1.25e3d80000000p-46, 0x1.0bb199999999ap-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7b6e46b70d74ep+8, -0x1.38c7b73871d9ap-11, 0x1.6cbb9f3200000p-29, -0x1.1daee60000000p-46, 0x1.0198000000000p-63, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7ad2981d92607p+8, -0x1.35f4e2197d666p-11, 0x1.662165bf99999p-29, -0x1.15c8cd999999ap-46, 0x1.eff999999999ap-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7a384fa95d0a5p+8, -0x1.332f12a144c00p-11, 0x1.5fb5ad54ccccdp-29, -0x1.0e2dda0000000p-46, 0x1.dd9a666666666p-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.799f66ee9055fp+8, -0x1.3075ed897e334p-11, 0x1.5976bdaeccccdp-29, -0x1.06da8a6666666p-46, 0x1.cc20ccccccccdp-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7907d7ae19a36p+8, -0x1.2dc91ae7b2666p-11, 0x1.5362f306ccccdp-29, -0x1.ff971b3333333p-47, 0x1.bb70000000000p-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.78719bd40ceb1p+8, -0x1.2b2846058bccdp-11, 0x1.4d78bcd399999p-29, -0x1.f1fb8e6666666p-47, 0x1.ab8599999999ap-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.77dcad7614208p+8, -0x1.28931d3b5dccdp-11, 0x1.47b69cce00000p-29, -0x1.e4dc84ccccccdp-47, 0x1.9c4c000000000p-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.774906d1f0d0ep+8, -0x1.260951ccb4599p-11, 0x1.421b25d933334p-29, -0x1.d8346d999999ap-47, 0x1.8dc4ccccccccdp-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.76b6a24c0ef82p+8, -0x1.238a97c6d6334p-11, 0x1.3ca4fb2f33333p-29, -0x1.cbfdfcccccccdp-47, 0x1.7fe2666666666p-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.76257a6e28255p+8, -0x1.2116a5e110e66p-11, 0x1.3752cf70ccccdp-29, -0x1.c034300000000p-47, 0x1.7298000000000p-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.759589e5f608bp+8, -0x1.1ead355eb2000p-11, 0x1.322363d59999ap-29, -0x1.b4d251999999ap-47, 0x1.65e2666666666p-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7506cb83f39d7p+8, -0x1.1c4e01f2a4666p-11, 0x1.2d15876b33334p-29, -0x1.a9d3d9999999ap-47, 0x1.59bcccccccccdp-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.74793a3a2c29bp+8, -0x1.19f8c9a473599p-11, 0x1.2828165eccccdp-29, -0x1.9f3495999999ap-47, 0x1.4e1cccccccccdp-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.73ecd11b175b4p+8, -0x1.17ad4cb6cdf33p-11, 0x1.2359f94e66666p-29, -0x1.94f06d999999ap-47, 0x1.42f599999999ap-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.73618b5881d58p+8, -0x1.156b4d8f42334p-11, 0x1.1eaa24a0ccccdp-29, -0x1.8b0394ccccccdp-47, 0x1.384599999999ap-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.72d76442818c2p+8, -0x1.1332909f44666p-11, 0x1.1a1797ed33333p-29, -0x1.816a680000000p-47, 0x1.2e0999999999ap-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.724e574675518p+8, -0x1.1102dc4e58733p-11, 0x1.15a15d7333333p-29, -0x1.7821726666666p-47, 0x1.243999999999ap-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.71c65fee0f09bp+8, -0x1.0edbf8e556ccdp-11, 0x1.1146898d99999p-29, -0x1.6f25666666666p-47, 0x1.1acd99999999ap-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.713f79de67f8fp+8, -0x1.0cbdb07ab28cdp-11, 0x1.0d063a3199999p-29, -0x1.6673240000000p-47, 0x1.11c3333333333p-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.70b9a0d71eafbp+8, -0x1.0aa7cedfbcd9ap-11, 0x1.08df967733333p-29, -0x1.5e07b8ccccccdp-47, 0x1.0913333333333p-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.7034d0b17e18fp+8, -0x1.089a218ed2267p-11, 0x1.04d1ce28cccccp-29, -0x1.55e0526666666p-47, 0x1.00bb333333333p-64, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6fb1055fad3b7p+8, -0x1.0694779a64666p-11, 0x1.00dc195266667p-29, -0x1.4dfa380000000p-47, 0x1.f18199999999ap-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6f2e3aebe7430p+8, -0x1.0496a19cd0733p-11, 0x1.f9fb6fd599999p-30, -0x1.4652dc0000000p-47, 0x1.e22b333333333p-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6eac6d77bb69ep+8, -0x1.02a071a8fb19ap-11, 0x1.f26be2d666666p-30, -0x1.3ee7d66666666p-47, 0x1.d35b333333333p-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6e2b993b54665p+8, -0x1.00b1bb3baf800p-11, 0x1.eb0828d199999p-30, -0x1.37b6c33333333p-47, 0x1.c52199999999ap-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6dabba84c6fedp+8, -0x1.fd94a65b38666p-12, 0x1.e3ceec9f33333p-30, -0x1.30bd71999999ap-47, 0x1.b78199999999ap-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6d2ccdb76771ep+8, -0x1.f9d41f4c0b19ap-12, 0x1.dcbee630ccccdp-30, -0x1.29f9c40000000p-47, 0x1.aa58000000000p-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6caecf4b255fep+8, -0x1.f621901c1c000p-12, 0x1.d5d6d9c800000p-30, -0x1.2369b4ccccccdp-47, 0x1.9dab333333333p-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6c31bbcbedeaep+8, -0x1.f27caa09284cdp-12, 0x1.cf15978333333p-30, -0x1.1d0b573333333p-47, 0x1.9183333333333p-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6bb58fd913c25p+8, -0x1.eee520a53b333p-12, 0x1.c879fae733333p-30, -0x1.16dcd1999999ap-47, 0x1.85c6666666666p-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6b3a4824bcdabp+8, -0x1.eb5aa9c08f333p-12, 0x1.c202ea3400000p-30, -0x1.10dc5cccccccdp-47, 0x1.7a7199999999ap-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6abfe173558a7p+8, -0x1.e7dcfd5465333p-12, 0x1.bbaf55fd9999ap-30, -0x1.0b08500000000p-47, 0x1.6f94ccccccccdp-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0x1.6a46589b08d37p+8, -0x1.e46bd56ed6000p-12, 0x1.b57e38d800000p-30, -0x1.055f0b3333333p-47, 0x1.64f999999999ap-65, 0x0.0p+0, 0x0.0p+0, 0x0.0p+0},
    {0, 0, 0, 0, 0, 0, 0, 0},
};

/* |raw| <= 65536 */
static inline double fast_acos(int32_t raw)
{
    /* Moving the origin to -1.0 makes the number non-negative, so the shift and the mask below can
       split it into a row and a position without any special case for negative input. Raw 32768
       becomes 98304 and raw -32768 becomes 32768. The range isn't checked here: the caller must
       ensure it, since a value outside it would index beyond the table. */
    int32_t from_minus_one = raw + 65536; /* 0 .. 131072 */
    /* Each piece covers 1024 raw units, hence the shift by 10. Raw -65536 falls in row 0, raw -1
       in row 63, raw 0 in row 64 and raw 32768 in row 96. So zero belongs to the half whose base
       is 0, and the base changes from pi exactly between raw -1 and raw 0. Raw 65536 gives 131072
       >> 10 = 128, the last row, whose zeros make the whole result 0. */
    const double *c = acos_pieces[from_minus_one >> 10];
    /* The low 10 bits are the position within the piece, and subtracting 512 measures it from the
       centre, giving -512 to 511. Raw 32768 sits at the very start of row 96, so its offset is
       -512. Centring halves the largest offset, which keeps the error of a degree-4 polynomial
       small, and the coefficients hold just for this centre. */
    double u = (double)((from_minus_one & 1023) - 512);
    /* The negation can't overflow, because the input is limited to -65536 to 65536 and so
       INT32_MIN doesn't get here. The magnitude is used because both halves of the table are built
       on the distance to the nearer end, 1.0 or -1.0. */
    int32_t mag = raw < 0 ? -raw : raw;
    /* The subtraction is done in integers and is exact, so the root is rounded just once, even
       close to the ends where the arc cosine changes fastest. The argument runs from 0 to 65536
       and the root from 0 to 256. It is 256 times sqrt(1 - |v|), and the coefficients are scaled
       to match. For raw 32768 it is sqrt(32768) = 181.019. At raw -65536 it is 0, which leaves
       just the base: pi in raw units, or 205887.42. */
    double root = sqrt((double)(65536 - mag));
    /* u is a whole number of magnitude 512 or less, so its square is at most 262144 and exact in a
       double. */
    double u2 = u * u;
    /* The constant term dominates and the others correct it within the piece. For raw 32768, row
       96 with u = -512 gives 378.8226 + 0.3027 + 0.0007, or about 379.1260; the cubic and quartic
       terms add a few millionths at most. In the rows of the negative half h comes out negative,
       because there the angle is measured downwards from pi. */
    double h = (c[0] + c[1] * u) + u2 * ((c[2] + c[3] * u) + u2 * c[4]);
    /* Raw 32768 gives 0 + 181.019 * 379.126 = 68629.14, which decide() rounds to 68629. Raw -32768
       has the same root but h = -379.126 and a base of 205887.42, so it gives 137258.28. The two
       add up to pi, as acos(-v) = pi - acos(v) requires. */
    return c[5] + root * h;
}

/* Accepts the full int32 range of angles, negative ones and many whole turns included, because
   both ways do their own reduction. With 16 bits, raw 65536 (1.0 radian) returns 55147, or about
   0.84147. The result lies between -2^bits and 2^bits for the limited bit count, so it doesn't
   saturate. */
EXPORT int32_t fx_sinx(int32_t radians, int32_t frac_bits)
{
    int32_t out;
    /* The bit count is tested first, because the table, the reduction constants and the scale of
       the estimate hold for 16 bits alone. The && skips the estimate for any other count, and
       `out`, which has no initial value, is read just after decide() has returned 1 and filled it. */
    if (frac_bits == Q16_BITS && decide(fast_sincos(radians, 0u), &out))
        return out;
    /* Reached for another bit count or when the estimate lies too near a half-way point. Limiting
       the count here and not at the top keeps the fast way free of it; 16 passes through
       unchanged, so a declined estimate is recomputed in the same format. A count of 40 is
       computed as if it were 30, for the argument as well as the result. */
    return slow_sin(radians, clamp_bits(frac_bits));
}

/* Uses the same table and reduction as fx_sinx, since cos(a) = sin(a + pi/2) and a quarter turn is
   64 rows. For raw 65536 the step count is again 41 and r again -412.31, but row 105 is read:
   35061.60 + 348.34 - 0.69 - 0.002 is 35409.25, which rounds to 35409. The quarter turn is added
   to the row number and not to the angle, so it brings no rounding error and can't overflow raw
   values near INT32_MAX. */
EXPORT int32_t fx_cosx(int32_t radians, int32_t frac_bits)
{
    int32_t out;
    /* An angle of 0 reads row 64 with r = 0, so the estimate is exactly 65536.0 and is accepted as
       1.0. As in fx_sinx, the 16-bit test must stay in front, and `out` holds a value just when
       the whole condition is true. */
    if (frac_bits == Q16_BITS && decide(fast_sincos(radians, 64u), &out))
        return out;
    /* The exact angle is evaluated again with cos(), so this result doesn't depend on the estimate
       that was declined. All other fraction-bit counts are served here as well, after being
       limited to 0 to 30. */
    return slow_cos(radians, clamp_bits(frac_bits));
}

/* One unsigned comparison checks both ends of the range: adding 65536 maps -65536 to 0 and 65536
   to 131072. Raw 65537 gives 131073 and fails, and raw -65537 wraps round to 4294967295 and fails
   too. Doing the addition in unsigned arithmetic also makes it well defined for values near
   INT32_MAX. The check must come before fast_acos(), which uses the value to pick one of its 129
   table rows without looking at the range again. */
EXPORT int32_t fx_acosx(int32_t value, int32_t frac_bits)
{
    /* Left without a value on purpose of the condition below: decide() fills it before returning
       1, and when any earlier test fails or decide() returns 0 it isn't read. */
    int32_t out;
    /* Values beyond +-1.0 (rounding upstream can carry a cosine just past
     * it) are limited to it on the slow way. */
    if (frac_bits == Q16_BITS && (uint32_t)value + 65536u <= 131072u && decide(fast_acos(value), &out))
        return out;
    /* Three kinds of input arrive here: other fraction-bit counts, cosines outside -1 to 1, and
       estimates too close to a half-way point. At 16 bits raw 70000 is limited to 1.0 and returns
       0, and raw -70000 is limited to -1.0 and returns 205887. Limiting a cosine is silent, so a
       caller can't tell from the result that its input was out of range. */
    return slow_acos(value, clamp_bits(frac_bits));
}

/* sqrt(raw / 2^bits) * 2^bits = sqrt(raw * 2^bits): the integer square root
 * of n = raw << bits, rounded to nearest. */
EXPORT int32_t fx_sqrtx(int32_t value, int32_t frac_bits)
{
    /* Zero is its own root, and a negative input, which has no real root, also returns 0 with no
       other sign of the error. Everything below relies on a positive value: in the first branch
       sqrt() of a negative number would be NaN, and in the second the cast to uint32_t would turn
       it into a large positive number. */
    if (value <= 0)
        return 0;
    /* Both branches shift by this count, so it has to be limited before either of them. Limited to
       0 to 30, it is valid for the 32-bit shift of 1u as well as for the 64-bit one. */
    int bits = clamp_bits(frac_bits);
    /* The largest value is just under 2^31, and 2^31 * 2^22 = 2^53 is where doubles stop holding
       every integer, hence the limit of 22. With 16 bits, 2.0 is raw 131072, the product is 2^33
       and its root is 92681.90; adding a half and truncating gives 92682, or about 1.41422. The
       largest root in this branch is below 94906266, so the cast to int32_t is in range. */
    if (bits <= 22) {
        /* n = value * 2^bits < 2^53 and its root are exact in a double (the
         * product only moves the exponent, and needs no 64-bit integer,
         * which 32-bit targets convert in software), and the root is
         * correctly rounded; an integer's root is never within 2^-27 of a
         * half-way point (n - (r + 1/2)^2 is at least 1/4 away from 0), and
         * the root's own error is below 2^-29 for n < 2^53, so adding a half
         * and truncating rounds it correctly. */
        return (int32_t)(sqrt((double)value * (double)(1u << bits)) + 0.5);
    }
    /* The value is widened to 64 bits before the shift, as shifting it in 32 bits would lose the
       upper part. Here bits is 23 to 30, so n stays below 2^61. For example, 2.0 at 24 bits is raw
       33554432 and n is 2^49, whose root 23726566.41 ends up as 23726566. */
    uint64_t n = (uint64_t)(uint32_t)value << bits;
    /* An n above 2^53 can be rounded when it is converted to double. If n lies just under a
       perfect square, it may round up to that square and give a root one too large. So this is
       taken as a first guess, and the two loops below correct it in exact integer arithmetic. */
    uint64_t r = (uint64_t)sqrt((double)n);
    /* The double root can be off by one either way for n near 2^61. */
    while (r * r > n)
        r--;
    /* After both loops r * r <= n < (r + 1) * (r + 1), so r is the exact root rounded down. The
       rounding step below depends on this: its unsigned subtraction would wrap to a huge number if
       r * r were larger than n. Raw 3 at 23 bits shows that step: n is 25165824, r is 5016 and the
       remainder is 5568, more than r, so the result is 5017 (the root is 5016.56). The squares
       stay close to 2^61 at most, so they don't overflow. */
    while ((r + 1) * (r + 1) <= n)
        r++;
    /* (r + 1/2)^2 = r^2 + r + 1/4: round up when n - r^2 exceeds r. */
    if (n - r * r > r)
        r++;
    /* The root of a number below 2^61 is at most about 1518500250, so the value fits an int32 and
       the conversion keeps it unchanged. The comparison states the bound that the cast needs. */
    return r > INT32_MAX ? INT32_MAX : (int32_t)r;
}
