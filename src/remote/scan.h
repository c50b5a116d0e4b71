// The two number conversions the configuration file is read with, scanf's
// "%f" and "%d": leading white space skipped, text after the number ignored,
// no number at all a failure.
#pragma once

#include <climits>
#include <cstdio>

namespace vantro::remote {

inline bool is_scanf_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// scanf's "%f" into a float, which leaves the float as it was when nothing
// converts.
inline bool scan_float(const char *text, float *out) { return std::sscanf(text, "%f", out) == 1; }

// scanf's "%d". A number beyond int saturates, as it does on the camera's
// 32-bit C library (there "%d" reads a long, which is int-sized); a 64-bit
// C library would keep its low 32 bits instead, and the standard leaves it
// undefined, so the conversion is written out to read every file the same on
// every target.
inline bool scan_int(const char *text, int *out)
{
    const char *p = text;
    while (is_scanf_space(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9')
        return false;
    // Accumulate the magnitude toward the limit of its sign, stopping there.
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        if (magnitude < limit)
            magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit)
            magnitude = limit;
    }
    *out = negative ? static_cast<int>(-magnitude) : static_cast<int>(magnitude);
    return true;
}

}  // namespace vantro::remote
