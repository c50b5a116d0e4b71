// Every one of the 2^32 inputs of each function, with 16 fraction bits, on
// all cores. Sine, cosine and arc cosine must give the double library
// function at the exact argument rounded to the nearest raw unit, bit for
// bit: the fast paths decide only where they cannot differ from it, and a
// sample never proves that. The square root must be the exactly rounded
// integer root.
#include "fixmath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

struct Mismatch {
    int32_t input;
    int64_t got, want;
};

struct Outcome {
    uint64_t mismatches = 0;
    std::vector<Mismatch> first;  // a few, in no particular order
};

constexpr size_t kShown = 8;

// Runs check(x, &got, &want) for every int32 x, spread over all cores in
// blocks of 2^16 inputs taken in turn, so that threads slowed by the rest of
// the machine take fewer blocks. check returns whether got equals want.
template <class Check> Outcome every_input(Check check)
{
    constexpr int64_t kBlock = int64_t{1} << 16;
    constexpr int64_t kBlocks = (int64_t{1} << 32) / kBlock;
    std::atomic<int64_t> next{0};
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Outcome> parts(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            Outcome &out = parts[t];
            for (int64_t b; (b = next.fetch_add(1, std::memory_order_relaxed)) < kBlocks;) {
                const int64_t from = INT32_MIN + b * kBlock;
                for (int64_t x = from; x < from + kBlock; ++x) {
                    int64_t got = 0, want = 0;
                    if (check(static_cast<int32_t>(x), &got, &want))
                        continue;
                    if (out.first.size() < kShown)
                        out.first.push_back({static_cast<int32_t>(x), got, want});
                    out.mismatches++;
                }
            }
        });
    }
    for (std::thread &th : pool)
        th.join();
    Outcome all;
    for (const Outcome &p : parts) {
        all.mismatches += p.mismatches;
        for (const Mismatch &m : p.first)
            if (all.first.size() < kShown)
                all.first.push_back(m);
    }
    return all;
}

void expect_none(const char *name, const Outcome &o)
{
    EXPECT_EQ(o.mismatches, 0u) << name;
    for (const Mismatch &m : o.first)
        ADD_FAILURE() << name << "(" << m.input << ") = " << m.got << ", want " << m.want;
}

// The nearest raw value to a double, halves away from zero.
int64_t rounded(double v) { return std::llround(std::ldexp(v, 16)); }

TEST(FixMathEveryInput, SineIsTheRoundedDoubleFunction)
{
    expect_none("fx_sinx", every_input([](int32_t x, int64_t *got, int64_t *want) {
                    *got = fx_sinx(x, 16);
                    *want = rounded(std::sin(std::ldexp(static_cast<double>(x), -16)));
                    return *got == *want;
                }));
}

TEST(FixMathEveryInput, CosineIsTheRoundedDoubleFunction)
{
    expect_none("fx_cosx", every_input([](int32_t x, int64_t *got, int64_t *want) {
                    *got = fx_cosx(x, 16);
                    *want = rounded(std::cos(std::ldexp(static_cast<double>(x), -16)));
                    return *got == *want;
                }));
}

// Beyond +-1.0 the argument counts as +-1.0.
TEST(FixMathEveryInput, ArcCosineIsTheRoundedDoubleFunction)
{
    expect_none("fx_acosx", every_input([](int32_t x, int64_t *got, int64_t *want) {
                    const int32_t limited = std::clamp(x, -65536, 65536);
                    *got = fx_acosx(x, 16);
                    *want = rounded(std::acos(std::ldexp(static_cast<double>(limited), -16)));
                    return *got == *want;
                }));
}

// The root r of n = value * 2^16 is correctly rounded when
// (r - 1/2)^2 <= n < (r + 1/2)^2, that is (2r - 1)^2 <= 4n < (2r + 1)^2; no
// integer n lies on either bound. Values of 0 and below give 0.
TEST(FixMathEveryInput, SquareRootIsTheRoundedIntegerRoot)
{
    expect_none("fx_sqrtx", every_input([](int32_t x, int64_t *got, int64_t *want) {
                    *got = fx_sqrtx(x, 16);
                    if (x <= 0) {
                        *want = 0;
                        return *got == 0;
                    }
                    const int64_t four_n = static_cast<int64_t>(x) << 18;
                    const int64_t r = *got;
                    *want = std::llround(std::sqrt(static_cast<double>(x) * 65536.0));  // shown on a mismatch
                    return r > 0 && (2 * r - 1) * (2 * r - 1) <= four_n && four_n < (2 * r + 1) * (2 * r + 1);
                }));
}

}  // namespace
