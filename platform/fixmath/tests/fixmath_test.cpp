#include "fixmath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// Reference: the exact function in the widest precision this target has,
// rounded to the nearest raw unit.
int64_t reference_raw(long double value) { return std::llround(value * 65536.0L); }

struct SweepResult {
    int64_t max_error = 0;
    uint64_t samples = 0;
    uint64_t exact = 0;
};

SweepResult sweep(int64_t from, int64_t to, int64_t step, const std::function<int32_t(int32_t)> &fixed,
                  const std::function<long double(long double)> &exact)
{
    SweepResult r;
    for (int64_t x = from; x <= to; x += step) {
        int64_t want = reference_raw(exact(static_cast<long double>(x) / 65536.0L));
        int64_t got = fixed(static_cast<int32_t>(x));
        int64_t err = std::llabs(got - want);
        r.max_error = std::max(r.max_error, err);
        r.samples++;
        r.exact += err == 0;
    }
    return r;
}

TEST(FixMath, ListedValues)
{
    EXPECT_EQ(fx_sinx(0, 16), 0);
    EXPECT_EQ(fx_cosx(0, 16), 65536);
    EXPECT_EQ(fx_sqrtx(65536, 16), 65536);
    EXPECT_EQ(fx_sqrtx(0, 16), 0);
    EXPECT_EQ(fx_acosx(65536, 16), 0);
    EXPECT_EQ(fx_acosx(-65536, 16), 205887);  // pi * 65536 = 205887.4
    EXPECT_EQ(fx_xtof_tab[16], 1.0f / 65536.0f);
    EXPECT_EQ(fx_xtof_tab[0], 1.0f);
}

TEST(FixMath, OutOfDomainArgumentsAreLimited)
{
    EXPECT_EQ(fx_sqrtx(-1, 16), 0);
    EXPECT_EQ(fx_sqrtx(INT32_MIN, 16), 0);
    EXPECT_EQ(fx_acosx(65537, 16), 0);
    EXPECT_EQ(fx_acosx(INT32_MAX, 16), 0);
    EXPECT_EQ(fx_acosx(-65537, 16), 205887);
    EXPECT_EQ(fx_acosx(INT32_MIN, 16), 205887);
    // Odd fraction-bit counts never shift out of range.
    EXPECT_EQ(fx_sinx(12345, -5), fx_sinx(12345, 0));
    EXPECT_EQ(fx_cosx(12345, 99), fx_cosx(12345, 30));
}

TEST(FixMath, SquareRootIsExactForPerfectSquaresAndRoundsToNearest)
{
    for (int64_t r = 0; r <= 46340; r += 7) {
        // sqrt((r * r) / 65536) in q16 is r * 256 exactly when r*r fits.
        int64_t raw = r * r;
        ASSERT_EQ(fx_sqrtx(static_cast<int32_t>(raw), 16), r * 256) << raw;
    }
    SweepResult s = sweep(1, INT32_MAX, 4093, [](int32_t x) { return fx_sqrtx(x, 16); },
                          [](long double v) { return std::sqrt(v); });
    EXPECT_EQ(s.max_error, 0);
    EXPECT_EQ(fx_sqrtx(INT32_MAX, 16), 11863283);  // sqrt(32767.99998) * 65536
}

// n = raw << bits is even, and so is r (r + 1): the closest n comes to the
// half-way point (r + 1/2)^2 = r (r + 1) + 1/4 is r (r + 1), a quarter below
// it, whose root rounds down; one raw unit more rounds up. Beyond 22
// fraction bits the root is taken in integers, below in a double; the
// exhaustive check covers 16 fraction bits only.
TEST(FixMath, SquareRootRoundsTheNearTiesOfManyFractionBitsDown)
{
    struct Case {
        int32_t raw, bits, root;
    } cases[] = {
        {8388607, 23, 8388607},        // n = (2^23 - 1) 2^23
        {8388608, 23, 8388608},
        {8388609, 23, 8388608},        // n = 2^23 (2^23 + 1)
        {8388610, 23, 8388609},
        {33554430, 23, 16777215},      // n = (2^24 - 1) 2^24
        {33554431, 23, 16777216},
        {16777215, 24, 16777215},
        {16777216, 24, 16777216},
        {1073741823, 30, 1073741823},
        {1073741824, 30, 1073741824},
        {4194303, 22, 4194303},
        {4194304, 22, 4194304},
        {131071, 17, 131071},
        {131072, 17, 131072},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fx_sqrtx(c.raw, c.bits), c.root) << c.raw << " with " << c.bits << " fraction bits";
}

TEST(FixMath, TrigonometryWithinOneRawUnitOverTheWholeRange)
{
    using Fn = std::function<int32_t(int32_t)>;
    using Ref = std::function<long double(long double)>;
    struct Case {
        const char *name;
        Fn fixed;
        Ref exact;
        int64_t from, to, step;
    } cases[] = {
        {"sin", [](int32_t x) { return fx_sinx(x, 16); }, [](long double v) { return std::sin(v); },
         INT32_MIN, INT32_MAX, 9973},
        {"cos", [](int32_t x) { return fx_cosx(x, 16); }, [](long double v) { return std::cos(v); },
         INT32_MIN, INT32_MAX, 9973},
        {"sin near 0", [](int32_t x) { return fx_sinx(x, 16); }, [](long double v) { return std::sin(v); },
         -420000, 420000, 1},
        {"cos near 0", [](int32_t x) { return fx_cosx(x, 16); }, [](long double v) { return std::cos(v); },
         -420000, 420000, 1},
        {"acos", [](int32_t x) { return fx_acosx(x, 16); }, [](long double v) { return std::acos(v); },
         -65536, 65536, 1},
    };
    for (const Case &c : cases) {
        SweepResult s = sweep(c.from, c.to, c.step, c.fixed, c.exact);
        EXPECT_LE(s.max_error, 1) << c.name;
        EXPECT_GE(static_cast<double>(s.exact) / static_cast<double>(s.samples), 0.9999) << c.name;
    }
}

// The library's fixed-point results were computed with the double-precision
// function at the exact argument, rounded to the nearest raw unit; the fast
// paths must give exactly that, also where the value lies within a millionth
// of a raw unit of a half-way point and the slow way decides.
int64_t rounded_double(double v) { return std::llround(std::ldexp(v, 16)); }

TEST(FixMath, SameResultsAsTheRoundedDoubleFunction)
{
    struct Near {
        const char *name;
        int32_t (*fixed)(int32_t, int32_t);
        double (*dbl)(double);
        int32_t input;
    } near_half[] = {
        {"cos", fx_cosx, [](double v) { return std::cos(v); }, 256},      // 65535.5000006
        {"cos", fx_cosx, [](double v) { return std::cos(v); }, 570422},   // -49234.5000007
        {"sin", fx_sinx, [](double v) { return std::sin(v); }, 893340},   // 57327.4999995
        {"sin", fx_sinx, [](double v) { return std::sin(v); }, 1159298},  // -60085.5000005
        {"acos", fx_acosx, [](double v) { return std::acos(v); }, -7695}, // 110656.4999991
    };
    for (const Near &n : near_half)
        EXPECT_EQ(n.fixed(n.input, 16), rounded_double(n.dbl(n.input / 65536.0))) << n.name << " " << n.input;

    uint64_t differ = 0;
    for (int64_t x = INT32_MIN; x <= INT32_MAX; x += 4099) {
        const double v = static_cast<double>(x) / 65536.0;
        differ += fx_sinx(static_cast<int32_t>(x), 16) != rounded_double(std::sin(v));
        differ += fx_cosx(static_cast<int32_t>(x), 16) != rounded_double(std::cos(v));
    }
    for (int32_t x = -65536; x <= 65536; ++x)
        differ += fx_acosx(x, 16) != rounded_double(std::acos(x / 65536.0));
    EXPECT_EQ(differ, 0u);
}

// Inputs whose exact value lies within 1.4e-7 raw units of a half-way point
// and whose table-and-series value falls on the other side of it: only the
// slow way rounds them correctly, so a fast path that decides closer to a
// half-way point than its own error gets them wrong. They are all at large
// arguments, where the sampled sweeps above find none. Expected: the exact
// value (in the comment, from an evaluation to 60 significant digits) rounded
// to the nearest raw unit; each lies more than 1e-9 raw units from the
// half-way point, far beyond the error of any double library function, so
// the slow way gives it on every target. The ends of the argument range
// close the table.
TEST(FixMath, NearHalfWayAtLargeArguments)
{
    struct Case {
        const char *name;
        int32_t (*fixed)(int32_t, int32_t);
        int32_t input;
        int32_t expected;
    } cases[] = {
        {"sin", fx_sinx, 203811648, -16707},   // -16707.4999999899
        {"sin", fx_sinx, -203811648, 16707},   // 16707.4999999899
        {"sin", fx_sinx, 381897862, 22808},    // 22807.5000000115
        {"sin", fx_sinx, 287463079, 40960},    // 40960.4999999958
        {"sin", fx_sinx, 2007663676, -49088},  // -49087.5000000215
        {"sin", fx_sinx, 88275146, 45689},     // 45688.5000000219
        {"sin", fx_sinx, -55176941, 886},      // 886.4999999173
        {"cos", fx_cosx, 302356094, -10380},   // -10379.5000000303
        {"cos", fx_cosx, -302356094, -10380},  // -10379.5000000303
        {"cos", fx_cosx, 1954999945, -4013},   // -4012.5000000571
        {"cos", fx_cosx, 2140753822, 37079},   // 37079.4999999420
        {"cos", fx_cosx, 1313298801, -42251},  // -42251.4999999903
        {"cos", fx_cosx, 135154801, 10246},    // 10245.5000000402
        {"cos", fx_cosx, 28122119, -18243},    // -18242.5000001365
        {"sin", fx_sinx, INT32_MIN, -60808},   // -60807.9926666150
        {"sin", fx_sinx, INT32_MAX, 60808},    // 60807.6197217067
        {"cos", fx_cosx, INT32_MIN, 24441},    // 24440.8535828211
        {"cos", fx_cosx, INT32_MAX, 24442},    // 24441.7814363092
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.fixed(c.input, 16), c.expected) << c.name << " " << c.input;
}

}  // namespace
