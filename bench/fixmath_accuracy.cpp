// Accuracy of the fixed-point functions over their whole input range.
//
// For every input (or every step-th one), with 16 fraction bits: the error in
// raw units against the exact value (long double, rounded to the nearest raw
// unit), the share of correctly rounded results, and how many results differ
// from the double-precision math function at the exact argument rounded to
// the nearest raw unit (what the library's fixed-point results were always
// computed with; 0 means the stand-in changes no result of the library).
//
// usage: fixmath_accuracy [step]   (default 1: all 2^32 inputs of sin and cos)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "fixmath.h"

namespace {

struct Tally {
    int64_t max_error = 0;
    uint64_t samples = 0;
    uint64_t exact = 0;
    uint64_t differ_from_double = 0;
    int64_t worst_input = 0;

    void add(const Tally &o)
    {
        if (o.max_error > max_error) {
            max_error = o.max_error;
            worst_input = o.worst_input;
        }
        samples += o.samples;
        exact += o.exact;
        differ_from_double += o.differ_from_double;
    }
};

int64_t nearest_raw(long double v) { return std::llround(v * 65536.0L); }
int64_t nearest_raw_double(double v) { return std::llround(std::ldexp(v, 16)); }

using Fixed = int32_t (*)(int32_t, int32_t);
using Exact = long double (*)(long double);
using Double = double (*)(double);

Tally sweep(Fixed fixed, Exact exact, Double dbl, int64_t from, int64_t to, int64_t step, bool unit_domain)
{
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<Tally> parts(threads);
    std::vector<std::thread> pool;
    const int64_t count = (to - from) / step + 1;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            Tally &r = parts[t];
            for (int64_t i = t; i < count; i += threads) {
                const int64_t x = from + i * step;
                long double arg = static_cast<long double>(x) / 65536.0L;
                double darg = static_cast<double>(x) / 65536.0;
                if (unit_domain) {
                    arg = std::fmax(-1.0L, std::fmin(1.0L, arg));
                    darg = std::fmax(-1.0, std::fmin(1.0, darg));
                }
                const int64_t got = fixed(static_cast<int32_t>(x), 16);
                const int64_t err = std::llabs(got - nearest_raw(exact(arg)));
                if (err > r.max_error) {
                    r.max_error = err;
                    r.worst_input = x;
                }
                r.samples++;
                r.exact += err == 0;
                r.differ_from_double += got != nearest_raw_double(dbl(darg));
            }
        });
    }
    for (auto &th : pool)
        th.join();
    Tally all;
    for (const Tally &p : parts)
        all.add(p);
    return all;
}

void report(const char *name, const Tally &t)
{
    std::printf("%-6s %12llu inputs  max error %lld raw (at %lld)  correctly rounded %.9f %%  "
                "differ from the rounded double function: %llu\n",
                name, static_cast<unsigned long long>(t.samples), static_cast<long long>(t.max_error),
                static_cast<long long>(t.worst_input),
                100.0 * static_cast<double>(t.exact) / static_cast<double>(t.samples),
                static_cast<unsigned long long>(t.differ_from_double));
    std::fflush(stdout);
}

long double exact_sqrt(long double v) { return v < 0 ? 0.0L : std::sqrt(v); }
double double_sqrt(double v) { return v < 0 ? 0.0 : std::sqrt(v); }

}  // namespace

int main(int argc, char **argv)
{
    const int64_t step = argc > 1 ? std::atoll(argv[1]) : 1;
    if (step < 1) {
        std::fprintf(stderr, "usage: %s [step >= 1]\n", argv[0]);
        return 2;
    }
    report("sin", sweep(fx_sinx, [](long double v) { return std::sin(v); }, [](double v) { return std::sin(v); },
                        INT32_MIN, INT32_MAX, step, false));
    report("cos", sweep(fx_cosx, [](long double v) { return std::cos(v); }, [](double v) { return std::cos(v); },
                        INT32_MIN, INT32_MAX, step, false));
    // Every input beyond +-1.0 is limited to it; all of [-1, 1] and a
    // sample of the rest.
    report("acos", sweep(fx_acosx, [](long double v) { return std::acos(v); }, [](double v) { return std::acos(v); },
                         -65536 * 2, 65536 * 2, 1, true));
    report("acos*", sweep(fx_acosx, [](long double v) { return std::acos(v); },
                          [](double v) { return std::acos(v); }, INT32_MIN, INT32_MAX, 65537 * step, true));
    report("sqrt", sweep(fx_sqrtx, exact_sqrt, double_sqrt, INT32_MIN, INT32_MAX, step, false));
    return 0;
}
