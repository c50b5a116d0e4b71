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
 * precision, good to about 1e-14, so that the rounding is decided by the
 * fast value whenever it lies more than `undecided` raw units from a
 * half-way point. Within that distance (about two inputs in a million) the
 * value is computed again the slow way, with the math library's double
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

#define EXPORT __attribute__((visibility("default")))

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

static int32_t slow_sin(int32_t radians, int bits) { return to_raw(sin(ldexp((double)radians, -bits)), bits); }

static int32_t slow_cos(int32_t radians, int bits) { return to_raw(cos(ldexp((double)radians, -bits)), bits); }

static int32_t slow_acos(int32_t value, int bits)
{
    double v = ldexp((double)value, -bits);
    /* Rounding upstream can carry a cosine just past +-1; the nearest valid
     * angle is what every caller wants there. */
    if (v > 1.0)
        v = 1.0;
    if (v < -1.0)
        v = -1.0;
    return to_raw(acos(v), bits);
}

/* ---- the fast way, 16 fraction bits ------------------------------------- */

#define Q16_BITS 16
#define Q16_ONE 65536.0

/* How close to a half-way point (in raw units) a fast value may come before
 * the slow way decides. Over every input the fast values lie within
 * 1.1e-10 raw units of the exact ones (sine and cosine; 6e-10 for the arc
 * cosine), the double library functions within 1e-10: far inside this
 * margin, which leaves about two inputs in a million to the slow way. */
static const double undecided = 0x1p-20;

/* Writes the raw value nearest to `scaled` (a raw value with a fraction,
 * halves away from zero) and returns 1, or returns 0 when `scaled` lies too
 * close to a half-way point to tell. The magnitude is below 2^18 here, so
 * the truncation and the difference are exact. */
static int decide(double scaled, int32_t *out)
{
    int32_t whole = (int32_t)scaled;
    double frac = scaled - (double)whole;
    double mag = frac < 0.0 ? -frac : frac;
    double off = mag - 0.5;
    if (off < undecided && off > -undecided)
        return 0;
    if (off > 0.0)
        whole += frac < 0.0 ? -1 : 1;
    *out = whole;
    return 1;
}

/* sin(k pi / 64), k = 0..127; cos(k pi / 64) is entry k + 32. Each is the
 * exact value rounded to double. */
static const double sin_table[128] = {
    0, 0.049067674327418015, 0.098017140329560604, 0.14673047445536175,
    0.19509032201612828, 0.2429801799032639, 0.29028467725446239, 0.33688985339222005,
    0.38268343236508978, 0.42755509343028208, 0.47139673682599764, 0.51410274419322177,
    0.55557023301960218, 0.59569930449243336, 0.63439328416364549, 0.67155895484701844,
    0.70710678118654757, 0.74095112535495911, 0.77301045336273699, 0.80320753148064494,
    0.83146961230254524, 0.85772861000027212, 0.88192126434835505, 0.90398929312344334,
    0.92387953251128674, 0.94154406518302081, 0.95694033573220882, 0.97003125319454397,
    0.98078528040323043, 0.98917650996478101, 0.99518472667219693, 0.99879545620517241,
    1, 0.99879545620517241, 0.99518472667219693, 0.98917650996478101,
    0.98078528040323043, 0.97003125319454397, 0.95694033573220882, 0.94154406518302081,
    0.92387953251128674, 0.90398929312344334, 0.88192126434835505, 0.85772861000027212,
    0.83146961230254524, 0.80320753148064494, 0.77301045336273699, 0.74095112535495911,
    0.70710678118654757, 0.67155895484701844, 0.63439328416364549, 0.59569930449243336,
    0.55557023301960218, 0.51410274419322177, 0.47139673682599764, 0.42755509343028208,
    0.38268343236508978, 0.33688985339222005, 0.29028467725446239, 0.2429801799032639,
    0.19509032201612828, 0.14673047445536175, 0.098017140329560604, 0.049067674327418015,
    -5.0165576126683323e-20, -0.049067674327418015, -0.098017140329560604, -0.14673047445536175,
    -0.19509032201612828, -0.2429801799032639, -0.29028467725446239, -0.33688985339222005,
    -0.38268343236508978, -0.42755509343028208, -0.47139673682599764, -0.51410274419322177,
    -0.55557023301960218, -0.59569930449243336, -0.63439328416364549, -0.67155895484701844,
    -0.70710678118654757, -0.74095112535495911, -0.77301045336273699, -0.80320753148064494,
    -0.83146961230254524, -0.85772861000027212, -0.88192126434835505, -0.90398929312344334,
    -0.92387953251128674, -0.94154406518302081, -0.95694033573220882, -0.97003125319454397,
    -0.98078528040323043, -0.98917650996478101, -0.99518472667219693, -0.99879545620517241,
    -1, -0.99879545620517241, -0.99518472667219693, -0.98917650996478101,
    -0.98078528040323043, -0.97003125319454397, -0.95694033573220882, -0.94154406518302081,
    -0.92387953251128674, -0.90398929312344334, -0.88192126434835505, -0.85772861000027212,
    -0.83146961230254524, -0.80320753148064494, -0.77301045336273699, -0.74095112535495911,
    -0.70710678118654757, -0.67155895484701844, -0.63439328416364549, -0.59569930449243336,
    -0.55557023301960218, -0.51410274419322177, -0.47139673682599764, -0.42755509343028208,
    -0.38268343236508978, -0.33688985339222005, -0.29028467725446239, -0.2429801799032639,
    -0.19509032201612828, -0.14673047445536175, -0.098017140329560604, -0.049067674327418015,
};

/* pi / 64 in raw q16 units (pi * 1024), split so that n * q1 is exact for
 * every quadrant count n of a 32-bit argument (q1 has 31 significant bits). */
static const double reduce_q1 = 0x1.921fb544p+11;
static const double reduce_q2 = 0x1.0b4611a8p-23;
static const double reduce_inv = 0.0003108494982263581; /* 1 / (pi * 1024) */

/* The sine (or, with `cosine`, the cosine) of raw / 65536 radians as a raw
 * value with a fraction: the argument reduced exactly enough to
 * n pi/64 + y, |y| <= pi/128, then sin(a + y) = sin a cos y + cos a sin y
 * with the table for a and short Taylor series for y (remainders below
 * 1e-15 and 3e-13). */
static double fast_sincos(int32_t raw, int cosine)
{
    double r = (double)raw;
    double t = r * reduce_inv;
    int32_t n = (int32_t)(t < 0.0 ? t - 0.5 : t + 0.5);
    double dn = (double)n;
    double yr = (r - dn * reduce_q1) - dn * reduce_q2;
    double y = yr * (1.0 / Q16_ONE);
    double y2 = y * y;
    double sin_y = y + (y * y2) * (-1.0 / 6.0 + y2 * (1.0 / 120.0));
    double cos_y_m1 = y2 * (-0.5 + y2 * (1.0 / 24.0 + y2 * (-1.0 / 720.0)));
    uint32_t k = (uint32_t)n + (cosine ? 32u : 0u);
    double sa = sin_table[k & 127u];
    double ca = sin_table[(k + 32u) & 127u];
    return (sa + (sa * cos_y_m1 + ca * sin_y)) * Q16_ONE;
}

/* acos(v) = sqrt(1 - v) h(v) on [0, 1], h smooth there (h(1) = sqrt 2):
 * h is a degree-5 polynomial on each of 32 equal pieces, in the local
 * variable t = 64 (v - centre) in [-1, 1]. acos(-v) = pi - acos(v). */
static const double acos_pieces[32][6] = {
    {1.5674647217102724, -0.0033102462834699127, 2.117093096076772e-05, -1.8595064125529839e-07, 1.898393146385994e-09, -2.115167300568525e-11},
    {1.5609274549699652, -0.0032277348748453636, 2.0099146260813921e-05, -1.7157380879003387e-07, 1.701084014390138e-09, -1.8401872618293662e-11},
    {1.5545510358522414, -0.0031493441823760384, 1.9109099563300681e-05, -1.5867089849426938e-07, 1.529103658507817e-09, -1.6074253039732866e-11},
    {1.548327538477436, -0.0030747641634466896, 1.8192522754034712e-05, -1.4705522222158152e-07, 1.3786098188954081e-09, -1.4093615163801587e-11},
    {1.5422496254130422, -0.0030037157247744619, 1.7342181360587478e-05, -1.3656803140212523e-07, 1.2464296261782692e-09, -1.2400747095853148e-11},
    {1.5363104896962978, -0.0029359469029305494, 1.6551721795080947e-05, -1.270737270224013e-07, 1.1299263746877841e-09, -1.0950351736482844e-11},
    {1.5305038039210535, -0.0028712296022869364, 1.5815544480120756e-05, -1.1845599234838744e-07, 1.0269015267757216e-09, -9.6986122836521336e-12},
    {1.524823675370693, -0.0028093567970518354, 1.5128697951875363e-05, -1.1061463352686947e-07, 9.3550915162647174e-10, -8.6191794442432492e-12},
    {1.5192646063473108, -0.0027501401216024255, 1.4486790038681363e-05, -1.034630257024105e-07, 8.5419020005398727e-10, -7.6833354493525495e-12},
    {1.5138214589844949, -0.0026934077872299289, 1.3885913009215045e-05, -9.6926000114905264e-08, 7.8163164829447851e-10, -6.8644349463890348e-12},
    {1.5084894239433477, -0.0026390027744888633, 1.3322580253660732e-05, -9.0938087800770034e-08, 7.1671439153912309e-10, -6.1512276753698343e-12},
    {1.5032639924837821, -0.0025867812592299346, 1.2793672471644868e-05, -8.5442098803530556e-08, 6.5848097345148438e-10, -5.5253579489544791e-12},
    {1.4981409314795431, -0.0025366112375740566, 1.2296391762293505e-05, -8.0387907293773736e-08, 6.0611989501542973e-10, -4.9761676261065686e-12},
    {1.4931162610088671, -0.0024883713208962432, 1.1828222341137007e-05, -7.5731451258202271e-08, 5.5892268591151151e-10, -4.4909261494770663e-12},
    {1.4881862342056877, -0.0024419496766167801, 1.1386896756171438e-05, -7.1433879404262754e-08, 5.1628893752801253e-10, -4.0648965674942401e-12},
    {1.4833473191006654, -0.0023972430944803058, 1.0970366788765062e-05, -6.7460864746256746e-08, 4.7769255218099715e-10, -3.6817956091302522e-12},
    {1.4785961822186571, -0.0023541561612137052, 1.0576778269359249e-05, -6.3781956309109475e-08, 4.426784864601056e-10, -3.3466562854300719e-12},
    {1.4739296737308067, -0.0023126005290357203, 1.0204449227539195e-05, -6.0370120384215881e-08, 4.1085446156330363e-10, -3.0449716822052628e-12},
    {1.4693448139861425, -0.0022724942657393332, 9.8518508909369497e-06, -5.7201269276774269e-08, 3.8187231155006884e-10, -2.7743733236699577e-12},
    {1.4648387812703278, -0.0022337612758518977, 9.5175910868050551e-06, -5.4253893599920389e-08, 3.554300557577032e-10, -2.5339730314044573e-12},
    {1.460408900658609, -0.0021963307838934374, 9.2003997251843828e-06, -5.1508755631128146e-08, 3.3126508943344862e-10, -2.3181456754173269e-12},
    {1.4560526338466351, -0.0021601368720595335, 8.8991160695310132e-06, -4.8948601394371849e-08, 3.091423413555579e-10, -2.1254109583423997e-12},
    {1.4517675698570869, -0.0021251180657051818, 8.612677526128227e-06, -4.6557936321060353e-08, 2.8885723442802674e-10, -1.9498476907150084e-12},
    {1.4475514165323555, -0.0020912169609317117, 8.3401097724274589e-06, -4.4322799430673854e-08, 2.7022709995587019e-10, -1.7938243483210197e-12},
    {1.4434019927341359, -0.0020583798893219671, 8.080518021813532e-06, -4.2230609231808103e-08, 2.530911776451224e-10, -1.6508276227492995e-12},
    {1.4393172211799923, -0.002026556615559616, 7.8330792967484797e-06, -4.0269988380951346e-08, 2.3730765500810474e-10, -1.5235220492589481e-12},
    {1.4352951218549654, -0.0019957000641978953, 7.5970355619681129e-06, -3.8430643630367932e-08, 2.2275011464974645e-10, -1.4077627952246985e-12},
    {1.4313338059432308, -0.0019657660723300845, 7.3716876238805185e-06, -3.6703240742970898e-08, 2.0930279731601331e-10, -1.3014774443339168e-12},
    {1.4274314702309079, -0.001936713165326176, 7.1563896823316027e-06, -3.5079301093550917e-08, 1.9686652308337216e-10, -1.2025935802739696e-12},
    {1.4235863919364335, -0.0019085023531470273, 6.950544476710026e-06, -3.355110530141777e-08, 1.8535010563406709e-10, -1.1155520951433573e-12},
    {1.4197969239295745, -0.0018810969450497317, 6.7535989343170399e-06, -3.2111628245345969e-08, 1.7467183255348573e-10, -1.0353199778971127e-12},
    {1.4160614903042481, -0.0018544623807688621, 6.5650402733356357e-06, -3.0754455056699235e-08, 1.6476005744910557e-10, -9.6367358537463588e-13},
};

static double fast_acos(int32_t raw)
{
    int32_t mag = raw < 0 ? -raw : raw;
    int piece = mag >> 11; /* 32 pieces of 2048 raw units; 65536 in the last */
    if (piece > 31)
        piece = 31;
    double v = (double)mag * (1.0 / Q16_ONE);
    double t = (double)(mag - (piece << 11) - 1024) * (1.0 / 1024.0);
    const double *c = acos_pieces[piece];
    double t2 = t * t;
    double h = (c[0] + c[1] * t) + t2 * ((c[2] + c[3] * t) + t2 * (c[4] + c[5] * t));
    double a = sqrt(1.0 - v) * h;
    if (raw < 0)
        a = 3.141592653589793 - a;
    return a * Q16_ONE;
}

EXPORT int32_t fx_sinx(int32_t radians, int32_t frac_bits)
{
    int32_t out;
    if (frac_bits == Q16_BITS && decide(fast_sincos(radians, 0), &out))
        return out;
    return slow_sin(radians, clamp_bits(frac_bits));
}

EXPORT int32_t fx_cosx(int32_t radians, int32_t frac_bits)
{
    int32_t out;
    if (frac_bits == Q16_BITS && decide(fast_sincos(radians, 1), &out))
        return out;
    return slow_cos(radians, clamp_bits(frac_bits));
}

EXPORT int32_t fx_acosx(int32_t value, int32_t frac_bits)
{
    int32_t out;
    if (frac_bits == Q16_BITS) {
        if (value >= 65536)
            return 0;
        if (value <= -65536)
            return slow_acos(-65536, Q16_BITS);
        if (decide(fast_acos(value), &out))
            return out;
    }
    return slow_acos(value, clamp_bits(frac_bits));
}

/* sqrt(raw / 2^bits) * 2^bits = sqrt(raw * 2^bits): the integer square root
 * of n = raw << bits, rounded to nearest. */
EXPORT int32_t fx_sqrtx(int32_t value, int32_t frac_bits)
{
    if (value <= 0)
        return 0;
    int bits = clamp_bits(frac_bits);
    uint64_t n = (uint64_t)(uint32_t)value << bits;
    if (n < (UINT64_C(1) << 53)) {
        /* n and its root are exact in a double and the root is correctly
         * rounded; an integer's root is never within 2^-27 of a half-way
         * point (n - (r + 1/2)^2 is at least 1/4 away from 0), and the
         * root's own error is below 2^-29 for n < 2^53, so adding a half
         * and truncating rounds it correctly. */
        return (int32_t)(sqrt((double)n) + 0.5);
    }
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
