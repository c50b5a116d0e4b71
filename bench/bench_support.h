// Inputs and cameras shared by the benchmarks.
//
// Every benchmark cycles through the same 1024 inputs, so that the
// conversion and its floor see exactly the same arguments. The camera looks
// at pan 20, tilt -15 with 60 x 40 degrees on a 1920 x 1080 picture; the
// directions lie in and around its view, the pixels in the picture.
#pragma once

#ifdef VANTRO_MINI_BENCHMARK
#include "mini_benchmark.h"
#else
#include <benchmark/benchmark.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "numbers/q16.h"
#include "projection/lens_models.h"
#include "support/lcg.h"
#include "vantro.h"

namespace bench {

inline constexpr int inputs = 1024;  // a power of two: index with & (inputs - 1)

// Points per batch call: 100,000, or VANTRO_BENCH_BATCH_POINTS, so that an
// instruction count can run a small batch (the traces of large ones under
// qemu-arm run to gigabytes).
inline int batch_points_from_environment()
{
    const char *n = std::getenv("VANTRO_BENCH_BATCH_POINTS");
    const int points = n != nullptr ? std::atoi(n) : 0;
    return points > 0 ? points : 100000;
}
inline const int batch_points = batch_points_from_environment();

using vantro::test::Lcg;

inline constexpr float cam_pan = 20.0f;
inline constexpr float cam_tilt = -15.0f;
inline constexpr float cam_hfov = 60.0f;
inline constexpr float cam_vfov = 40.0f;
inline constexpr int width = 1920;
inline constexpr int height = 1080;

struct Directions {
    std::vector<float> pan, tilt;
    std::vector<q16> pan_x, tilt_x;
    explicit Directions(int n, uint64_t seed = 7)
    {
        Lcg g{seed};
        for (int i = 0; i < n; ++i) {
            pan.push_back(static_cast<float>(cam_pan + g.uniform(-40, 40)));
            tilt.push_back(static_cast<float>(cam_tilt + g.uniform(-28, 28)));
            pan_x.push_back(static_cast<q16>(pan.back() * 65536.0f));
            tilt_x.push_back(static_cast<q16>(tilt.back() * 65536.0f));
        }
    }
};

struct Pixels {
    std::vector<int> x, y;
    explicit Pixels(int n, uint64_t seed = 11)
    {
        Lcg g{seed};
        for (int i = 0; i < n; ++i) {
            x.push_back(static_cast<int>(g.uniform(0, width)));
            y.push_back(static_cast<int>(g.uniform(0, height)));
        }
    }
};

inline const Directions &directions()
{
    static const Directions d(inputs);
    return d;
}

inline const Pixels &pixels()
{
    static const Pixels p(inputs);
    return p;
}

// A context with the benchmark camera; fixed-point storage unless float_mode.
inline vantro_context *camera(int model, bool float_mode = true)
{
    vantro_context *c = float_mode ? vantro_context_create_f() : vantro_context_create();
    if (c == nullptr)
        std::abort();
    vantro_set_pantilt_f(c, cam_pan, cam_tilt);
    vantro_set_horiz_fov_f(c, cam_hfov);
    vantro_set_vert_fov_f(c, cam_vfov);
    vantro_set_pic_dim(c, width, height);
    vantro_set_pic_rot(c, 0);
    vantro_set_projection_type(c, model);
    return c;
}

// `value`, made to wait for `on`: a floor's math call takes its argument
// from an earlier call's result wherever the conversion does, so that the
// floor keeps the conversion's chain of dependent calls (a chain of calls
// cannot overlap the way independent ones do). On x86-64 the dependency is
// real and costs a bitwise and and or (value | (on & 0), with a 0 the
// compiler cannot see); elsewhere it only orders the calls.
inline uint64_t dep_bits(uint64_t value, uint64_t on)
{
    uint64_t zero = 0;
    asm("" : "+r"(zero));
    return value | (on & zero);
}

#if defined(__x86_64__)
inline double dep(double value, double on)
{
    __m128d zero = _mm_setzero_pd();
    asm("" : "+x"(zero));
    return _mm_cvtsd_f64(_mm_or_pd(_mm_set_sd(value), _mm_and_pd(_mm_set_sd(on), zero)));
}
inline double dep(double value, float on) { return dep(value, static_cast<double>(on)); }
inline float dep(float value, float on)
{
    __m128 zero = _mm_setzero_ps();
    asm("" : "+x"(zero));
    return _mm_cvtss_f32(_mm_or_ps(_mm_set_ss(value), _mm_and_ps(_mm_set_ss(on), zero)));
}
inline float dep(float value, double on) { return dep(value, static_cast<float>(on)); }
#else
inline double dep(double value, double on)
{
    asm("" : "+r"(value) : "r"(on));
    return value;
}
inline double dep(double value, float on) { return dep(value, static_cast<double>(on)); }
inline float dep(float value, float on)
{
    asm("" : "+r"(value) : "r"(on));
    return value;
}
inline float dep(float value, double on) { return dep(value, static_cast<float>(on)); }
#endif
inline int32_t dep(int32_t value, int32_t on)
{
    return static_cast<int32_t>(dep_bits(static_cast<uint32_t>(value), static_cast<uint32_t>(on)));
}
inline int32_t dep(int32_t value, float on)
{
    uint32_t b;
    std::memcpy(&b, &on, sizeof b);
    return static_cast<int32_t>(dep_bits(static_cast<uint32_t>(value), b));
}
inline int32_t dep(int32_t value, double on) { return dep(value, static_cast<float>(on)); }
inline float dep(float value, int32_t on)
{
    float f;
    std::memcpy(&f, &on, sizeof f);
    return dep(value, f);
}
inline double dep(double value, int32_t on)
{
    float f;
    std::memcpy(&f, &on, sizeof f);
    return dep(value, f);
}
// `value`, which the compiler can no longer see as a constant: a floor's
// argument that is the same for every call is still computed for every call,
// as the conversion computes it, instead of once before the loop.
template <typename T>
inline T opaque(T value)
{
#if defined(__x86_64__)
    asm("" : "+x"(value));
#else
    asm("" : "+r"(value));
#endif
    return value;
}

template <typename T, typename U, typename... More>
inline T dep(T value, U on, More... more)
{
    return dep(dep(value, on), more...);
}

// The remote configuration, with channel 1 centred on pan 20, tilt -10,
// under the benchmark build's own root.
inline bool remote_config()
{
    static const bool ok = [] {
        const std::string dir = std::string(VANTRO_ROOT_PREFIX) + "/etc/vantro";
        std::string path;
        for (size_t pos = 1; pos != std::string::npos;) {
            pos = dir.find('/', pos + 1);
            path = dir.substr(0, pos);
            mkdir(path.c_str(), 0755);
        }
        return vantro_set_remote_center(1, 20.0f, -10.0f, 0, 0) == 0;
    }();
    return ok;
}

// A fixed-point 1920 x 1080 picture with a 16:9 field of view of hfov
// degrees, looking at channel 1's centre.
inline vantro_context *remote_camera(int hfov)
{
    vantro_context *c = vantro_context_create();
    vantro_set_pic_dim(c, 1920, 1080);
    vantro_set_horiz_fov_x(c, vantro::q16_from_int(hfov));
    vantro_set_vert_fov_x(c, vantro::q16_from_int(hfov * 9 / 16));
    vantro_set_pantilt_f(c, 20.0f, -10.0f);
    return c;
}

// VANTRO_BENCH_ITERATIONS=n runs every benchmark for exactly n iterations,
// for instruction counts (bench/count-instructions.sh).
inline void fixed_iterations(benchmark::internal::Benchmark *b)
{
    if (const char *n = std::getenv("VANTRO_BENCH_ITERATIONS"))
        b->Iterations(std::atoll(n));
}

// The registrations of a benchmark per lens model, from the library's list:
// range(0) is the model's code. each_model_and_stage adds range(1), 0 and 1.
inline void each_model(benchmark::internal::Benchmark *b)
{
    for (const auto &m : vantro::projection::lens_model_names)
        b->Arg(m.code);
}

inline void each_model_and_stage(benchmark::internal::Benchmark *b)
{
    for (const auto &m : vantro::projection::lens_model_names)
        for (int64_t stage : {0, 1})
            b->Args({m.code, stage});
}

// The two models OpenCV has (fisheye:: and the pinhole camera), which the
// batch forms are measured on beside it.
inline void opencv_models(benchmark::internal::Benchmark *b)
{
    b->Arg(vantro::projection::Equidistant<>::code);
    b->Arg(vantro::projection::Rectilinear<>::code);
}

// The lens models' codes and names, one "code name" line each, for the
// scripts that label the benchmarks (bench/ratios.py): `--lens-models`.
inline bool print_lens_models(int argc, char **argv)
{
    if (argc != 2 || std::string(argv[1]) != "--lens-models")
        return false;
    for (const auto &m : vantro::projection::lens_model_names)
        std::printf("%d %s\n", m.code, m.name);
    return true;
}

}  // namespace bench

#define VANTRO_BENCH(...) BENCHMARK(__VA_ARGS__)->Apply(bench::fixed_iterations)
