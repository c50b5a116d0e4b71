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

}  // namespace
