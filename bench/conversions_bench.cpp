// Every conversion beside its floor: a benchmark that makes only the math
// calls the conversion must make (the same functions, as many, on the same
// arguments), so that conversion / floor is the cost of everything else. The
// projections' floors replay the calls the library's kernels make, noted as
// they run (recorded_calls.h).
//
// Names: <conversion>[/model] and floor_<conversion>[/model]. Batch
// benchmarks report the time per point (items per second).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "bench_support.h"
#include "recorded_calls.h"
#include "vantro.h"

namespace bench {

using vantro::q16_add;
using vantro::q16_div;
using vantro::q16_from_float;
using vantro::q16_from_int;
using vantro::q16_mul;
using vantro::q16_sub;
using vantro::q16_to_float;

// The angle constants are float, so a product such as d.tilt[k] * dtor rounds to float before it
// widens to double. A floor that used a double constant here would hand its math calls slightly
// different arguments.
inline constexpr float dtor = vantro::constants::dtor;
inline constexpr float rtod = vantro::constants::rtod;
inline constexpr double rtod_d = vantro::constants::rtod_wide;

namespace {

// With 1024 inputs the mask is 1023, so index 1024 comes back to 0. The unsigned loop counters may
// run past 2^32: that is a multiple of 1024, so the cycle goes on without a jump.
constexpr int mask = inputs - 1;

// ---- checks that the floors see the conversions' arguments ----------------

}  // namespace

// Replays each shared input through the four call recorders, for every lens model, and reports
// whether each recording agreed. The floors are built from these same recorders, so a false result
// means their timings can't be set against the conversions. It sits outside the unnamed
// namespaces, which gives it external linkage.
bool recorded_calls_agree()
{
    const Directions &d = directions();
    const Pixels &p = pixels();
    bool ok = true;
    for (const auto &m : vantro::projection::lens_model_names) {
        const int model = m.code;
        // The float recorders take a context with float storage and the fixed-point recorders one
        // without, so each model needs a pair.
        vantro_context *c = camera(model);
        vantro_context *cx = camera(model, false);
        for (int i = 0; i < inputs; ++i) {
            // Once ok is false the && chain skips the remaining recorder calls, but the loops
            // still run on, so every pair of contexts is deleted before the result is returned.
            ok = ok && forward_call(c, d.pan[i], d.tilt[i]).agrees && inverse_call(c, p.x[i], p.y[i]).agrees &&
                 fixed_forward_call(cx, d.pan_x[i], d.tilt_x[i]).agrees &&
                 fixed_inverse_call(cx, p.x[i], p.y[i]).agrees;
        }
        vantro_context_delete(cx);
        vantro_context_delete(c);
    }
    return ok;
}

namespace {

// ---- float single point -------------------------------------------------------

void to_pixel_f2(benchmark::State &state)
{
    // The context and the inputs are set up before the loop over state, which is the only part
    // timed. The call to directions() matters here too, as the first one builds the vectors.
    vantro_context *c = camera(static_cast<int>(state.range(0)));
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        int x, y;
        const unsigned k = i++ & mask;
        float a = vantro_to_pixel_f2(c, &x, &y, d.pan[k], d.tilt[k]);
        // The return value and both coordinates each get a barrier, so the compiler can't drop the
        // work behind a result that nothing reads.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    vantro_context_delete(c);
}

// Runs the same inputs as to_pixel_f2 but receives float coordinates instead of whole pixels. Both
// are forward conversions, to be compared with floor_forward at stage 0.
void ptz_to_screen(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)));
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        float x, y;
        const unsigned k = i++ & mask;
        float a = vantro_ptz_to_screen(c, &x, &y, d.pan[k], d.tilt[k]);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    vantro_context_delete(c);
}

// range(1) 1: only the calls a batch makes per point (the camera tilt's
// sincos and the normalisers are made once per batch).
void floor_forward(benchmark::State &state)
{
    const int model = static_cast<int>(state.range(0));
    // Stage 0 makes the calls of a single-point conversion, and stage 1 leaves out those a batch
    // makes once. This function must therefore be registered with two arguments.
    const bool per_point = state.range(1) != 0;
    vantro_context *c = camera(model);
    const Directions &d = directions();
    std::vector<ForwardCall> calls;
    // Recording happens ahead of the timed loop, so the loop pays only for reading a record and
    // making the math calls. The context is deleted before timing starts, so nothing in the loop
    // may reach back to it.
    for (int i = 0; i < inputs; ++i)
        calls.push_back(forward_call(c, d.pan[i], d.tilt[i]));
    vantro_context_delete(c);
    unsigned i = 0;
    for (auto _ : state) {
        const ForwardCall &f = calls[i++ & mask];
        double s0, c0, s1, c1, s2, c2;
        fm::sincos(f.dp_rad, &s0, &c0);
        fm::sincos(f.t_rad, &s1, &c1);
        // The zeros let one dep() expression below serve both stages: at stage 1 it waits on two
        // constants, which costs no math call.
        s2 = c2 = 0.0;
        if (!per_point)
            fm::sincos(f.k_rad, &s2, &c2);
        // The root is taken of the recorded f.w, not of a value worked out from the sines. dep()
        // leaves that value as it is and only makes the root wait for the sincos results, as it
        // must in the conversion.
        double r = std::sqrt(dep(f.w, s0, c0, s1, c1, s2, c2));
        double t = std::asin(dep(f.r, r));
        // A model whose recording has no radial law makes no such call, so its floor must not make
        // one either. Where there is one, its argument waits for the arcsine, which in turn waited
        // for the root.
        float g = f.laws.radial ? radial_law(f.laws.fn, dep(f.laws.g, t)) : 0.0f;
        // The two normaliser calls take no dep() because their arguments don't come from the
        // point's chain. They may overlap with it in the processor, so adding a dependency would
        // make the floor too slow.
        if (!per_point)
            g += radial_law(f.laws.fn, f.laws.kh) + radial_law(f.laws.fn, f.laws.kv);
        benchmark::DoNotOptimize(g);
    }
}

// The inverse direction: whole pixels go in and a float pan and tilt come out. Its single-point
// floor is floor_inverse at stage 0.
void to_ptz_f(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)));
    const Pixels &p = pixels();
    unsigned i = 0;
    for (auto _ : state) {
        float pan, tilt;
        const unsigned k = i++ & mask;
        vantro_to_ptz_f(c, &pan, &tilt, p.x[k], p.y[k]);
        benchmark::DoNotOptimize(pan);
        benchmark::DoNotOptimize(tilt);
    }
    vantro_context_delete(c);
}

// Same loop and pixels as to_ptz_f, for the _rel form of the conversion, so the difference between
// the two timings is the difference between the two calls.
void to_ptz_f_rel(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)));
    const Pixels &p = pixels();
    unsigned i = 0;
    for (auto _ : state) {
        float pan, tilt;
        const unsigned k = i++ & mask;
        vantro_to_ptz_f_rel(c, &pan, &tilt, p.x[k], p.y[k]);
        benchmark::DoNotOptimize(pan);
        benchmark::DoNotOptimize(tilt);
    }
    vantro_context_delete(c);
}

void floor_inverse(benchmark::State &state)
{
    const int model = static_cast<int>(state.range(0));
    // As in floor_forward, stage 1 drops the calls that don't depend on the pixel: both
    // normalisers, and the cosine and root behind sk.
    const bool per_point = state.range(1) != 0;
    vantro_context *c = camera(model);
    const Pixels &p = pixels();
    std::vector<InverseCall> calls;
    for (int i = 0; i < inputs; ++i)
        calls.push_back(inverse_call(c, p.x[i], p.y[i]));
    vantro_context_delete(c);
    unsigned i = 0;
    for (auto _ : state) {
        const InverseCall &f = calls[i++ & mask];
        // At stage 1 these stay 0 and the dep() on them adds no call. They never change the
        // argument of the root, which is the recorded f.rho2 at either stage.
        float kh = 0.0f, kv = 0.0f;
        if (!per_point) {
            kh = radial_law(f.norm_fn, f.kh);
            kv = radial_law(f.norm_fn, f.kv);
        }
        // From here each call waits for the one before: the root, then the angle law, then the
        // sine and second root that give z.
        float rho = fm::sqrtf(dep(f.rho2, kh, kv));
        float theta = inverse_law(f.angle_fn, dep(f.rho, rho));
        // The recording decides the branch. A small case takes one double root straight after the
        // law, while the other takes a sine and a float root. Using one branch for both would give
        // some pixels a wrong number of calls.
        float z = f.small ? static_cast<float>(std::sqrt(dep(f.zarg_d, theta)))
                          : fm::sqrtf(dep(f.zarg, fm::sinf(dep(f.theta, theta))));
        float sk = 0.0f;
        if (!per_point)
            sk = fm::sqrtf(dep(f.sk_arg, fm::cosf(f.k_rad)));
        // The arcsine and the arctangent both wait for z and sk but not for each other, so they
        // may overlap. Without a ratio no arctangent is made, and 0 stands in for its result.
        double t = std::asin(dep(f.up, z, sk));
        double o = f.has_ratio ? std::atan(dep(f.ratio, z, sk)) : 0.0;
        benchmark::DoNotOptimize(t + o);
    }
}

// ---- float batches ---------------------------------------------------------------

const Directions &batch_directions()
{
    // Built on the first call and then shared by the float and fixed-point batches. Each caller
    // fetches it before its timed loop, so the cost of drawing the points isn't measured. Seed 13
    // gives another sequence than the default seed 7 of directions().
    static const Directions d(batch_points, 13);
    return d;
}

const Pixels &batch_pixels()
{
    // The pixel counterpart of batch_directions(), also built once. Its size must stay
    // batch_points, since the batch calls are given that count along with raw pointers into these
    // vectors.
    static const Pixels p(batch_points, 17);
    return p;
}

void to_pixel_f2_batch(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)));
    const Directions &d = batch_directions();
    // The output arrays are allocated once, outside the loop, and overwritten by each iteration,
    // so allocation isn't part of the time per point.
    std::vector<int> x(batch_points), y(batch_points);
    std::vector<float> a(batch_points);
    for (auto _ : state) {
        vantro_to_pixel_f2_batch(c, x.data(), y.data(), a.data(), d.pan.data(), d.tilt.data(), batch_points);
        // The barrier makes the compiler treat memory as read and changed, so the stores into the
        // output arrays can't be removed or merged across iterations.
        benchmark::ClobberMemory();
    }
    // One iteration converts batch_points points, so the items are iterations times points: 50
    // iterations of 100,000 make 5,000,000. Without this the report would give only the time of a
    // whole batch.
    state.SetItemsProcessed(state.iterations() * batch_points);
    vantro_context_delete(c);
}

// The batch form of ptz_to_screen. All three outputs are float here, where to_pixel_f2_batch has
// int coordinates.
void ptz_to_screen_batch(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)));
    const Directions &d = batch_directions();
    std::vector<float> x(batch_points), y(batch_points), a(batch_points);
    for (auto _ : state) {
        vantro_ptz_to_screen_batch(c, x.data(), y.data(), a.data(), d.pan.data(), d.tilt.data(), batch_points);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
    vantro_context_delete(c);
}

// The batch form of to_ptz_f, whose floor is floor_inverse at stage 1, where the once-per-batch
// calls are left out.
void to_ptz_f_batch(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)));
    const Pixels &p = batch_pixels();
    std::vector<float> pan(batch_points), tilt(batch_points);
    for (auto _ : state) {
        vantro_to_ptz_f_batch(c, pan.data(), tilt.data(), p.x.data(), p.y.data(), batch_points);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
    vantro_context_delete(c);
}

// Uses the same batch pixels as to_ptz_f_batch, so the two batch timings can be compared directly.
void to_ptz_f_rel_batch(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)));
    const Pixels &p = batch_pixels();
    std::vector<float> pan(batch_points), tilt(batch_points);
    for (auto _ : state) {
        vantro_to_ptz_f_rel_batch(c, pan.data(), tilt.data(), p.x.data(), p.y.data(), batch_points);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
    vantro_context_delete(c);
}

// ---- fixed point -------------------------------------------------------------------

void to_pixel_x2(benchmark::State &state)
{
    // Passing false selects fixed-point storage in the context. The directions are those of
    // to_pixel_f2 scaled by 65536, so the fixed and float timings cover the same part of the view.
    vantro_context *c = camera(static_cast<int>(state.range(0)), false);
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        int x, y;
        const unsigned k = i++ & mask;
        q16 a = vantro_to_pixel_x2(c, &x, &y, d.pan_x[k], d.tilt_x[k]);
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    vantro_context_delete(c);
}

void floor_to_pixel_x2(benchmark::State &state)
{
    const int model = static_cast<int>(state.range(0));
    vantro_context *c = camera(model, false);
    const Directions &d = directions();
    std::vector<FixedForwardCall> calls;
    // Records through the fixed-point context, since the q16 arguments come from q16 steps and can
    // differ in their last bits from the float ones.
    for (int i = 0; i < inputs; ++i)
        calls.push_back(fixed_forward_call(c, d.pan_x[i], d.tilt_x[i]));
    unsigned i = 0;
    for (auto _ : state) {
        const FixedForwardCall &f = calls[i++ & mask];
        // Sine and cosine are separate calls here, where the float floor gets both from one
        // sincos. All six must finish before the root that follows, which the dep() below
        // enforces.
        const q16 ct = fx_cosx(f.tr, 16), st = fx_sinx(f.tr, 16), cd = fx_cosx(f.dr, 16), sd = fx_sinx(f.dr, 16);
        const q16 ck = fx_cosx(f.kr, 16), sk = fx_sinx(f.kr, 16);
        const q16 r = fx_sqrtx(dep(f.rr, ct, st, cd, sd, ck, sk), 16);
        // After the q16 root the rest is float: the arcsine and the radial law are the float
        // functions, so the floor makes float calls here too.
        float t = fm::asinf(dep(f.r, r));
        float g = f.laws.radial ? radial_law(f.laws.fn, dep(f.laws.g, t)) : 0.0f;
        // There is no stage argument in this floor, so both normalisers are made in every
        // iteration.
        float n = radial_law(f.laws.fn, f.laws.kh) + radial_law(f.laws.fn, f.laws.kv);
        benchmark::DoNotOptimize(g + n);
    }
    vantro_context_delete(c);
}

// The fixed-point twin of to_ptz_f on the same pixels, with pan and tilt returned as q16.
// floor_to_ptz_x is its floor.
void to_ptz_x(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)), false);
    const Pixels &p = pixels();
    unsigned i = 0;
    for (auto _ : state) {
        q16 pan, tilt;
        const unsigned k = i++ & mask;
        vantro_to_ptz_x(c, &pan, &tilt, p.x[k], p.y[k]);
        benchmark::DoNotOptimize(pan);
        benchmark::DoNotOptimize(tilt);
    }
    vantro_context_delete(c);
}

// The fixed-point twin of to_ptz_f_rel, with the same pixels and barriers as to_ptz_x.
void to_ptz_x_rel(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)), false);
    const Pixels &p = pixels();
    unsigned i = 0;
    for (auto _ : state) {
        q16 pan, tilt;
        const unsigned k = i++ & mask;
        vantro_to_ptz_x_rel(c, &pan, &tilt, p.x[k], p.y[k]);
        benchmark::DoNotOptimize(pan);
        benchmark::DoNotOptimize(tilt);
    }
    vantro_context_delete(c);
}

void floor_to_ptz_x(benchmark::State &state)
{
    const int model = static_cast<int>(state.range(0));
    vantro_context *c = camera(model, false);
    const Pixels &p = pixels();
    std::vector<FixedInverseCall> calls;
    for (int i = 0; i < inputs; ++i)
        calls.push_back(fixed_inverse_call(c, p.x[i], p.y[i]));
    unsigned i = 0;
    for (auto _ : state) {
        const FixedInverseCall &f = calls[i++ & mask];
        // Both normalisers come first because the root after them waits for their results, as in
        // stage 0 of floor_inverse.
        const float nh = radial_law(f.norm_fn, f.kh), nv = radial_law(f.norm_fn, f.kv);
        const q16 rho = fx_sqrtx(dep(f.q, nh, nv), 16);
        // The float law: the conversions around the q16 form are not calls.
        const float th = inverse_law(f.angle_fn, dep(f.rho, rho));
        // A small case makes no sine call, so s stays 0. The root for z waits for th as well as s,
        // and so still follows the angle law when the sine is skipped.
        q16 s = 0;
        if (!f.small)
            s = fx_sinx(dep(f.theta, th), 16);
        const q16 z = fx_sqrtx(dep(f.zarg, s, th), 16);
        const q16 ck = fx_cosx(f.kr, 16);
        const q16 sk = fx_sqrtx(dep(f.skarg, ck), 16);
        // The last two calls are the double arcsine and arctangent even in this fixed-point floor.
        // Their recorded arguments only wait for the q16 roots.
        double t = std::asin(dep(f.up, z, sk));
        double o = f.has_ratio ? std::atan(dep(f.ratio, z, sk)) : 0.0;
        benchmark::DoNotOptimize(t + o);
    }
    vantro_context_delete(c);
}

// The fixed-point batch reads the q16 copies held in batch_directions(), so no conversion from
// float falls inside the timed loop.
void to_pixel_x2_batch(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)), false);
    const Directions &d = batch_directions();
    std::vector<int> x(batch_points), y(batch_points);
    std::vector<q16> a(batch_points);
    for (auto _ : state) {
        vantro_to_pixel_x2_batch(c, x.data(), y.data(), a.data(), d.pan_x.data(), d.tilt_x.data(), batch_points);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
    vantro_context_delete(c);
}

// Takes the same whole pixels as to_ptz_f_batch, with q16 outputs, so only the arithmetic and the
// output type differ between the two.
void to_ptz_x_batch(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)), false);
    const Pixels &p = batch_pixels();
    std::vector<q16> pan(batch_points), tilt(batch_points);
    for (auto _ : state) {
        vantro_to_ptz_x_batch(c, pan.data(), tilt.data(), p.x.data(), p.y.data(), batch_points);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
    vantro_context_delete(c);
}

// The _rel form of to_ptz_x_batch. As there, the count passed must match the length of every
// vector.
void to_ptz_x_rel_batch(benchmark::State &state)
{
    vantro_context *c = camera(static_cast<int>(state.range(0)), false);
    const Pixels &p = batch_pixels();
    std::vector<q16> pan(batch_points), tilt(batch_points);
    for (auto _ : state) {
        vantro_to_ptz_x_rel_batch(c, pan.data(), tilt.data(), p.x.data(), p.y.data(), batch_points);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * batch_points);
    vantro_context_delete(c);
}

// ---- angle utilities -----------------------------------------------------------------

void pan_delta(benchmark::State &state)
{
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        // Each pan is paired with the next one. The second mask is needed at the end, where k is
        // 1023 and k + 1 must come back to 0 instead of reading past the vector.
        benchmark::DoNotOptimize(vantro_get_pan_delta(d.pan[k], d.pan[(k + 1) & mask]));
    }
}

void pan_delta_x(benchmark::State &state)
{
    // Same pairs as pan_delta, taken from the q16 copies of the pans.
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        benchmark::DoNotOptimize(vantro_get_pan_delta_x(d.pan_x[k], d.pan_x[(k + 1) & mask]));
    }
}

void wrap_pan(benchmark::State &state)
{
    // The factor 9 stretches pans of about -20 to 60 degrees to about -180 to 540, so the inputs
    // cover two full turns and not just angles that are already in range.
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vantro_wrap_pan(d.pan[i++ & mask] * 9.0f));
}

void great_circle(benchmark::State &state)
{
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        // The two points are neighbours in the input list, with l wrapping from 1023 to 0.
        // floor_great_circle must pair them the same way, or its arguments would belong to other
        // points.
        const unsigned k = i++ & mask, l = (k + 1) & mask;
        benchmark::DoNotOptimize(vantro_get_great_circle(d.pan[k], d.tilt[k], d.pan[l], d.tilt[l]));
    }
}

void floor_great_circle(benchmark::State &state)
{
    const Directions &d = directions();
    struct Args {
        double t1, t2, dl, c;
    };
    std::vector<Args> args;
    for (int k = 0; k < inputs; ++k) {
        const int l = (k + 1) & mask;
        // The pan difference comes from the library's own function, ahead of the timed loop: it is
        // part of the conversion's cost but not one of the math calls the floor counts.
        const float delta = vantro_get_pan_delta(d.pan[k], d.pan[l]);
        Args a{d.tilt[k] * dtor, d.tilt[l] * dtor, delta * dtor, 0};
        double s1, c1, s2, c2;
        fm::sincos(a.t1, &s1, &c1);
        fm::sincos(a.t2, &s2, &c2);
        // Rounding can push the cosine of nearly equal directions just above 1, where acos returns
        // NaN, so it is clamped. The value is worked out once here and replayed in the loop.
        a.c = fm::clamp_unit(s1 * s2 + (c1 * c2) * std::cos(a.dl));
        args.push_back(a);
    }
    unsigned i = 0;
    for (auto _ : state) {
        const Args &a = args[i++ & mask];
        double s1, c1, s2, c2;
        fm::sincos(a.t1, &s1, &c1);
        fm::sincos(a.t2, &s2, &c2);
        const double cd = std::cos(a.dl);
        // acos takes the prepared a.c but waits for both sincos and the cosine, as it would if the
        // argument had just been built from them.
        benchmark::DoNotOptimize(std::acos(dep(a.c, s1, c1, s2, c2, cd)));
    }
}

void great_circle_x(benchmark::State &state)
{
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask, l = (k + 1) & mask;
        benchmark::DoNotOptimize(vantro_get_great_circle_x(d.pan_x[k], d.tilt_x[k], d.pan_x[l], d.tilt_x[l]));
    }
}

void floor_great_circle_x(benchmark::State &state)
{
    const Directions &d = directions();
    struct Args {
        q16 d, r1, r2, c;
    };
    std::vector<Args> args;
    for (int k = 0; k < inputs; ++k) {
        const int l = (k + 1) & mask;
        // The factor 1144 turns q16 degrees into q16 radians: 60 degrees gives 60 * 1144 = 68640,
        // which is 1.0474 in q16, against 1.0472 exactly.
        Args a{q16_mul(vantro_get_pan_delta_x(d.pan_x[k], d.pan_x[l]), 1144), q16_mul(d.tilt_x[k], 1144),
               q16_mul(d.tilt_x[l], 1144), 0};
        q16 c = q16_add(q16_mul(fx_cosx(a.d, 16), q16_mul(fx_cosx(a.r1, 16), fx_cosx(a.r2, 16))),
                        q16_mul(fx_sinx(a.r1, 16), fx_sinx(a.r2, 16)));
        // In q16 the value 65536 is 1.0, so this holds the arccosine's argument within -1 to 1
        // when rounding in the products carries the sum past either end.
        a.c = c > 65536 ? 65536 : c < -65536 ? -65536 : c;
        args.push_back(a);
    }
    unsigned i = 0;
    for (auto _ : state) {
        const Args &a = args[i++ & mask];
        const q16 c0 = fx_cosx(a.d, 16), c1 = fx_cosx(a.r1, 16), c2 = fx_cosx(a.r2, 16);
        const q16 s1 = fx_sinx(a.r1, 16), s2 = fx_sinx(a.r2, 16);
        benchmark::DoNotOptimize(fx_acosx(dep(a.c, c0, c1, c2, s1, s2), 16));
    }
}

void zoom_magnification(benchmark::State &state)
{
    unsigned i = 0;
    for (auto _ : state) {
        // The field of view climbs from 2.0 in steps of 0.05 to 53.15 degrees, then starts again.
        // It stays below the reference of 60, and changing it on each pass keeps the call from
        // being computed once.
        const float fov = 2.0f + static_cast<float>(i++ & mask) * 0.05f;
        benchmark::DoNotOptimize(vantro_get_zoom_magnification_f(fov, 60.0f));
    }
}

void floor_zoom_magnification(benchmark::State &state)
{
    unsigned i = 0;
    const float half_dtor = dtor * 0.5f;
    for (auto _ : state) {
        const float fov = 2.0f + static_cast<float>(i++ & mask) * 0.05f;
        float s, c, s2, c2;
        fm::sincosf(fov * half_dtor, &s, &c);
        // The reference angle is the same in each iteration, so without opaque() the compiler
        // could work out this sincosf ahead of the loop and the floor would be short of a call.
        // Adding the four results below only keeps them all in use.
        fm::sincosf(opaque(60.0f) * half_dtor, &s2, &c2);
        benchmark::DoNotOptimize(s + c + s2 + c2);
    }
}

void zoom_magnification_x(benchmark::State &state)
{
    unsigned i = 0;
    for (auto _ : state) {
        // The q16 step 3277 is 3277 / 65536 = 0.050003 degrees, which makes this sweep match the
        // float one: it ends at 53.153 instead of 53.15.
        const q16 fov = q16_from_int(2) + static_cast<q16>(i++ & mask) * 3277;
        benchmark::DoNotOptimize(vantro_get_zoom_magnification(fov, q16_from_int(60)));
    }
}

// The q16 form: the sine and cosine of both half angles.
void floor_zoom_magnification_x(benchmark::State &state)
{
    unsigned i = 0;
    for (auto _ : state) {
        const q16 fov = q16_from_int(2) + static_cast<q16>(i++ & mask) * 3277;
        // 572 is half of the 1144 used for whole angles, so one product both halves the angle and
        // turns it into radians: 60 degrees gives 34320, or 0.5237.
        const q16 h = q16_mul(fov, 572), r = q16_mul(q16_from_int(60), 572);
        benchmark::DoNotOptimize(fx_sinx(h, 16) + fx_cosx(r, 16) + fx_cosx(h, 16) + fx_sinx(r, 16));
    }
}

void zoom_fov(benchmark::State &state)
{
    unsigned i = 0;
    for (auto _ : state) {
        // The magnification runs from 1.00 to 11.23 in steps of 0.01. It never reaches 0, which
        // matters because the floor divides by it.
        const float m = 1.0f + static_cast<float>(i++ & mask) * 0.01f;
        float h, v;
        benchmark::DoNotOptimize(vantro_get_zoom_fov(m, 60.0f, 16.0f / 9.0f, &h, &v));
        benchmark::DoNotOptimize(h);
    }
}

void floor_zoom_fov(benchmark::State &state)
{
    unsigned i = 0;
    for (auto _ : state) {
        const float m = 1.0f + static_cast<float>(i++ & mask) * 0.01f;
        const float t = fm::tanf((opaque(60.0f) * 0.5f) * dtor);
        const float q = t / m;
        // Dividing by the aspect ratio gives the vertical half angle's tangent. At m = 2 the
        // tangent of 30 degrees, 0.577, becomes q = 0.289 for the horizontal and 0.162 for the
        // vertical.
        benchmark::DoNotOptimize(fm::atanf(q) + fm::atanf(q / (16.0f / 9.0f)));
    }
}

void zoom_fov_x(benchmark::State &state)
{
    unsigned i = 0;
    for (auto _ : state) {
        // The step of 655 is 0.009995 in q16, so the last magnification is 11.224, close to the
        // float sweep's 11.23.
        const q16 m = q16_from_int(1) + static_cast<q16>(i++ & mask) * 655;
        q16 h, v;
        vantro_get_zoom_fov_x(m, q16_from_int(60), q16_div(q16_from_int(16), q16_from_int(9)), &h, &v);
        benchmark::DoNotOptimize(h + v);
    }
}

// The q16 form: the reference's half-angle sine and cosine, then two atanf.
void floor_zoom_fov_x(benchmark::State &state)
{
    unsigned i = 0;
    for (auto _ : state) {
        const q16 m = q16_from_int(1) + static_cast<q16>(i++ & mask) * 655;
        const q16 half = q16_mul(q16_from_int(30), 1144);
        const q16 t = q16_div(dep(fx_sinx(half, 16), m), fx_cosx(half, 16));
        const q16 q = q16_div(t, m);
        // The conversion is given the ratio 16 / 9 in q16, and 16 * 65536 / 9 = 116508.4 gives the
        // constant used here. If the ratio in zoom_fov_x changes, this number must change with it.
        benchmark::DoNotOptimize(fm::atanf(q16_to_float(q)) + fm::atanf(q16_to_float(q16_div(q, 116508))));
    }
}

void ptz_to_cartesian(benchmark::State &state)
{
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        float x, y, z;
        vantro_ptz_to_cartesian_f(&x, &y, &z, d.pan[k], d.tilt[k]);
        // Summing the three outputs makes the result depend on each of them with a single barrier,
        // at the price of two additions.
        benchmark::DoNotOptimize(x + y + z);
    }
}

void floor_ptz_to_cartesian(benchmark::State &state)
{
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        double s1, c1, s2, c2;
        // The first angle is measured from the vertical, so it is 90 degrees less the tilt: a tilt
        // of -15 gives 105 degrees.
        fm::sincos((90.0f - d.tilt[k]) * dtor, &s1, &c1);
        fm::sincos(d.pan[k] * dtor, &s2, &c2);
        benchmark::DoNotOptimize(s1 + c1 + s2 + c2);
    }
}

void cartesian_to_ptz(benchmark::State &state)
{
    const Directions &d = directions();
    std::vector<float> v;
    for (int k = 0; k < inputs; ++k) {
        float x, y, z;
        vantro_ptz_to_cartesian_f(&x, &y, &z, d.pan[k], d.tilt[k]);
        // The vectors lie flat, three floats to a direction, and are computed before timing so
        // that only the way back to pan and tilt is measured.
        v.insert(v.end(), {x, y, z});
    }
    unsigned i = 0;
    for (auto _ : state) {
        // The mask is applied before the factor 3, so k is always the start of a triple and k + 2
        // is at most 3071, the last element.
        const unsigned k = (i++ & mask) * 3;
        float pan, tilt;
        benchmark::DoNotOptimize(vantro_cartesian_to_ptz_f(&pan, &tilt, v[k], v[k + 1], v[k + 2]));
        benchmark::DoNotOptimize(pan + tilt);
    }
}

void floor_cartesian_to_ptz(benchmark::State &state)
{
    const Directions &d = directions();
    std::vector<float> v;
    for (int k = 0; k < inputs; ++k) {
        float x, y, z;
        vantro_ptz_to_cartesian_f(&x, &y, &z, d.pan[k], d.tilt[k]);
        v.insert(v.end(), {x, y, z});
    }
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = (i++ & mask) * 3;
        const float r = fm::sqrtf((v[k + 1] * v[k + 1] + v[k] * v[k]) + v[k + 2] * v[k + 2]);
        const double p = std::atan2(static_cast<double>(v[k + 1]), static_cast<double>(v[k]));
        // The arccosine waits for the root through dep() and the division, while the arctangent
        // needs only the raw components and can overlap with both.
        benchmark::DoNotOptimize(p + fm::acosf(dep(v[k + 2], r) / r));
    }
}

// Creates a float context covering 360 by 180 degrees on 4096 x 2048, which gives the same number
// of pixels per degree both ways. The caller owns the context and must delete it.
vantro_context *panorama()
{
    vantro_context *c = vantro_context_create_f();
    vantro_set_pantilt_f(c, 30.0f, 10.0f);
    vantro_set_horiz_fov_f(c, 360.0f);
    vantro_set_vert_fov_f(c, 180.0f);
    vantro_set_pic_dim(c, 4096, 2048);
    return c;
}

void panorama_to_ptz(benchmark::State &state)
{
    vantro_context *c = panorama();
    const Pixels &p = pixels();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        float pan, tilt;
        // Doubling the shared pixels spreads them over the larger panorama, with x reaching 3838
        // of 4096. floor_panorama_to_ptz doubles them in the same way.
        benchmark::DoNotOptimize(vantro_panorama_spherical_to_remote_ptz(c, &pan, &tilt, 2 * p.x[k], 2 * p.y[k]));
        benchmark::DoNotOptimize(tilt);
    }
    vantro_context_delete(c);
}

// Four sincos (two for the panorama direction, the tilt's and the pan's), one
// asin and one atan2; the arguments follow the panorama's own steps.
void floor_panorama_to_ptz(benchmark::State &state)
{
    const Pixels &p = pixels();
    struct Args {
        double zen, az, t, pn, z, y, x;
    };
    std::vector<Args> args;
    for (int k = 0; k < inputs; ++k) {
        // Maps a column to -180 to 180 degrees: column 2048 gives 0.087890625 * 2048 - 180 = 0.
        // The next line does the same for rows, where row 0 is 90 and row 1024 is 0.
        const float az = ((360.0f * 0.5f) / (4096.0f * 0.5f)) * static_cast<float>(2 * p.x[k]) - 180.0f;
        const float el = 90.0f + (-(90.0f) / (2048.0f * 0.5f)) * static_cast<float>(2 * p.y[k]);
        // The 10 and 30 degrees repeat the tilt and pan set in panorama(), and have to be changed
        // together with them.
        Args a{(90.0f - el) * dtor, az * dtor, -(10.0f * dtor), 30.0f * dtor, 0.3, 0.4, 0.5};
        args.push_back(a);
    }
    unsigned i = 0;
    for (auto _ : state) {
        const Args &a = args[i++ & mask];
        double s[4], c[4];
        fm::sincos(a.zen, &s[0], &c[0]);
        fm::sincos(a.az, &s[1], &c[1]);
        fm::sincos(a.t, &s[2], &c[2]);
        fm::sincos(a.pn, &s[3], &c[3]);
        const double z = fm::clamp_unit(c[2] * c[0] - s[2] * c[1] * s[0]);
        // The value goes through float before the double arcsine, so the argument carries float
        // precision only.
        const double t = std::asin(static_cast<double>(static_cast<float>(z)));
        // The results of the pan's sincos enter only through dep(), which also keeps that call
        // from being dropped as unused.
        benchmark::DoNotOptimize(t + std::atan2(dep(s[1] * s[0], s[3], c[3]), c[1] * s[0] + a.x));
    }
}

// ---- misalignment ------------------------------------------------------------------------

vantro_context *calibrated()
{
    vantro_context *c = camera(2);
    // The context's strings are freed before being replaced, as they would leak otherwise. The new
    // ones come from strdup, so they too are heap memory that free() can release.
    std::free(c->opt_offset);
    std::free(c->mech_offset);
    c->opt_offset = strdup("1,4,-2;10,6,-1;30,9,3");
    c->mech_offset = strdup("-12,6");
    c->pan_rotation_steps = 720;
    c->tilt_rotation_steps = 360;
    c->mo_status = 1;
    // All the fields above must be set before this call, which works from the context. A failure
    // aborts, because the benchmarks that use this context would otherwise time an uncalibrated
    // one.
    if (vantro_set_misalignment_data(c) != 0)
        std::abort();
    return c;
}

void misalignment_offset(benchmark::State &state)
{
    vantro_context *c = calibrated();
    unsigned i = 0;
    for (auto _ : state) {
        float p, t;
        // The mask 31 makes the first argument run from 1 to 32, which takes in the leading
        // numbers 1, 10 and 30 of the three opt_offset groups in calibrated().
        vantro_get_misalignment_offset_f(c, 1.0f + static_cast<float>(i++ & 31), 20.0f, &p, &t);
        benchmark::DoNotOptimize(p + t);
    }
    vantro_context_delete(c);
}

void misalignment_offset_x(benchmark::State &state)
{
    vantro_context *c = calibrated();
    unsigned i = 0;
    for (auto _ : state) {
        q16 p, t;
        // The same 1 to 32 sweep as the float form, converted to q16 inside the loop, so that
        // small conversion is part of the time.
        vantro_get_misalignment_offset(c, q16_from_int(1 + static_cast<int>(i++ & 31)), q16_from_int(20), &p, &t);
        benchmark::DoNotOptimize(p + t);
    }
    vantro_context_delete(c);
}

// The q16 form converts to float and runs the float compensation: the same
// floor.
void misalignment_compensation_x(benchmark::State &state)
{
    vantro_context *c = calibrated();
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        q16 p, t;
        // Adding 60 moves the tilts from about -43 to 13 degrees up to about 17 to 73. The float
        // form adds the same amount, so both see the same angles.
        vantro_compensate_misalignment_offset(c, q16_from_int(12), 1, d.pan_x[k], d.tilt_x[k] + q16_from_int(60),
                                              &p, &t);
        benchmark::DoNotOptimize(p + t);
    }
    vantro_context_delete(c);
}

void misalignment_compensation(benchmark::State &state)
{
    vantro_context *c = calibrated();
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        float p, t;
        // The first two arguments after the context are the same in each pass, so only the pan and
        // tilt vary between calls.
        vantro_compensate_misalignment_offset_f(c, 12.0f, 1, d.pan[k], d.tilt[k] + 60.0f, &p, &t);
        benchmark::DoNotOptimize(p + t);
    }
    vantro_context_delete(c);
}

// The compensation's rotation: two sincosf, two cosf, one asinf, one acos.
void floor_misalignment_compensation(benchmark::State &state)
{
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        // The two offsets are fixed numbers instead of looked-up ones, and opaque() keeps the
        // calls that depend on them inside the loop.
        const float to = opaque(1.5f), po = opaque(-6.2f);
        float sa, ca, sc, cc;
        fm::sincosf(to * dtor, &sa, &ca);
        // Taking the sine and cosine of 90 degrees less the angle swaps them: sc is the cosine of
        // the shifted tilt and cc its sine. At tilt -15 the angle is 45 degrees, and 1.5708 -
        // 0.7854 leaves 0.7854.
        fm::sincosf(static_cast<float>(-(dtor * (d.tilt[k] + 60.0f)) + 1.5707963267948966), &sc, &cc);
        const float m = fm::clamp_unit(sa * sc + ca * cc * fm::cosf(po * dtor));
        const float l = fm::asinf(m);
        // The shifted tilt stays between about 17 and 73 degrees, so cc, its sine, doesn't come
        // near 0 in the division. The clamp keeps rounding from taking the argument outside the
        // arccosine's range.
        const float x = fm::clamp_unit((sa - sc * m) / (cc * fm::cosf(l)));
        benchmark::DoNotOptimize(std::acos(static_cast<double>(x)));
    }
}

// ---- overview lens --------------------------------------------------------------------------

void ovra_to_ptz(benchmark::State &state)
{
    vantro_ovra_context o{};
    // The lens context lives on the stack and is zeroed, then given its defaults before the first
    // conversion. Only the camera context needs deleting at the end.
    set_context_to_default(&o);
    vantro_context *c = camera(2);
    const Pixels &p = pixels();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        float pan, tilt;
        vantro_ovra_to_ptz_f(&o, c, &pan, &tilt, p.x[k], p.y[k]);
        benchmark::DoNotOptimize(pan + tilt);
    }
    vantro_context_delete(c);
}

void floor_ovra_to_ptz(benchmark::State &state)
{
    const Pixels &p = pixels();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        const float dx = 1920.0f * 0.5f - static_cast<float>(p.x[k]);
        const float dy = 1080.0f * 0.5f - static_cast<float>(p.y[k]);
        // On row 540 dy is 0 and the quotient is infinite for any dx but 0, for which atanf
        // returns a quarter turn. The distance from the centre needs no such care.
        benchmark::DoNotOptimize(fm::atanf(std::fabs(dx / dy)) + fm::sqrtf(dx * dx + dy * dy));
    }
}

void ovra_to_pixel(benchmark::State &state)
{
    // Set up like ovra_to_ptz, but in the other direction, from the shared pans and tilts to whole
    // pixels.
    vantro_ovra_context o{};
    set_context_to_default(&o);
    vantro_context *c = camera(2);
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        int x, y;
        vantro_ovra_to_pixel_f(&o, c, &x, &y, d.pan[k], d.tilt[k]);
        benchmark::DoNotOptimize(x + y);
    }
    vantro_context_delete(c);
}

void floor_ovra_to_pixel(benchmark::State &state)
{
    const Directions &d = directions();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        float s, c;
        fm::sincosf(static_cast<float>(static_cast<double>(d.pan[k]) * 0.017453292519943295), &s, &c);
        // The point lies on a circle of 300 pixels around the picture's centre: pan 0 gives sine 0
        // and cosine 1, so x = 960 and y = 540 - 300 = 240. The tilt takes no part, as no call
        // here depends on it.
        benchmark::DoNotOptimize(fm::roundf(s * 300.0f + 960.0f) + fm::roundf(-(c * 300.0f) + 540.0f));
    }
}

// ---- remote camera ------------------------------------------------------------------------------

void to_remote_ptz(benchmark::State &state)
{
    // Here range(0) is the horizontal field of view in whole degrees, not a lens model's code.
    vantro_context *c = remote_camera(static_cast<int>(state.range(0)));
    const Pixels &p = pixels();
    unsigned i = 0;
    for (auto _ : state) {
        const unsigned k = i++ & mask;
        q16 pan, tilt;
        benchmark::DoNotOptimize(vantro_to_remote_ptz(c, &pan, &tilt, p.x[k], p.y[k]));
        benchmark::DoNotOptimize(pan + tilt);
    }
    vantro_context_delete(c);
}

}  // namespace

// VANTRO_BENCH already applies fixed_iterations, and the Apply added here supplies the arguments.
// A benchmark that reads range(0) must get at least one argument this way.
VANTRO_BENCH(to_pixel_f2)->Apply(each_model);
VANTRO_BENCH(ptz_to_screen)->Apply(each_model);
// The stage argument is needed because the floor reads range(1). Registering it with each_model
// would leave that argument missing.
VANTRO_BENCH(floor_forward)->Apply(each_model_and_stage);
VANTRO_BENCH(to_ptz_f)->Apply(each_model);
VANTRO_BENCH(to_ptz_f_rel)->Apply(each_model);
VANTRO_BENCH(floor_inverse)->Apply(each_model_and_stage);
// The batch benchmarks run on the two OpenCV models only, while the single-point ones run on every
// model in the library's list.
VANTRO_BENCH(to_pixel_f2_batch)->Apply(opencv_models);
VANTRO_BENCH(ptz_to_screen_batch)->Apply(opencv_models);
VANTRO_BENCH(to_ptz_f_batch)->Apply(opencv_models);
VANTRO_BENCH(to_ptz_f_rel_batch)->Apply(opencv_models);
VANTRO_BENCH(to_pixel_x2)->Apply(each_model);
VANTRO_BENCH(floor_to_pixel_x2)->Apply(each_model);
VANTRO_BENCH(to_ptz_x)->Apply(each_model);
VANTRO_BENCH(to_ptz_x_rel)->Apply(each_model);
VANTRO_BENCH(floor_to_ptz_x)->Apply(each_model);
VANTRO_BENCH(to_pixel_x2_batch)->Apply(opencv_models);
VANTRO_BENCH(to_ptz_x_batch)->Apply(opencv_models);
VANTRO_BENCH(to_ptz_x_rel_batch)->Apply(opencv_models);
// From here the benchmarks take no argument, because their functions never read range().
VANTRO_BENCH(pan_delta);
VANTRO_BENCH(pan_delta_x);
VANTRO_BENCH(wrap_pan);
VANTRO_BENCH(great_circle);
VANTRO_BENCH(floor_great_circle);
VANTRO_BENCH(great_circle_x);
VANTRO_BENCH(floor_great_circle_x);
VANTRO_BENCH(zoom_magnification);
VANTRO_BENCH(floor_zoom_magnification);
VANTRO_BENCH(zoom_magnification_x);
VANTRO_BENCH(floor_zoom_magnification_x);
VANTRO_BENCH(zoom_fov);
VANTRO_BENCH(floor_zoom_fov);
VANTRO_BENCH(zoom_fov_x);
VANTRO_BENCH(floor_zoom_fov_x);
VANTRO_BENCH(ptz_to_cartesian);
VANTRO_BENCH(floor_ptz_to_cartesian);
VANTRO_BENCH(cartesian_to_ptz);
VANTRO_BENCH(floor_cartesian_to_ptz);
VANTRO_BENCH(panorama_to_ptz);
VANTRO_BENCH(floor_panorama_to_ptz);
VANTRO_BENCH(misalignment_offset);
VANTRO_BENCH(misalignment_offset_x);
VANTRO_BENCH(misalignment_compensation);
VANTRO_BENCH(misalignment_compensation_x);
VANTRO_BENCH(floor_misalignment_compensation);
VANTRO_BENCH(ovra_to_ptz);
VANTRO_BENCH(floor_ovra_to_ptz);
VANTRO_BENCH(ovra_to_pixel);
VANTRO_BENCH(floor_ovra_to_pixel);
// Two fields of view: 60 degrees pairs with 33 vertically and 110 with 61, since remote_camera()
// computes hfov * 9 / 16 in whole numbers.
VANTRO_BENCH(to_remote_ptz)->Arg(60)->Arg(110);

}  // namespace bench

#ifndef VANTRO_MINI_BENCHMARK
// The order of the steps matters. The model list is printed first, so scripts get it without
// running the check or having the option rejected as unknown. The recordings are checked next, so
// a mismatch ends the run with status 1 before any timing is printed.
int main(int argc, char **argv)
{
    if (bench::print_lens_models(argc, argv))
        return 0;
    if (!bench::recorded_calls_agree()) {
        std::fprintf(stderr, "a floor no longer makes its conversion's calls: the kernels run here differ from the library's\n");
        return 1;
    }
    // Initialize removes the options it knows from argv, so whatever is left for the next call to
    // find is a mistyped or unsupported one, and the run stops with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
#endif
