// The fixed-point math stand-in against the C library's double sin, on the
// same angles (raw q16 radians within two turns, and as doubles).

#include <cmath>
#include <vector>

#include "bench_support.h"
#include "fixmath.h"

namespace bench {
namespace {

// Wraps a running index with & in place of a division, which works only while inputs is a power of
// two.
constexpr unsigned mask = inputs - 1;

struct Args {
    std::vector<int32_t> angle, unit, square;
    std::vector<double> angle_d;
    Args()
    {
        Lcg g{23};
        for (int i = 0; i < inputs; ++i) {
            // 205887 is pi in raw q16 (3.14159 * 65536), so the range is two half turns either
            // way, about -6.283 to 6.283 radians.
            angle.push_back(static_cast<int32_t>(g.uniform(-2 * 205887, 2 * 205887)));
            // Taken from the rounded raw angle, not drawn anew, so both sines get the same angle;
            // dividing by 2^16 is exact in double.
            angle_d.push_back(angle.back() / 65536.0);
            unit.push_back(static_cast<int32_t>(g.uniform(-65536, 65536)));
            // Raw 0 to 65536 is 0.0 to 1.0, so the square root gets no negative input.
            square.push_back(static_cast<int32_t>(g.uniform(0, 65536)));
        }
    }
};

const Args &args()
{
    // Built on the first call. Each benchmark fetches it before its loop, which keeps the filling
    // of the tables out of the iterations.
    static const Args a;
    return a;
}

void libc_sin(benchmark::State &state)
{
    const Args &a = args();
    unsigned i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(std::sin(a.angle_d[i++ & mask]));
}

void fixed_sin(benchmark::State &state)
{
    const Args &a = args();
    unsigned i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fx_sinx(a.angle[i++ & mask], 16));
}

void fixed_cos(benchmark::State &state)
{
    const Args &a = args();
    unsigned i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fx_cosx(a.angle[i++ & mask], 16));
}

void fixed_sqrt(benchmark::State &state)
{
    const Args &a = args();
    unsigned i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fx_sqrtx(a.square[i++ & mask], 16));
}

void fixed_acos(benchmark::State &state)
{
    const Args &a = args();
    unsigned i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(fx_acosx(a.unit[i++ & mask], 16));
}

}  // namespace

VANTRO_BENCH(libc_sin);
VANTRO_BENCH(fixed_sin);
VANTRO_BENCH(fixed_cos);
VANTRO_BENCH(fixed_sqrt);
VANTRO_BENCH(fixed_acos);

}  // namespace bench
