// Runs one benchmark for exactly N iterations, untimed, for instruction
// counts where Google Benchmark is missing: under qemu-arm with its
// execution trace (bench/count-instructions-arm.sh).
// usage: vantro_count NAME N   (NAME as Google Benchmark names it, e.g. to_pixel_f2/2)
//        vantro_count --list
//        vantro_count --lens-models
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"

namespace bench {
bool recorded_calls_agree();
}

int main(int argc, char **argv)
{
    using benchmark::internal::registry;
    auto full_name = [](const benchmark::internal::Benchmark *b, const std::vector<int64_t> &args) {
        std::string name = b->name;
        for (int64_t a : args) {
            name += '/';
            name += std::to_string(a);
        }
        return name;
    };
    if (bench::print_lens_models(argc, argv))
        return 0;
    if (argc == 2 && std::string(argv[1]) == "--list") {
        for (const auto *b : registry()) {
            if (b->arg_sets.empty())
                std::puts(b->name.c_str());
            for (const auto &args : b->arg_sets)
                std::puts(full_name(b, args).c_str());
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s NAME ITERATIONS | --list\n", argv[0]);
        return 2;
    }
    const std::string wanted = argv[1];
    // Only a floor relies on the recorded calls; the check runs every
    // conversion's kernel over all inputs, far more than most benchmarks'
    // own instructions.
    if (wanted.rfind("floor_", 0) == 0 && !bench::recorded_calls_agree()) {
        std::fprintf(stderr, "a floor no longer makes its conversion's calls\n");
        return 1;
    }
    const int64_t n = std::atoll(argv[2]);
    for (const auto *b : registry()) {
        std::vector<std::vector<int64_t>> sets = b->arg_sets;
        if (sets.empty())
            sets.push_back({});
        for (const auto &args : sets)
            if (full_name(b, args) == wanted) {
                benchmark::State state(args, n);
                b->function(state);
                if (state.error != nullptr) {
                    std::fprintf(stderr, "%s: %s\n", wanted.c_str(), state.error);
                    return 1;
                }
                return 0;
            }
    }
    std::fprintf(stderr, "no benchmark %s\n", wanted.c_str());
    return 1;
}
