// The math calls each conversion makes, with their arguments, for the floors.
//
// The benchmark compiles the library's own projection kernels from its
// headers and runs them on RecordingMath, which makes every math call as the
// library's RealMath does and notes the function and its argument. Each
// conversion's calls on an input are read, in the kernel's order, into the
// fields its floor replays. At start-up the benchmark checks, for every model
// and input, that the kernels run here end in the exported conversion's own
// bits and that the floor's reading takes every noted call and no other, so
// the floors make exactly the calls the conversions make, on the same
// arguments. The timed conversions are the exported functions of the shared
// library.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "numbers/real_math.h"
#include "projection/forward.h"
#include "projection/inverse.h"

namespace bench {

namespace fm = vantro::fm;

enum class Fn : uint8_t { none, sincos, sqrt, asin, atan, sinf, cosf, tanf, asinf, atanf, sqrtf, fx_sin, fx_cos, fx_sqrt };

struct Call {
    Fn fn;
    double arg;  // exact for float and q16 arguments too
};

inline std::vector<Call> &noted_calls()
{
    static std::vector<Call> calls;
    return calls;
}

struct RecordingMath {
    using Real = vantro::RealMath;
    static void note(Fn fn, double arg) { noted_calls().push_back({fn, arg}); }
    static float sinf(float x) { return note(Fn::sinf, x), Real::sinf(x); }
    static float cosf(float x) { return note(Fn::cosf, x), Real::cosf(x); }
    static float tanf(float x) { return note(Fn::tanf, x), Real::tanf(x); }
    static float asinf(float x) { return note(Fn::asinf, x), Real::asinf(x); }
    static float atanf(float x) { return note(Fn::atanf, x), Real::atanf(x); }
    static float sqrtf(float x) { return note(Fn::sqrtf, x), Real::sqrtf(x); }
    static void sincos(double x, double *s, double *c) { note(Fn::sincos, x), Real::sincos(x, s, c); }
    static double sqrt(double x) { return note(Fn::sqrt, x), Real::sqrt(x); }
    static double asin(double x) { return note(Fn::asin, x), Real::asin(x); }
    static double atan(double x) { return note(Fn::atan, x), Real::atan(x); }
    static q16 fx_sin(q16 x) { return note(Fn::fx_sin, x), Real::fx_sin(x); }
    static q16 fx_cos(q16 x) { return note(Fn::fx_cos, x), Real::fx_cos(x); }
    static q16 fx_sqrt(q16 x) { return note(Fn::fx_sqrt, x), Real::fx_sqrt(x); }
};

// The library's kernels on RecordingMath.
struct Kernels {
    using Forward = vantro::projection::ForwardKernels<RecordingMath>;
    using Inverse = vantro::projection::InverseKernels<RecordingMath>;
};

// A lens law's function on `arg`: the radial law (sinf or tanf) and its
// inverse (asinf or atanf); none, the equidistant law, makes no call.
inline float radial_law(Fn fn, float arg)
{
    if (fn == Fn::sinf)
        return fm::sinf(arg);
    if (fn == Fn::tanf)
        return fm::tanf(arg);
    return arg;
}

inline float inverse_law(Fn fn, float arg)
{
    if (fn == Fn::asinf)
        return fm::asinf(arg);
    if (fn == Fn::atanf)
        return fm::atanf(arg);
    return arg;
}

// The calls noted while `run` ran, read in order.
class Calls {
public:
    template <class Run>
    explicit Calls(Run &&run)
    {
        noted_calls().clear();
        run();
        calls_ = noted_calls();
    }
    bool next_is(Fn fn) const { return next_ < calls_.size() && calls_[next_].fn == fn; }
    size_t left() const { return calls_.size() - next_; }
    // The next call's argument; the call must be of fn.
    double take(Fn fn)
    {
        if (!next_is(fn)) {
            ok_ = false;
            return 0.0;
        }
        return calls_[next_++].arg;
    }
    // The next call's function if it is a or b (a lens law), else none.
    Fn law_fn(Fn a, Fn b) const { return next_is(a) ? a : next_is(b) ? b : Fn::none; }
    // take(fn), or 0 without a call for none.
    float take_law(Fn fn) { return fn == Fn::none ? 0.0f : static_cast<float>(take(fn)); }
    bool all_taken() const { return ok_ && next_ == calls_.size(); }

private:
    std::vector<Call> calls_;
    size_t next_ = 0;
    bool ok_ = true;
};

// The radial law at the point's angle, when it is scaled by it, and the two
// normalisers, in that order and all of one law: three calls, two (no
// scaling) or none (equidistant).
struct ForwardLaws {
    Fn fn;
    bool radial;
    float g, kh, kv;  // the arguments
};

inline ForwardLaws forward_laws(Calls &calls)
{
    ForwardLaws l{};
    l.fn = calls.law_fn(Fn::sinf, Fn::tanf);
    l.radial = calls.left() == 3;
    if (l.radial)
        l.g = calls.take_law(l.fn);
    l.kh = calls.take_law(l.fn);
    l.kv = calls.take_law(l.fn);
    return l;
}

using vantro::projection::Pixel;

inline uint32_t bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// ---- float forward: 3 sincos, sqrt, asin, up to 3 laws ----------------------
struct ForwardCall {
    double k_rad, dp_rad, t_rad;  // sincos arguments
    double w;                     // sqrt argument, 1 - z^2
    double r;                     // asin argument
    ForwardLaws laws;
    bool agrees;  // the kernel's results are the conversion's, and the reading took every call
};

inline ForwardCall forward_call(const vantro_context *c, float pan, float tilt)
{
    namespace pj = vantro::projection;
    pj::Projected<float> p{};
    Calls calls([&] { p = Kernels::Forward::project_point(Kernels::Forward::view_f(*c), pan, tilt); });
    ForwardCall f{};
    f.k_rad = calls.take(Fn::sincos);
    f.dp_rad = calls.take(Fn::sincos);
    f.t_rad = calls.take(Fn::sincos);
    f.w = calls.take(Fn::sqrt);
    f.r = calls.take(Fn::asin);
    f.laws = forward_laws(calls);
    float x, y;
    const float a = vantro_ptz_to_screen(c, &x, &y, pan, tilt);
    f.agrees = calls.all_taken() && bits(x) == bits(p.screen.x) && bits(y) == bits(p.screen.y) &&
               bits(a) == bits(p.off_axis_deg);
    return f;
}

// ---- float inverse: 2 laws, cos K and sqrtf, sqrtf of rho^2, the inverse law,
// sin of theta and sqrtf (or one double sqrt when small), asin, atan
struct InverseCall {
    Fn norm_fn;      // the normalisers' law
    float kh, kv;    // its arguments
    float k_rad;     // cosf argument
    float sk_arg;    // sqrtf argument 1 - ck^2
    float rho2;      // sqrtf argument
    Fn angle_fn;     // the inverse law of rho
    float rho;       // its argument
    bool small;
    float theta;     // sinf argument, when not small
    float zarg;      // sqrtf argument 1 - s^2
    double zarg_d;   // the double sqrt argument when small
    double up;       // asin argument
    bool has_ratio;
    double ratio;    // atan argument
    bool agrees;
};

inline InverseCall inverse_call(const vantro_context *c, int px, int py)
{
    namespace pj = vantro::projection;
    pj::Seen<float> s{};
    const pj::Screen screen = pj::pixels_to_screen(c->pic_width, c->pic_height, {px, py});
    Calls calls([&] { s = Kernels::Inverse::unproject_point(Kernels::Inverse::view_f(*c), screen); });
    InverseCall f{};
    f.norm_fn = calls.law_fn(Fn::sinf, Fn::tanf);
    f.kh = calls.take_law(f.norm_fn);
    f.kv = calls.take_law(f.norm_fn);
    f.k_rad = static_cast<float>(calls.take(Fn::cosf));
    f.sk_arg = static_cast<float>(calls.take(Fn::sqrtf));
    f.rho2 = static_cast<float>(calls.take(Fn::sqrtf));
    f.angle_fn = calls.law_fn(Fn::asinf, Fn::atanf);
    f.rho = calls.take_law(f.angle_fn);
    f.small = !calls.next_is(Fn::sinf);
    if (f.small) {
        f.zarg_d = calls.take(Fn::sqrt);
    } else {
        f.theta = static_cast<float>(calls.take(Fn::sinf));
        f.zarg = static_cast<float>(calls.take(Fn::sqrtf));
    }
    f.up = calls.take(Fn::asin);
    f.has_ratio = calls.next_is(Fn::atan);
    if (f.has_ratio)
        f.ratio = calls.take(Fn::atan);
    float pan, tilt;
    vantro_to_ptz_f(c, &pan, &tilt, px, py);
    f.agrees = calls.all_taken() && bits(pan) == bits(s.pan_deg) && bits(tilt) == bits(s.tilt_deg);
    return f;
}

// ---- fixed forward: 6 fixed sines and cosines, fixed sqrt, asin, up to 3 laws
struct FixedForwardCall {
    q16 kr, tr, dr;  // fx_cos and fx_sin arguments
    q16 rr;          // fx_sqrt argument
    float r;         // asinf argument
    ForwardLaws laws;
    bool agrees;
};

inline FixedForwardCall fixed_forward_call(const vantro_context *c, q16 pan, q16 tilt)
{
    namespace pj = vantro::projection;
    pj::Projected<q16> p{};
    Calls calls([&] { p = Kernels::Forward::to_pixel_x(*c, pan, tilt); });
    FixedForwardCall f{};
    bool same = true;  // each angle's sine is taken of its cosine's argument
    q16 *angles[] = {&f.kr, &f.tr, &f.dr};
    for (q16 *a : angles) {
        *a = static_cast<q16>(calls.take(Fn::fx_cos));
        same = same && calls.take(Fn::fx_sin) == *a;
    }
    f.rr = static_cast<q16>(calls.take(Fn::fx_sqrt));
    f.r = static_cast<float>(calls.take(Fn::asinf));
    f.laws = forward_laws(calls);
    int x, y;
    const q16 a = vantro_to_pixel_x2(c, &x, &y, pan, tilt);
    f.agrees = same && calls.all_taken() && x == p.pixel.x && y == p.pixel.y && a == p.off_axis_deg;
    return f;
}

// ---- fixed inverse: 2 laws, fixed cos and sqrt of the camera tilt, fixed
// sqrt of q, the inverse law, fixed sin and sqrt (or one sqrt when small),
// asin, atan
struct FixedInverseCall {
    Fn norm_fn;   // the normalisers' law
    float kh, kv; // its arguments
    q16 kr;       // fx_cos argument
    q16 skarg;    // fx_sqrt argument
    q16 q;        // fx_sqrt argument
    Fn angle_fn;  // the inverse law of rho, in float
    float rho;    // its argument
    bool small;
    q16 theta;    // fx_sin argument when not small
    q16 zarg;     // fx_sqrt argument
    double up;    // asin argument
    bool has_ratio;
    double ratio;
    bool agrees;
};

inline FixedInverseCall fixed_inverse_call(const vantro_context *c, int px, int py)
{
    namespace pj = vantro::projection;
    pj::Seen<q16> s{};
    Calls calls([&] { s = Kernels::Inverse::to_ptz_x(*c, Pixel{px, py}); });
    FixedInverseCall f{};
    f.norm_fn = calls.law_fn(Fn::sinf, Fn::tanf);
    f.kh = calls.take_law(f.norm_fn);
    f.kv = calls.take_law(f.norm_fn);
    f.kr = static_cast<q16>(calls.take(Fn::fx_cos));
    f.skarg = static_cast<q16>(calls.take(Fn::fx_sqrt));
    f.q = static_cast<q16>(calls.take(Fn::fx_sqrt));
    f.angle_fn = calls.law_fn(Fn::asinf, Fn::atanf);
    f.rho = calls.take_law(f.angle_fn);
    f.small = !calls.next_is(Fn::fx_sin);
    if (!f.small)
        f.theta = static_cast<q16>(calls.take(Fn::fx_sin));
    f.zarg = static_cast<q16>(calls.take(Fn::fx_sqrt));
    f.up = calls.take(Fn::asin);
    f.has_ratio = calls.next_is(Fn::atan);
    if (f.has_ratio)
        f.ratio = calls.take(Fn::atan);
    q16 pan, tilt;
    vantro_to_ptz_x(c, &pan, &tilt, px, py);
    f.agrees = calls.all_taken() && pan == s.pan_deg && tilt == s.tilt_deg;
    return f;
}

}  // namespace bench
