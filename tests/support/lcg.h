// The deterministic generator of the library's random tests: the same
// sequence on every target, from integer steps and one exact scaling, so
// that no target's C library or float rounding can change what a test draws.
// Header-only, for the test programs that link no test library too.
#pragma once

#include <cstdint>

#include "vantro.h"

namespace vantro::test {

struct Lcg {
    uint64_t s;
    double next()  // [0, 1)
    {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(s >> 11) * 0x1p-53;
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * next(); }
    float in(double lo, double hi) { return static_cast<float>(uniform(lo, hi)); }
    int pick(int n) { return static_cast<int>(next() * n); }
    // A raw q16 between two angles in degrees, well inside the q16 range.
    q16 raw(double lo_deg, double hi_deg) { return static_cast<q16>(uniform(lo_deg, hi_deg) * 65536.0); }
};

}  // namespace vantro::test
