#include "misalignment/offset.h"

#include <cmath>
#include <cstdint>

#include "context/context.h"
#include "misalignment/load.h"
#include "numbers/numeric.h"

namespace vantro::misalignment {
namespace {

// The table with its zoom column read in one number form, so that both forms
// choose their segment by the same code.
template <class Zoom>
struct Table {
    const mo_entry *entries;
    int32_t count;
    Zoom (*zoom_of)(const mo_entry &);
};

// Where in the table a zoom falls.
struct Position {
    int32_t entry;     // the offsets of this entry as they stand ...
    bool interpolate;  // ... unless set: between this entry and the next
};

// Below the first calibration point the first entry's offsets hold, the
// mirror of there being no extrapolation above the table. A single entry
// holds at every zoom; a segment with two equal zooms gives its first entry.
template <class Zoom>
Position locate(const Table<Zoom> &t, Zoom zoom)
{
    const int32_t n = t.count;
    if (n == 1 || zoom < t.zoom_of(t.entries[0]))
        return {0, false};
    int32_t i = n - 2;
    for (int32_t k = 0; k <= n - 3; ++k) {
        if (t.zoom_of(t.entries[k]) <= zoom && zoom < t.zoom_of(t.entries[k + 1])) {
            i = k;
            break;
        }
    }
    const Zoom lo = t.zoom_of(t.entries[i]);
    const Zoom hi = t.zoom_of(t.entries[i + 1]);
    if (zoom > hi)
        return {i + 1, false};
    if (lo == hi)
        return {i, false};
    return {i, true};
}

float zoom_as_float(const mo_entry &e) { return e.zoom.f; }
float zoom_q16_as_float(const mo_entry &e) { return q16_to_float(e.zoom.x); }
q16 zoom_as_q16(const mo_entry &e) { return e.zoom.x; }
q16 zoom_float_as_q16(const mo_entry &e) { return q16_from_float(e.zoom.f); }

// Whether there is a calibration to look offsets up in, after loading it if
// it is still missing.
bool have_table(vantro_context &ctx)
{
    if (ctx.mo_status == 0)
        load_data(ctx);
    return ctx.mo_status == 1 && ctx.mo_count > 0 && ctx.mo_table != nullptr;
}

// A step count of 0 means the file did not say how many steps make a turn:
// that axis is taken as uncalibrated (offset 0) instead of dividing by zero.
float steps_to_deg_f(float steps, uint32_t steps_per_turn)
{
    if (steps_per_turn == 0)
        return 0.0f;
    return (steps * 360.0f) / static_cast<float>(steps_per_turn);
}

q16 steps_to_deg_x(q16 steps, uint32_t steps_per_turn)
{
    if (steps_per_turn == 0)
        return 0;
    return q16_from_float((q16_to_float(steps) * 360.0f) / static_cast<float>(steps_per_turn));
}

constexpr q16 deg(int d) { return q16_from_int(d); }

}  // namespace

Offset<float> offset_f(vantro_context &ctx, float zoom, float tilt_deg)
{
    if (!have_table(ctx))
        return {0.0f, 0.0f};
    const Table<float> t{ctx.mo_table, ctx.mo_count,
                         context::float_mode(ctx) ? zoom_as_float : zoom_q16_as_float};
    const Position at = locate(t, zoom);
    const mo_entry &a = t.entries[at.entry];
    float pan_steps = static_cast<float>(a.pan_offset);
    float tilt_steps = static_cast<float>(a.tilt_offset);
    if (at.interpolate) {
        const mo_entry &b = t.entries[at.entry + 1];
        const float f = (zoom - t.zoom_of(a)) / (t.zoom_of(b) - t.zoom_of(a));
        pan_steps = pan_steps + static_cast<float>(wrapping_sub(b.pan_offset, a.pan_offset)) * f;
        tilt_steps = tilt_steps + static_cast<float>(wrapping_sub(b.tilt_offset, a.tilt_offset)) * f;
    }
    return fade_f({steps_to_deg_f(pan_steps, ctx.pan_rotation_steps),
                   steps_to_deg_f(tilt_steps, ctx.tilt_rotation_steps)},
                  tilt_deg);
}

Offset<q16> offset_x(vantro_context &ctx, q16 zoom, q16 tilt_deg)
{
    if (!have_table(ctx))
        return {0, 0};
    const Table<q16> t{ctx.mo_table, ctx.mo_count, context::float_mode(ctx) ? zoom_float_as_q16 : zoom_as_q16};
    const Position at = locate(t, zoom);
    const mo_entry &a = t.entries[at.entry];
    q16 pan_steps = q16_from_int(a.pan_offset);
    q16 tilt_steps = q16_from_int(a.tilt_offset);
    if (at.interpolate) {
        const mo_entry &b = t.entries[at.entry + 1];
        const q16 f = q16_div(q16_sub(zoom, t.zoom_of(a)), q16_sub(t.zoom_of(b), t.zoom_of(a)));
        pan_steps = q16_add(pan_steps, q16_mul(q16_from_int(wrapping_sub(b.pan_offset, a.pan_offset)), f));
        tilt_steps = q16_add(tilt_steps, q16_mul(q16_from_int(wrapping_sub(b.tilt_offset, a.tilt_offset)), f));
    }
    Offset<q16> o{steps_to_deg_x(pan_steps, ctx.pan_rotation_steps),
                  steps_to_deg_x(tilt_steps, ctx.tilt_rotation_steps)};

    // The same ranges as the float form, on the raw value.
    if ((tilt_deg >= deg(-95) && tilt_deg <= deg(-85)) || (tilt_deg >= deg(85) && tilt_deg <= deg(95))) {
        o = {0, 0};
    } else if ((tilt_deg > deg(-110) && tilt_deg < deg(-95)) || (tilt_deg > deg(-85) && tilt_deg < deg(-70))) {
        const q16 from_nadir = q16_add(tilt_deg, q16_deg90);
        const q16 d = q16_sub(from_nadir < 0 ? q16_neg(from_nadir) : from_nadir, deg(5));
        const q16 w = q16_div(d, deg(15));
        o = {q16_mul(o.pan, w), q16_mul(o.tilt, w)};
    }
    return o;
}

}  // namespace vantro::misalignment
