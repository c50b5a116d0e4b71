// The vector sine and cosine against the C library's double functions at
// every float the vector path takes (|x| <= sincos_range, not NaN): the
// largest distance in ulps must stay below the guard's bound. Run on all
// cores; the C library's variant is whichever the environment selects (the
// test is registered once as selected and once pinned to the baseline).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "projection/vector_batch.h"

namespace vantro {
namespace {

using projection::vector::sincos4;
using projection::vector::sincos_range;

// Distance in ulps between two doubles of the same sign; zeros must match to
// the sign (the only zero is the sine of a zero).
uint64_t ulps_apart(double a, double b)
{
    const uint64_t ua = std::bit_cast<uint64_t>(a);
    const uint64_t ub = std::bit_cast<uint64_t>(b);
    if (a == 0.0 || b == 0.0 || std::signbit(a) != std::signbit(b))
        return ua == ub ? 0 : UINT64_MAX;
    return ua > ub ? ua - ub : ub - ua;
}

struct Worst {
    uint64_t sin_ulps = 0, cos_ulps = 0;
    float sin_at = 0.0f, cos_at = 0.0f;
};

// Every float with bits in [first, last) and within range.
Worst measure(uint64_t first, uint64_t last)
{
    Worst w;
    double x[4], s[4], c[4];
    int n = 0;
    auto flush = [&] {
        for (int j = n; j < 4; ++j)
            x[j] = 0.0;
        sincos4(x, s, c);
        for (int j = 0; j < n; ++j) {
            const uint64_t ds = ulps_apart(s[j], std::sin(x[j]));
            const uint64_t dc = ulps_apart(c[j], std::cos(x[j]));
            if (ds > w.sin_ulps) {
                w.sin_ulps = ds;
                w.sin_at = static_cast<float>(x[j]);
            }
            if (dc > w.cos_ulps) {
                w.cos_ulps = dc;
                w.cos_at = static_cast<float>(x[j]);
            }
        }
        n = 0;
    };
    for (uint64_t u = first; u < last; ++u) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(u));
        if (!(std::fabs(f) <= static_cast<float>(sincos_range)))
            continue;
        x[n++] = static_cast<double>(f);
        if (n == 4)
            flush();
    }
    if (n > 0)
        flush();
    return w;
}

double cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

TEST(VectorSincos, EveryFloatLiesWithinTheGuard)
{
    if (!projection::vector::cpu_has_vector())
        GTEST_SKIP() << "this CPU has no AVX2 and FMA: the vector functions never run";
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr uint64_t all = uint64_t{1} << 32;
    constexpr uint64_t chunk = uint64_t{1} << 22;
    std::atomic<uint64_t> next{0};
    std::vector<Worst> worst(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (uint64_t first; (first = next.fetch_add(chunk)) < all;) {
                const Worst w = measure(first, first + chunk);
                if (w.sin_ulps > worst[t].sin_ulps)
                    worst[t].sin_ulps = w.sin_ulps, worst[t].sin_at = w.sin_at;
                if (w.cos_ulps > worst[t].cos_ulps)
                    worst[t].cos_ulps = w.cos_ulps, worst[t].cos_at = w.cos_at;
            }
        });
    for (std::thread &t : pool)
        t.join();
    Worst w;
    for (const Worst &t : worst) {
        if (t.sin_ulps > w.sin_ulps)
            w.sin_ulps = t.sin_ulps, w.sin_at = t.sin_at;
        if (t.cos_ulps > w.cos_ulps)
            w.cos_ulps = t.cos_ulps, w.cos_at = t.cos_at;
    }
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("math variant %s: sin %llu ulps (at %a), cos %llu ulps (at %a); %.1f CPU-seconds on %u threads\n",
                tunables != nullptr ? tunables : "as selected", static_cast<unsigned long long>(w.sin_ulps),
                static_cast<double>(w.sin_at), static_cast<unsigned long long>(w.cos_ulps),
                static_cast<double>(w.cos_at), cpu_seconds(), threads);
    EXPECT_LT(static_cast<double>(w.sin_ulps), projection::vector::sincos_guard_ulps) << "at " << w.sin_at;
    EXPECT_LT(static_cast<double>(w.cos_ulps), projection::vector::sincos_guard_ulps) << "at " << w.cos_at;
}

}  // namespace
}  // namespace vantro
