// The part of Google Benchmark's interface the benchmarks use, for targets
// without the library (the 32-bit ARM build): every benchmark registers as
// usual, and count_main.cpp runs one of them for a given number of
// iterations, for instruction counts under an emulator. Nothing is timed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace benchmark {

template <class T>
inline void DoNotOptimize(T const &value)
{
    // Emits no instruction, but naming the value as an input forces the compiler to compute it,
    // and the memory clobber keeps it from caching memory contents across this point.
    asm volatile("" : : "r,m"(value) : "memory");
}
inline void ClobberMemory() { asm volatile("" : : : "memory"); }

struct Counter {
    enum Flags { kDefaults = 0, kAvgIterations = 1 };
    Counter(double v = 0, Flags = kDefaults) : value(v) {}
    double value;
};

class State {
  public:
    State(std::vector<int64_t> args, int64_t iterations) : args_(std::move(args)), iterations_(iterations) {}
    // Throws std::out_of_range when the benchmark was registered with fewer arguments than it
    // reads.
    int64_t range(std::size_t i) const { return args_.at(i); }
    struct Iterator {
        int64_t left;
        // Only the remaining counts are compared: begin() holds the iterations and end() holds 0,
        // so 3 runs the body at 3, 2 and 1. A negative count would never meet 0 by counting down.
        bool operator!=(const Iterator &o) const { return left != o.left; }
        void operator++() { --left; }
        struct Value {
            ~Value() {}  // non-trivial: an unused loop variable draws no warning
        };
        Value operator*() const { return {}; }
    };
    Iterator begin() { return {iterations_}; }
    Iterator end() { return {0}; }
    int64_t iterations() const { return iterations_; }
    void SetItemsProcessed(int64_t) {}
    // Only keeps the pointer, so the message must outlive the benchmark function, and the loop
    // still runs unless the benchmark returns itself.
    void SkipWithError(const char *message) { error = message; }
    std::map<std::string, Counter> counters;
    const char *error = nullptr;

  private:
    std::vector<int64_t> args_;
    int64_t iterations_;
};

namespace internal {

struct Benchmark {
    std::string name;
    void (*function)(State &);
    // One inner vector per run; with none, the benchmark runs once without arguments.
    std::vector<std::vector<int64_t>> arg_sets;

    Benchmark *Arg(int64_t a)
    {
        arg_sets.push_back({a});
        return this;
    }
    Benchmark *Args(const std::vector<int64_t> &args)
    {
        arg_sets.push_back(args);
        return this;
    }
    Benchmark *ArgsProduct(const std::vector<std::vector<int64_t>> &lists)
    {
        // Starts from one empty set, since each list extends the sets so far. {1, 2} and {3, 4}
        // give {1}, {2}, then {1,3}, {1,4}, {2,3}, {2,4}; an empty list leaves no sets.
        std::vector<std::vector<int64_t>> sets = {{}};
        for (const auto &list : lists) {
            std::vector<std::vector<int64_t>> next;
            for (const auto &s : sets)
                for (int64_t v : list) {
                    next.push_back(s);
                    next.back().push_back(v);
                }
            sets = next;
        }
        arg_sets.insert(arg_sets.end(), sets.begin(), sets.end());
        return this;
    }
    Benchmark *Apply(void (*f)(Benchmark *))
    {
        f(this);
        return this;
    }
    // Ignored, as the count comes from the State's constructor.
    Benchmark *Iterations(int64_t) { return this; }
};

inline std::vector<Benchmark *> &registry()
{
    // A function-local static, so it exists before the first registration, whichever source file's
    // static initialisers run first.
    static std::vector<Benchmark *> all;
    return all;
}

inline Benchmark *Register(const char *name, void (*function)(State &))
{
    // Allocated singly and never freed, so the returned pointer stays valid for chained calls such
    // as Arg() while the vector grows.
    registry().push_back(new Benchmark{name, function, {}});
    return registry().back();
}

}  // namespace internal
}  // namespace benchmark

#define VANTRO_MINI_CONCAT2(a, b) a##b
// The extra level expands __LINE__ to its number before ## pastes it.
#define VANTRO_MINI_CONCAT(a, b) VANTRO_MINI_CONCAT2(a, b)
#define BENCHMARK(f)                                                                                 \
    [[maybe_unused]] static ::benchmark::internal::Benchmark *VANTRO_MINI_CONCAT(mini_benchmark_, \
                                                                                 __LINE__) =       \
        ::benchmark::internal::Register(#f, f)
