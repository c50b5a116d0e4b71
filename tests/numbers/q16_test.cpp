#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "numbers/q16.h"

namespace vantro {
namespace {

TEST(Q16, FromFloat)
{
    struct Case {
        float x;
        q16 raw;
    } cases[] = {
        {0.0f, 0},
        {-0.0f, 0},
        {1.5f / 65536.0f, 2},
        {-1.5f / 65536.0f, -2},
        {0.4f / 65536.0f, 0},
        {45.0f, 2949120},
        {10.5f, 688128},
        {-20.25f, -1327104},
        {1.0f / 131072.0f, 1},    // half a raw step rounds away from zero
        {-1.0f / 131072.0f, -1},
        {32767.0f, 32767 * 65536},
        {std::nanf(""), 0},
        {1e30f, INT32_MAX},       // outside the q16 range: saturates
        {-1e30f, INT32_MIN},
    };
    for (const Case &c : cases)
        EXPECT_EQ(q16_from_float(c.x), c.raw) << c.x;
}

// From 128 up a float holds whole raw units only, so t = x * 65536 is a whole
// number between 2^23 and 2^24, where floats step by one: t + 0.5 is a tie
// that rounds to the even neighbour. An odd raw value thus comes out one
// above the nearest, an even one stays; below 128 the sum is exact and
// truncates back. Worked by hand from those steps.
TEST(Q16, FromFloatAbove128RoundsTheAddedHalfToFloatPrecision)
{
    struct Case {
        float x;
        q16 raw;
    } cases[] = {
        {200.0f + 1.0f / 65536.0f, 13107202},    // raw 13107201, odd: up to even
        {200.0f + 2.0f / 65536.0f, 13107202},    // even: stays
        {200.0f + 3.0f / 65536.0f, 13107204},
        {-(200.0f + 1.0f / 65536.0f), -13107202},
        {128.0f + 1.0f / 65536.0f, 8388610},     // 2^23 + 1, the first odd one
        {128.0f - 1.0f / 65536.0f, 8388607},     // below 128 halves are exact
        {100.0f + 1.0f / 65536.0f, 6553601},
    };
    for (const Case &c : cases)
        EXPECT_EQ(q16_from_float(c.x), c.raw) << c.x;
}

// The first of the 2^32 bit patterns (every step-th of them) on which `agree`
// is false, or UINT64_MAX: all of them natively on x86-64, where that takes
// seconds; a sweep under emulation (on 32-bit ARM the VFP instruction itself
// runs) and under the sanitizers. Four quarters at once; each notes its first
// disagreement.
template <class Agree>
uint64_t first_disagreement(Agree agree)
{
#if defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const uint64_t step = 1;
#else
    const uint64_t step = 251;
#endif
    std::vector<uint64_t> first(4, UINT64_MAX);
    std::vector<std::thread> quarters;
    for (uint64_t k = 0; k < 4; ++k)
        quarters.emplace_back([k, step, &first, &agree] {
            for (uint64_t u = k << 30; u < (k + 1) << 30; u += step) {
                if (!agree(static_cast<uint32_t>(u))) {
                    first[k] = u;
                    return;
                }
            }
        });
    for (std::thread &t : quarters)
        t.join();
    for (uint64_t u : first)
        if (u != UINT64_MAX)
            return u;
    return UINT64_MAX;
}

// The conversion through fixed point against the steps, on every float.
TEST(Q16, FromFloatThroughFixedPointIsTheSteps)
{
    const uint64_t u = first_disagreement([](uint32_t bits) {
        const float x = std::bit_cast<float>(bits);
        return q16_from_float_fixed(x) == q16_from_float_steps(x);
    });
    if (u != UINT64_MAX) {
        const float x = std::bit_cast<float>(static_cast<uint32_t>(u));
        ADD_FAILURE() << "bits 0x" << std::hex << u << std::dec << ": " << q16_from_float_fixed(x) << " vs "
                      << q16_from_float_steps(x);
    }
    for (float x : {0.5f - 0x1p-25f, 0x1p23f + 1.0f, 0x1p-149f, -0x1p-149f, 0x1p112f, -0x1p112f, 32768.0f,
                    -32768.0f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
        EXPECT_EQ(q16_from_float_fixed(x / 65536.0f), q16_from_float_steps(x / 65536.0f)) << x;
}

// The conversion from fixed point against the product with the platform's
// factor, on every raw value (the bits of the floats compared, so that a
// zero of the wrong sign fails too).
TEST(Q16, ToFloatFromFixedPointIsTheSteps)
{
    const uint64_t u = first_disagreement([](uint32_t bits) {
        const q16 q = static_cast<q16>(bits);
        return std::bit_cast<uint32_t>(q16_to_float_fixed(q)) == std::bit_cast<uint32_t>(q16_to_float_steps(q));
    });
    if (u != UINT64_MAX) {
        const q16 q = static_cast<q16>(static_cast<uint32_t>(u));
        ADD_FAILURE() << "raw " << q << ": " << q16_to_float_fixed(q) << " vs " << q16_to_float_steps(q);
    }
    for (q16 q : {0, 1, -1, 0xFFFFFF, 0x1000001, 0x1000003, -0x1000003, INT32_MAX, INT32_MIN, INT32_MIN + 1})
        EXPECT_EQ(std::bit_cast<uint32_t>(q16_to_float_fixed(q)), std::bit_cast<uint32_t>(q16_to_float_steps(q))) << q;
}

TEST(Q16, ToFloatAndInt)
{
    EXPECT_EQ(q16_to_float(2949120), 45.0f);
    EXPECT_EQ(q16_to_float(98304), 1.5f);
    EXPECT_EQ(q16_to_float(-1), -1.0f / 65536.0f);
    EXPECT_EQ(q16_to_int(-1), -1);
    EXPECT_EQ(q16_to_int(65535), 0);
    EXPECT_EQ(q16_to_int(98304), 1);
    EXPECT_EQ(q16_to_int(-98304), -2);
    EXPECT_EQ(q16_from_int(1920), 1920 * 65536);
    EXPECT_EQ(q16_from_int(-1), -65536);
    EXPECT_EQ(q16_from_int(40000), static_cast<q16>(0x9C400000u));  // wraps on 32 bits
}

TEST(Q16, Multiply)
{
    struct Case {
        q16 a, b, product;
    } cases[] = {
        {32768, 1, 1},
        {-32768, 1, 0},
        {q16_two, 3 * 65536, 6 * 65536},
        {q16_from_int(-3), q16_half, -98304},
        {65536, 65536, 65536},
        {INT32_MIN, INT32_MIN, 0},  // 2^46 keeps only its low 32 bits
        {q16_deg90, 1144, 102960},
        {102960, 3754936, 5899173},
        {q16_deg180, 1144, 205920},
        {q16_deg360, 1144, 411840},
    };
    for (const Case &c : cases)
        EXPECT_EQ(q16_mul(c.a, c.b), c.product) << c.a << " * " << c.b;

    // The rounding as first written: shift by 15, add one, shift by one.
    auto two_shifts = [](q16 a, q16 b) {
        const int64_t p = static_cast<int64_t>(a) * static_cast<int64_t>(b);
        return q16_wrap(((p >> 15) + 1) >> 1);
    };
    std::mt19937 rng(7);
    for (int i = 0; i < 1000000; ++i) {
        const q16 a = static_cast<q16>(rng() >> (rng() % 32));
        const q16 b = static_cast<q16>(rng()) >> (rng() % 32);
        ASSERT_EQ(q16_mul(a, b), two_shifts(a, b)) << a << " * " << b;
        ASSERT_EQ(q16_mul(q16_neg(a), b), two_shifts(q16_neg(a), b)) << a << " * " << b;
    }
}

// The products with a small constant, of narrow values and with a whole
// number are q16_mul's:
// a sweep of every magnitude and the extremes, and whole numbers beyond 16
// bits, whose q16 wraps.
TEST(Q16, MultiplyByConstantAndByWholeNumberAreTheProduct)
{
    std::vector<q16> xs = {INT32_MIN, INT32_MIN + 1, -65537, -32768, -32767, -1, 0, 1, 32767, 32768, 65535,
                           INT32_MAX - 1, INT32_MAX};
    for (uint64_t u = 0; u < (1ull << 32); u += 4099)
        xs.push_back(static_cast<q16>(static_cast<uint32_t>(u)));
    for (q16 x : xs) {
        ASSERT_EQ(q16_mul_by<q16_dtor>(x), q16_mul(x, q16_dtor)) << x;
        ASSERT_EQ(q16_mul_by<q16_half_dtor>(x), q16_mul(x, q16_half_dtor)) << x;
        ASSERT_EQ(q16_mul_by<-0x7FFF>(x), q16_mul(x, -0x7FFF)) << x;
        ASSERT_EQ(q16_mul_by<0x7FFF>(x), q16_mul(x, 0x7FFF)) << x;
        const q16 narrow = x >> 9;  // every magnitude below 2^23
        for (q16 y : {0, 1, -1, 65536, -65536, 65537, (1 << 23) - 1, -(1 << 23) + 1, -(1 << 23)})
            ASSERT_EQ(q16_mul_narrow(narrow, y), q16_mul(narrow, y)) << narrow << " * " << y;
        ASSERT_EQ(q16_mul_narrow(narrow, narrow), q16_mul(narrow, narrow)) << narrow;
        const q16 angle = x >> 8;  // every magnitude below 2^24
        ASSERT_EQ(q16_rad_to_deg_narrow(angle), q16_rad_to_deg(angle)) << angle;
        for (int n : {0, 1, -1, 1080, 1920, 4096, 32767, 32768, -32769, 40000, 65536, INT32_MIN, INT32_MAX})
            ASSERT_EQ(q16_mul_int(x, n), q16_mul(x, q16_from_int(n))) << x << " * " << n;
    }
}

TEST(Q16, Divide)
{
    struct Case {
        q16 a, b, quotient;
    } cases[] = {
        {3, q16_two, 2},
        {-3, q16_two, -2},
        {q16_one, 3 * 65536, 21845},
        {q16_two, 3 * 65536, 43691},
        {-q16_two, 3 * 65536, -43691},
        {q16_two, -3 * 65536, -43691},
        {q16_one, q16_two, q16_half},
        {1, 0, 0},          // no quotient, no trap
        {INT32_MIN, 0, 0},
        {INT32_MIN, -1, 0},  // 2^47 keeps its low 32 bits
    };
    for (const Case &c : cases)
        EXPECT_EQ(q16_div(c.a, c.b), c.quotient) << c.a << " / " << c.b;
}

TEST(Q16, DivideThroughDoubleMatchesTheIntegerDivision)
{
    // Values where truncation, the added half divisor and the wrap decide:
    // extremes, powers of two and their neighbours, small odd divisors.
    std::vector<q16> edges = {0, 1, -1, 2, -2, 3, -3, 7, -7, INT32_MAX, INT32_MIN, INT32_MIN + 1, INT32_MAX - 1,
                              q16_half, q16_one, -q16_one, q16_two, q16_deg360, 65535, 65537, -65537, 3 * 65536};
    for (int k = 1; k < 31; ++k) {
        const q16 p = static_cast<q16>(1u << k);
        for (q16 v : {p - 1, p, p + 1})
            for (q16 s : {v, q16_neg(v)})
                edges.push_back(s);
    }
    for (q16 a : edges)
        for (q16 b : edges)
            ASSERT_EQ(q16_div_double(a, b), q16_div_integer(a, b)) << a << " / " << b;

    // Random pairs over every magnitude of dividend and divisor, including
    // quotients that wrap and exact quotients of a * 2^16 + b / 2.
    std::mt19937 rng(20261223);
    auto any_magnitude = [&rng] {
        const int bits = static_cast<int>(rng() % 32);
        const uint32_t v = bits == 0 ? 0 : rng() >> (32 - bits);
        return static_cast<q16>(rng() & 1 ? v : 0u - v);
    };
    for (int i = 0; i < 2000000; ++i) {
        const q16 a = any_magnitude();
        const q16 b = any_magnitude();
        ASSERT_EQ(q16_div_double(a, b), q16_div_integer(a, b)) << a << " / " << b;
        // a dividend that b divides exactly after the half is added
        const q16 m = static_cast<q16>(static_cast<int16_t>(rng()));
        const q16 c = q16_wrap((static_cast<int64_t>(m) * b) >> 16);
        ASSERT_EQ(q16_div_double(c, b), q16_div_integer(c, b)) << c << " / " << b;
    }
}

TEST(Q16, HalvingRoundsAwayFromZeroAndDoublingIsExact)
{
    EXPECT_EQ(q16_halve(3), 2);
    EXPECT_EQ(q16_halve(-3), -2);
    EXPECT_EQ(q16_halve(4), 2);
    EXPECT_EQ(q16_halve(q16_deg90), 45 * 65536);
    EXPECT_EQ(q16_double(-3), -6);
    EXPECT_EQ(q16_double(q16_deg90), q16_deg180);
    // The shift-free form is the division by 2 (all 2^32 inputs agreed when
    // it was written; a sweep and the extremes here).
    for (q16 x : {INT32_MIN, INT32_MIN + 1, -2, -1, 0, 1, 2, INT32_MAX - 1, INT32_MAX})
        EXPECT_EQ(q16_halve(x), q16_div_integer(x, q16_two)) << x;
    for (uint64_t u = 0; u < (1ull << 32); u += 65521) {
        const q16 x = static_cast<q16>(static_cast<uint32_t>(u));
        ASSERT_EQ(q16_halve(x), q16_div_integer(x, q16_two)) << x;
    }
}

TEST(Q16, DegreesAndRadians)
{
    EXPECT_EQ(q16_deg_to_rad(q16_deg90), 102960);
    EXPECT_EQ(q16_rad_to_deg(q16_deg_to_rad(q16_deg90)), 5899173);
    EXPECT_EQ(q16_deg_to_half_rad(q16_deg180), q16_mul(q16_deg180, 572));
}

TEST(Q16, ExportedConstantsHaveTheirBitPatterns)
{
    uint32_t bits;
    EXPECT_EQ(dtor_x, 0x00000478);
    EXPECT_EQ(rtod_x, 0x00394BB8);
    std::memcpy(&bits, &dtor_f, 4);
    EXPECT_EQ(bits, 0x3C8EFA35u);
    std::memcpy(&bits, &rtod_f, 4);
    EXPECT_EQ(bits, 0x42652EE1u);
    float half_dtor = 0.008726646f, twice_rtod = 114.59156f;
    std::memcpy(&bits, &half_dtor, 4);
    EXPECT_EQ(bits, 0x3C0EFA35u);
    std::memcpy(&bits, &twice_rtod, 4);
    EXPECT_EQ(bits, 0x42E52EE1u);
    EXPECT_EQ(static_cast<double>(rtod_f), 57.295780181884766);
}

}  // namespace
}  // namespace vantro
