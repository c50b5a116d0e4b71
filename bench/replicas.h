// The math calls each conversion makes, with their arguments, for the floors.
//
// The benchmark links the library as a caller does, through its exported
// names only, and the kernels' stages reach internal functions of the
// context and the rotation that it does not export; the kernels also call
// their math functions directly, with no seam the benchmark could watch. So
// each replica here follows its conversion's steps on the benchmark camera
// (no rotation, fields of view set, camera not tilted over) far enough to
// know the argument of every math call, through the library's header-only
// helpers (the pan fold, the degree factors, the small-angle and
// near-right-angle rules, the lens table) wherever they apply. The benchmark
// program checks at start-up that each float replica ends in the
// conversion's own results, bit for bit, for every input, so the floors run
// on exactly the arguments the conversions meet.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "angles/pan.h"
#include "numbers/constants.h"
#include "numbers/float_math.h"
#include "numbers/q16.h"
#include "projection/lens_models.h"
#include "projection/projection.h"

namespace bench {

namespace fm = vantro::fm;
using vantro::q16_add;
using vantro::q16_div;
using vantro::q16_from_float;
using vantro::q16_from_int;
using vantro::q16_mul;
using vantro::q16_sub;
using vantro::q16_to_float;

inline constexpr float dtor = vantro::constants::dtor;
inline constexpr float rtod = vantro::constants::rtod;
inline constexpr double rtod_d = vantro::constants::rtod_wide;

// The radial law of a model and its inverse, from the library's table.
inline float law(int model, float a)
{
    return vantro::projection::with_lens_model(model, [&](auto m) { return decltype(m)::radius(a); });
}

template <class N>
inline N inverse_law(int model, N rho)
{
    return vantro::projection::with_lens_model(model, [&](auto m) { return decltype(m)::angle(rho); });
}

// The model whose law a direction theta_rad off the axis is projected by.
inline int forward_law_code(int model, float theta_rad)
{
    return vantro::projection::with_forward_law(model, theta_rad, [](auto law, auto) { return decltype(law)::code; });
}

// ---- float forward: 3 sincos, sqrt, asin, up to 3 laws ----------------------
struct ForwardCall {
    double dp_rad, t_rad, k_rad;  // sincos arguments
    double w;                     // sqrt argument, 1 - z^2
    double r;                     // asin argument
    float theta;                  // law argument, when radial
    bool radial;
    int lens;  // the law's model (2 may become 1 near 90 degrees)
    float hh, hv;
    float x, y, angle;  // the results, for the check
};

inline ForwardCall forward_call(int model, float pan, float tilt)
{
    ForwardCall c{};
    c.dp_rad = vantro::angles::signed_pan_difference(pan, cam_pan) * dtor;
    c.t_rad = tilt * dtor;
    c.k_rad = cam_tilt * dtor;
    double sdp, cdp, st, ct, sk, ck;
    fm::sincos(c.dp_rad, &sdp, &cdp);
    fm::sincos(c.t_rad, &st, &ct);
    fm::sincos(c.k_rad, &sk, &ck);
    const float a = static_cast<float>(cdp * ct);
    float u = static_cast<float>(sdp * ct);
    const float s = static_cast<float>(st);
    const float z = static_cast<float>(s * sk + a * ck);
    float v = static_cast<float>(ck * s - sk * a);
    const float zz = z * z;
    c.w = 1.0 - static_cast<double>(zz);
    if (c.w < 0.0)
        c.w = 0.0;
    c.r = std::sqrt(c.w);
    c.theta = static_cast<float>(std::asin(c.r));
    c.lens = forward_law_code(model, c.theta);
    c.radial = vantro::projection::beyond_small_angle(c.theta);
    if (c.radial) {
        const double g = law(c.lens, c.theta);
        u = static_cast<float>(static_cast<double>(u) / c.r * g);
        v = static_cast<float>(static_cast<double>(v) / c.r * g);
    }
    c.hh = cam_hfov * 0.5f * dtor;
    c.hv = cam_vfov * 0.5f * dtor;
    c.x = u / law(c.lens, c.hh);
    c.y = v / law(c.lens, c.hv);
    const float off = c.theta * rtod;
    c.angle = z >= 0.0f ? off : 180.0f - off;
    return c;
}

// ---- float inverse: 2 laws, atan or asin of rho, sin of theta, cos K, asin, atan, 3 sqrtf
struct InverseCall {
    float hh, hv;     // law arguments
    float rho2;       // sqrtf argument
    float rho;        // atan/asin argument (model 0, 2)
    float theta;      // sinf argument, when not small
    bool small;
    float zarg;       // sqrtf argument (1 - s^2), or the double sqrt argument when small
    double zarg_d;
    float k_rad;      // cosf argument
    float sk_arg;     // sqrtf argument 1 - ck^2
    double up;        // asin argument
    double ratio;     // atan argument
    bool has_ratio;
    float pan, tilt;  // results
};

inline InverseCall inverse_call(int model, int px, int py)
{
    InverseCall c{};
    const float qx = static_cast<float>(px) / static_cast<float>(width);
    const float qy = static_cast<float>(py) / static_cast<float>(height);
    const float sx = (qx + qx) - 1.0f, sy = 1.0f - (qy + qy);
    c.hh = cam_hfov * 0.5f * dtor;
    c.hv = cam_vfov * 0.5f * dtor;
    const float X0 = law(model, c.hh) * sx, Y0 = law(model, c.hv) * sy;
    c.rho2 = X0 * X0 + Y0 * Y0;
    c.rho = fm::sqrtf(c.rho2);
    const float theta = inverse_law(model, c.rho);
    c.theta = theta;
    float x, y, z;
    c.small = !vantro::projection::beyond_small_angle(theta);
    if (c.small) {
        x = X0;
        y = Y0;
        const float xx = x * x, yy = y * y;
        c.zarg_d = (1.0 - static_cast<double>(xx)) - static_cast<double>(yy);
        z = static_cast<float>(std::sqrt(c.zarg_d));
    } else {
        const float s = fm::sinf(theta);
        c.zarg = 1.0f - s * s;
        z = fm::sqrtf(c.zarg);
        x = (s * X0) / c.rho;
        y = (s * Y0) / c.rho;
    }
    c.k_rad = cam_tilt * dtor;
    const float ck = fm::cosf(c.k_rad);
    c.sk_arg = 1.0f - ck * ck;
    float sk = fm::sqrtf(c.sk_arg);
    if (cam_tilt < 0.0f)
        sk = -sk;
    const float up = y * ck + z * sk;
    const float fwd = z * ck - y * sk;
    c.up = static_cast<double>(fm::clamp_unit(up));
    float tilt = static_cast<float>(std::asin(c.up) * rtod_d);
    float offset = 0.0f;
    bool behind = false;
    c.has_ratio = !(fwd == 0.0f && x == 0.0f);
    if (c.has_ratio) {
        c.ratio = static_cast<double>(x / fwd);
        offset = static_cast<float>(std::atan(c.ratio) * rtod_d);
        behind = fwd < 0.0f;
    }
    if (behind) {
        tilt = tilt >= 0.0f ? 180.0f - tilt : -180.0f - tilt;
        if (cam_tilt > 0.0f && up < 0.0f)
            tilt += 360.0f;
        else if (cam_tilt < 0.0f && up >= 0.0f)
            tilt -= 360.0f;
    }
    c.pan = vantro::angles::wrap_once(cam_pan + offset);
    c.tilt = tilt;
    return c;
}

// ---- fixed forward: 6 fixed sines and cosines, fixed sqrt, asin, up to 3 laws
struct FixedForwardCall {
    q16 dr, tr, kr;  // fx_sin and fx_cos arguments
    q16 rr;          // fx_sqrt argument
    float r;         // asinf argument
    float ang;       // law argument, when radial
    bool radial;
    int lens;
    float h, v;  // normaliser law arguments
};

inline FixedForwardCall fixed_forward_call(int model, q16 pan, q16 tilt, const vantro_context *ctx)
{
    FixedForwardCall c{};
    q16 p0, k, hfov, vfov;
    vantro_get_pantilt_x(ctx, &p0, &k);
    vantro_get_horiz_fov_x(ctx, &hfov);
    vantro_get_vert_fov_x(ctx, &vfov);
    q16 d = vantro::angles::signed_pan_difference(pan, p0);
    if (tilt >= -0x1DFFFF && tilt <= 0x1DFFFF) {
        float df = q16_to_float(d);
        d = df < -89.0f ? -0x590000 : df > 89.0f ? 0x590000 : q16_from_float(df);
    }
    c.dr = q16_mul(d, 1144);
    c.tr = q16_mul(tilt, 1144);
    c.kr = q16_mul(k, 1144);
    const q16 ct = fx_cosx(c.tr, 16), st = fx_sinx(c.tr, 16), ck = fx_cosx(c.kr, 16), sk = fx_sinx(c.kr, 16);
    const q16 a = q16_mul(fx_cosx(c.dr, 16), ct);
    const q16 z = q16_add(q16_mul(a, ck), q16_mul(st, sk));
    c.rr = q16_sub(65536, q16_mul(z, z));
    const q16 r = fx_sqrtx(c.rr, 16);
    c.r = q16_to_float(r);
    const q16 theta = q16_from_float(fm::asinf(c.r));
    c.ang = q16_to_float(theta);
    c.lens = forward_law_code(model, c.ang);
    c.radial = vantro::projection::beyond_small_angle(theta, r);
    c.h = q16_to_float(q16_mul(q16_div(hfov, 0x20000), 1144));
    c.v = q16_to_float(q16_mul(q16_div(vfov, 0x20000), 1144));
    return c;
}

// ---- fixed inverse: 2 laws, fixed sqrt of q, atan or asin, fixed sin and sqrt
// (or one sqrt when small), fixed cos and sqrt of the camera tilt, asin, atan
struct FixedInverseCall {
    float h, v;  // normaliser law arguments
    q16 q;       // fx_sqrt argument
    float a;     // atanf / asinf argument
    q16 rho;     // the same in q16
    q16 theta;   // fx_sin argument when not small
    bool small;
    q16 zarg;    // fx_sqrt argument
    q16 kr;      // fx_cos argument
    q16 skarg;   // fx_sqrt argument
    double up;   // asin argument
    double ratio;
    bool has_ratio;
};

inline FixedInverseCall fixed_inverse_call(int model, int x, int y, const vantro_context *ctx)
{
    FixedInverseCall c{};
    q16 p0, k0, hfov, vfov;
    vantro_get_pantilt_x(ctx, &p0, &k0);
    vantro_get_horiz_fov_x(ctx, &hfov);
    vantro_get_vert_fov_x(ctx, &vfov);
    const q16 X = q16_from_int(x), Y = q16_from_int(y);
    const q16 sx = q16_mul(q16_sub(q16_div(X, q16_from_int(width)), 0x8000), 0x20000);
    const q16 sy = q16_mul(q16_sub(0x8000, q16_div(Y, q16_from_int(height))), 0x20000);
    c.h = q16_to_float(q16_mul(q16_div(hfov, 0x20000), 1144));
    c.v = q16_to_float(q16_mul(q16_div(vfov, 0x20000), 1144));
    const q16 nh = q16_from_float(law(model, c.h)), nv = q16_from_float(law(model, c.v));
    const q16 u = q16_mul(nh, sx), v = q16_mul(nv, sy);
    c.q = q16_add(q16_mul(u, u), q16_mul(v, v));
    const q16 rho = fx_sqrtx(c.q, 16);
    c.a = q16_to_float(rho);
    c.rho = rho;
    const q16 theta = inverse_law(model, rho);
    c.theta = theta;
    q16 cx, cy, cz;
    c.small = !vantro::projection::beyond_small_angle(theta, rho);
    if (!c.small) {
        const q16 s = fx_sinx(theta, 16);
        c.zarg = q16_sub(65536, q16_mul(s, s));
        cz = fx_sqrtx(c.zarg, 16);
        cx = q16_div(q16_mul(u, s), rho);
        cy = q16_div(q16_mul(v, s), rho);
    } else {
        cx = u;
        cy = v;
        c.zarg = q16_sub(65536, c.q);
        cz = fx_sqrtx(c.zarg, 16);
    }
    c.kr = q16_mul(k0, 1144);
    const q16 ck = fx_cosx(c.kr, 16);
    c.skarg = q16_sub(65536, q16_mul(ck, ck));
    q16 sk = fx_sqrtx(c.skarg, 16);
    if (k0 < 0)
        sk = q16_mul(sk, -65536);
    const q16 A = q16_add(q16_mul(cz, sk), q16_mul(ck, cy));
    c.up = static_cast<double>(fm::clamp_unit(q16_to_float(A)));
    const q16 B = q16_sub(q16_mul(ck, cz), q16_mul(sk, cy));
    const float xf = q16_to_float(cx), bf = q16_to_float(B);
    c.has_ratio = !(xf == 0.0f && bf == 0.0f);
    c.ratio = static_cast<double>(xf / bf);
    return c;
}

inline uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

}  // namespace bench
