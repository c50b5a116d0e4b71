// The camera platform's fixed-point math library (libfixmath.so.0).
// Every call passes the value and its number of fraction bits; this library
// always uses 16, so arguments and results are raw q16 values.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int32_t fx_sinx(int32_t radians, int32_t frac_bits);   // sine of an angle in radians
int32_t fx_cosx(int32_t radians, int32_t frac_bits);   // cosine of an angle in radians
int32_t fx_sqrtx(int32_t value, int32_t frac_bits);    // square root; negative input gives 0
int32_t fx_acosx(int32_t value, int32_t frac_bits);    // arc cosine in radians, [0, pi]; input clamped to [-1, 1]

// Element n is 2^-n: a raw value with n fraction bits times element n is its value.
extern const float fx_xtof_tab[];

#ifdef __cplusplus
}
#endif
