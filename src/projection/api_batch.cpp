// The C interface of the projections over arrays of points: the camera's
// part once per call, then exactly the per-point steps of the single-point
// functions (api.cpp), run stage by stage over blocks of points (the dewarp
// mapping of the relative fixed-point form point by point: it has no calls
// to overlap). On x86-64 with AVX2 and FMA the float batches make their
// math calls four points at a time (vector_batch.h).
#include <cmath>
#include <cstddef>

#include "projection/forward.h"
#include "projection/inverse.h"
#include "projection/vector_batch.h"

using namespace vantro;
using namespace vantro::projection;

namespace {

// Which NaN a result is (its sign) depends on which operand of a sum or
// product of two NaNs the compiled code holds first, not on the values: the
// vector path takes a point that ends in NaN from the single call,
// single(i), which writes that point's outputs.
bool ends_in_nan(const Projected<float> &p)
{
    return std::isnan(p.screen.x) || std::isnan(p.screen.y) || std::isnan(p.off_axis_deg);
}

bool ends_in_nan(const Seen<float> &seen) { return std::isnan(seen.pan_deg) || std::isnan(seen.tilt_deg); }

// The forward float batch on the vector path where it runs, else the scalar
// one.
template <class Out, class Single>
void project_f(const ForwardView<float> &view, const float *pan, const float *tilt, size_t count, const Out &out,
               const Single &single)
{
    if (!vector::enabled()) {
        Forward::project_points(view, pan, tilt, count, out);
        return;
    }
    vector::project_points(view, pan, tilt, count, [&](size_t i, const Projected<float> &p) {
        if (ends_in_nan(p))
            single(i);
        else
            out(i, p);
    });
}

// The same for the inverse float batches.
template <class Place, class Out, class Single>
void unproject_f(const InverseView<float> &view, size_t count, const Place &place, const Out &out,
                 const Single &single)
{
    if (!vector::enabled()) {
        Inverse::unproject_points(view, count, place, out);
        return;
    }
    vector::unproject_points(view, count, place, [&](size_t i, const Seen<float> &seen) {
        if (ends_in_nan(seen))
            single(i);
        else
            out(i, seen);
    });
}

}  // namespace

extern "C" {

// ---- float -----------------------------------------------------------------

VANTRO_API void vantro_ptz_to_screen_batch(const vantro_context *ctx, float *sx, float *sy, float *off_axis,
                                           const float *pan, const float *tilt, size_t count) noexcept
{
    const auto out = [&](size_t i, const Projected<float> &p) {
        sx[i] = p.screen.x;
        sy[i] = p.screen.y;
        if (off_axis != nullptr)
            off_axis[i] = p.off_axis_deg;
    };
    project_f(Forward::view_f(*ctx), pan, tilt, count, out, [&](size_t i) {
        const float a = vantro_ptz_to_screen(ctx, &sx[i], &sy[i], pan[i], tilt[i]);
        if (off_axis != nullptr)
            off_axis[i] = a;
    });
}

VANTRO_API void vantro_to_pixel_f2_batch(const vantro_context *ctx, int *px, int *py, float *off_axis,
                                         const float *pan, const float *tilt, size_t count) noexcept
{
    const int width = ctx->pic_width;
    const int height = ctx->pic_height;
    const auto out = [&](size_t i, const Projected<float> &p) {
        const Pixel pixel = screen_to_pixels(width, height, p.screen);
        px[i] = pixel.x;
        py[i] = pixel.y;
        if (off_axis != nullptr)
            off_axis[i] = p.off_axis_deg;
    };
    project_f(Forward::view_f(*ctx), pan, tilt, count, out, [&](size_t i) {
        const float a = vantro_to_pixel_f2(ctx, &px[i], &py[i], pan[i], tilt[i]);
        if (off_axis != nullptr)
            off_axis[i] = a;
    });
}

VANTRO_API void vantro_to_ptz_f_batch(const vantro_context *ctx, float *pan, float *tilt, const int *px,
                                      const int *py, size_t count) noexcept
{
    const int width = ctx->pic_width;
    const int height = ctx->pic_height;
    const auto place = [&](size_t i) { return pixels_to_screen(width, height, {px[i], py[i]}); };
    const auto out = [&](size_t i, const Seen<float> &seen) {
        pan[i] = seen.pan_deg;
        tilt[i] = seen.tilt_deg;
    };
    unproject_f(Inverse::view_f(*ctx), count, place, out,
                [&](size_t i) { vantro_to_ptz_f(ctx, &pan[i], &tilt[i], px[i], py[i]); });
}

VANTRO_API void vantro_to_ptz_f_rel_batch(const vantro_context *ctx, float *dpan, float *dtilt, const int *px,
                                          const int *py, size_t count) noexcept
{
    const int width = ctx->pic_width;
    const int height = ctx->pic_height;
    const InverseView<float> view = Inverse::view_f(*ctx);
    const auto place = [&](size_t i) { return pixels_to_screen(width, height, {px[i], py[i]}); };
    const auto out = [&](size_t i, const Seen<float> &seen) {
        dpan[i] = angles::reduce_turn_once(seen.pan_deg - view.cam_pan_deg);
        dtilt[i] = angles::reduce_turn_once(seen.tilt_deg - view.cam_tilt_deg);
    };
    unproject_f(view, count, place, out,
                [&](size_t i) { vantro_to_ptz_f_rel(ctx, &dpan[i], &dtilt[i], px[i], py[i]); });
}

// ---- fixed point ---------------------------------------------------------

VANTRO_API void vantro_to_pixel_x2_batch(const vantro_context *ctx, int *px, int *py, q16 *off_axis, const q16 *pan,
                                         const q16 *tilt, size_t count) noexcept
{
    Forward::project_points(Forward::view_x(*ctx), pan, tilt, count, [&](size_t i, const Projected<q16> &p) {
        px[i] = p.pixel.x;
        py[i] = p.pixel.y;
        if (off_axis != nullptr)
            off_axis[i] = p.off_axis_deg;
    });
}

VANTRO_API void vantro_to_ptz_x_batch(const vantro_context *ctx, q16 *pan, q16 *tilt, const int *px, const int *py,
                                      size_t count) noexcept
{
    Inverse::unproject_points(
        Inverse::view_x(*ctx), count, [&](size_t i) { return Pixel{px[i], py[i]}; },
        [&](size_t i, const Seen<q16> &seen) {
            pan[i] = seen.pan_deg;
            tilt[i] = seen.tilt_deg;
        });
}

VANTRO_API void vantro_to_ptz_x_rel_batch(const vantro_context *ctx, q16 *dpan, q16 *dtilt, const int *px,
                                          const int *py, size_t count) noexcept
{
    const RelativeViewX rel = relative_view_x(*ctx);
    if (!rel.dewarp) {
        Inverse::unproject_points(
            Inverse::view_x(*ctx), count, [&](size_t i) { return Pixel{px[i], py[i]}; },
            [&](size_t i, const Seen<q16> &seen) {
                const Seen<q16> d = relative_to_camera(rel, seen);
                dpan[i] = d.pan_deg;
                dtilt[i] = d.tilt_deg;
            });
        return;
    }
    const InverseView<q16> inverse{};
    for (size_t i = 0; i < count; ++i) {
        const Seen<q16> d = Inverse::unproject_point_rel(rel, inverse, Pixel{px[i], py[i]});
        dpan[i] = d.pan_deg;
        dtilt[i] = d.tilt_deg;
    }
}

}  // extern "C"
