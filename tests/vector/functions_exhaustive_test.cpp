// The vector functions against the C library's double functions at every
// float each takes (sine and cosine |x| <= sincos_range, arc tangent every
// float, arc sine |x| <= 1, tangent from small_angle_rad to tan_limit; never
// NaN): the largest distance in ulps must stay below the function's guard
// bound. Those are every argument the batches give them: each is a widened
// float, and the batches send any other lane to the C library. The forward
// batches' arc sine of the off-axis angle takes r = sqrt(max(0, 1 -
// (double)ff)), not a widened float, but one double for each float ff: it is
// measured at r(ff) for every float ff in [0, 1] (a larger ff gives r = 0,
// as ff = 1 does). Run on all cores; the C library's variant is
// whichever the environment selects (the test is registered once as selected
// and once pinned to the baseline).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "projection/vector_batch.h"

namespace vantro {
namespace {

namespace vector = projection::vector;

struct Function {
    const char *name;
    void (*vec)(const double *x, double *y);  // four at a time
    double (*libm)(double);
    double lowest, highest;  // the floats f, lowest <= f <= highest, whose arguments it takes
    double guard_ulps;
    double (*argument)(float f) = widen;  // the argument a float gives
    static double widen(float f) { return static_cast<double>(f); }
};

// The forward batches' off-axis radius of a squared float.
double off_axis_radius(float ff) { return std::sqrt(std::max(0.0, 1.0 - static_cast<double>(ff))); }

constexpr double inf = std::numeric_limits<double>::infinity();

const Function functions[] = {
    {"sin",
     [](const double *x, double *y) {
         double c[4];
         vector::sincos4(x, y, c);
     },
     [](double x) { return std::sin(x); }, -vector::sincos_range, vector::sincos_range, vector::sincos_guard_ulps},
    {"cos",
     [](const double *x, double *y) {
         double s[4];
         vector::sincos4(x, s, y);
     },
     [](double x) { return std::cos(x); }, -vector::sincos_range, vector::sincos_range, vector::sincos_guard_ulps},
    {"atan", vector::atan4, [](double x) { return std::atan(x); }, -inf, inf, vector::atan_guard_ulps},
    {"asin", vector::asin4, [](double x) { return std::asin(x); }, -1.0, 1.0, vector::asin_guard_ulps},
    {"tan", vector::tan4, [](double x) { return std::tan(x); }, static_cast<double>(projection::small_angle_rad),
     vector::tan_limit, vector::tan_guard_ulps},
    {"asin of the off-axis radius", vector::asin4, [](double x) { return std::asin(x); }, 0.0, 1.0,
     vector::off_axis_guard_ulps, off_axis_radius},
};
constexpr size_t function_count = sizeof functions / sizeof functions[0];

// Distance in ulps between two doubles of the same sign; zeros must match to
// the sign (a zero comes only from a zero argument).
uint64_t ulps_apart(double a, double b)
{
    const uint64_t ua = std::bit_cast<uint64_t>(a);
    const uint64_t ub = std::bit_cast<uint64_t>(b);
    if (a == 0.0 || b == 0.0 || std::signbit(a) != std::signbit(b))
        return ua == ub ? 0 : UINT64_MAX;
    return ua > ub ? ua - ub : ub - ua;
}

struct Worst {
    uint64_t ulps = 0;
    float at = 0.0f;
    double seconds = 0.0;  // CPU time of the measurement
    void take(const Worst &w)
    {
        const double total = seconds + w.seconds;
        if (w.ulps > ulps)
            *this = w;
        seconds = total;
    }
};

double thread_seconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Every float with bits in [first, last) that f takes.
Worst measure(const Function &f, uint64_t first, uint64_t last)
{
    const double start = thread_seconds();
    Worst w;
    double x[4], y[4];
    float at[4];
    int n = 0;
    auto flush = [&] {
        for (int j = n; j < 4; ++j)
            x[j] = 0.0;
        f.vec(x, y);
        for (int j = 0; j < n; ++j) {
            const uint64_t d = ulps_apart(y[j], f.libm(x[j]));
            if (d > w.ulps)
                w = {d, at[j]};
        }
        n = 0;
    };
    for (uint64_t u = first; u < last; ++u) {
        const float v = std::bit_cast<float>(static_cast<uint32_t>(u));
        if (!(static_cast<double>(v) >= f.lowest && static_cast<double>(v) <= f.highest))
            continue;
        at[n] = v;
        x[n++] = f.argument(v);
        if (n == 4)
            flush();
    }
    if (n > 0)
        flush();
    w.seconds = thread_seconds() - start;
    return w;
}

double cpu_seconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

TEST(VectorFunctions, EveryFloatLiesWithinTheGuard)
{
    if (!vector::cpu_has_vector())
        GTEST_SKIP() << "this CPU has no AVX2 and FMA: the vector functions never run";
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    constexpr uint64_t all = uint64_t{1} << 32;
    constexpr uint64_t chunk = uint64_t{1} << 22;
    std::atomic<uint64_t> next{0};
    std::vector<std::vector<Worst>> worst(threads, std::vector<Worst>(function_count));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            for (uint64_t first; (first = next.fetch_add(chunk)) < all;)
                for (size_t k = 0; k < function_count; ++k)
                    worst[t][k].take(measure(functions[k], first, first + chunk));
        });
    for (std::thread &t : pool)
        t.join();
    const char *tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("math variant %s, %.1f CPU-seconds on %u threads:\n", tunables != nullptr ? tunables : "as selected",
                cpu_seconds(), threads);
    for (size_t k = 0; k < function_count; ++k) {
        Worst w;
        for (unsigned t = 0; t < threads; ++t)
            w.take(worst[t][k]);
        std::printf("  %s %llu ulps (at %a), guard %g, %.1f CPU-seconds\n", functions[k].name,
                    static_cast<unsigned long long>(w.ulps), static_cast<double>(w.at), functions[k].guard_ulps,
                    w.seconds);
        EXPECT_LT(static_cast<double>(w.ulps), functions[k].guard_ulps) << functions[k].name << " at " << w.at;
        EXPECT_LE(functions[k].guard_ulps, vector::guard_ulps) << functions[k].name;
    }
}

}  // namespace
}  // namespace vantro
