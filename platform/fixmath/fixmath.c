/*
 * Fixed-point sine, cosine, square root and arc cosine.
 *
 * Values are raw integers with `frac_bits` fraction bits. The trigonometric
 * functions evaluate the double-precision function at the exact value of the
 * argument (every int32 with up to 30 fraction bits is exact in a double, so
 * large arguments are reduced exactly by the math library) and round the
 * result to the nearest raw unit. The error of the double function is far
 * below half a raw unit, so the result is the correctly rounded one except
 * where the exact value lies within about 1e-16 of a rounding boundary.
 * The square root is exact integer arithmetic, correctly rounded everywhere.
 */
#include "fixmath.h"

#include <math.h>
#include <stdint.h>

#define EXPORT __attribute__((visibility("default")))

EXPORT const float fx_xtof_tab[32] = {
    0x1p-0f,  0x1p-1f,  0x1p-2f,  0x1p-3f,  0x1p-4f,  0x1p-5f,  0x1p-6f,  0x1p-7f,
    0x1p-8f,  0x1p-9f,  0x1p-10f, 0x1p-11f, 0x1p-12f, 0x1p-13f, 0x1p-14f, 0x1p-15f,
    0x1p-16f, 0x1p-17f, 0x1p-18f, 0x1p-19f, 0x1p-20f, 0x1p-21f, 0x1p-22f, 0x1p-23f,
    0x1p-24f, 0x1p-25f, 0x1p-26f, 0x1p-27f, 0x1p-28f, 0x1p-29f, 0x1p-30f, 0x1p-31f,
};

/* A fraction-bit count outside what a 32-bit value can hold is taken as the
 * nearest one that works rather than shifting by a negative or huge amount. */
static int clamp_bits(int32_t frac_bits)
{
    if (frac_bits < 0)
        return 0;
    if (frac_bits > 30)
        return 30;
    return (int)frac_bits;
}

/* Nearest raw value, halves away from zero, saturated to the int32 range. */
static int32_t to_raw(double value, int bits)
{
    double scaled = ldexp(value, bits);
    if (!(scaled == scaled))
        return 0;
    double r = round(scaled);
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r <= -2147483648.0)
        return INT32_MIN;
    return (int32_t)r;
}

EXPORT int32_t fx_sinx(int32_t radians, int32_t frac_bits)
{
    int bits = clamp_bits(frac_bits);
    return to_raw(sin(ldexp((double)radians, -bits)), bits);
}

EXPORT int32_t fx_cosx(int32_t radians, int32_t frac_bits)
{
    int bits = clamp_bits(frac_bits);
    return to_raw(cos(ldexp((double)radians, -bits)), bits);
}

EXPORT int32_t fx_acosx(int32_t value, int32_t frac_bits)
{
    int bits = clamp_bits(frac_bits);
    double v = ldexp((double)value, -bits);
    /* Rounding upstream can carry a cosine just past +-1; the nearest valid
     * angle is what every caller wants there. */
    if (v > 1.0)
        v = 1.0;
    if (v < -1.0)
        v = -1.0;
    return to_raw(acos(v), bits);
}

/* sqrt(raw / 2^bits) * 2^bits = sqrt(raw * 2^bits): the integer square root
 * of n = raw << bits, rounded to nearest. */
EXPORT int32_t fx_sqrtx(int32_t value, int32_t frac_bits)
{
    if (value <= 0)
        return 0;
    int bits = clamp_bits(frac_bits);
    uint64_t n = (uint64_t)(uint32_t)value << bits;
    uint64_t r = (uint64_t)sqrt((double)n);
    /* The double root can be off by one either way for n near 2^61. */
    while (r * r > n)
        r--;
    while ((r + 1) * (r + 1) <= n)
        r++;
    /* (r + 1/2)^2 = r^2 + r + 1/4: round up when n - r^2 exceeds r. */
    if (n - r * r > r)
        r++;
    return r > INT32_MAX ? INT32_MAX : (int32_t)r;
}
