#include "remote/window.h"

#include <cstdint>

#include "context/context.h"

namespace vantro::remote {

void get_window_fov(const vantro_context *ctx, q16 *hfov, q16 *vfov, int w, int h, int x, int y)
{
    const q16 pic_hfov = context::horiz_fov_x(*ctx);
    const q16 pic_vfov = context::vert_fov_x(*ctx);
    const q16 width = q16_from_int(ctx->pic_width);
    const q16 height = q16_from_int(ctx->pic_height);

    // Distances in units of ten pixels keep the squares within q16 for
    // pictures up to about 1800 pixels from the centre.
    const q16 w10 = q16_div(width, q16_ten);
    const q16 h10 = q16_div(height, q16_ten);
    const q16 w20 = q16_halve(w10);
    const q16 h20 = q16_halve(h10);

    const q16 x10 = q16_div(q16_from_int(x), q16_ten);
    const q16 a = q16_sub(w20, x10);
    const q16 d1 = fx_sqrt(q16_add(q16_mul(a, a), q16_mul(h20, h20)));
    const q16 kv = q16_add(q16_div(d1, h10), q16_half);

    const q16 y10 = q16_div(q16_from_int(y), q16_ten);
    const q16 b = q16_sub(h20, y10);
    const q16 d2 = fx_sqrt(q16_add(q16_mul(w20, w20), q16_mul(b, b)));
    const q16 kh = q16_add(q16_div(d2, w10), q16_half);

    *hfov = q16_mul(q16_div(pic_hfov, width), q16_mul(kh, q16_from_int(w)));
    *vfov = q16_mul(q16_mul(kv, q16_from_int(h)), q16_div(pic_vfov, height));
}

WindowAxis window_axis(int pixel, int extent)
{
    // On 64 bits, then narrowed as 32-bit hardware would, so that no pixel
    // overflows.
    const auto d = static_cast<int32_t>(2 * static_cast<int64_t>(pixel) - extent);
    if (d == 0)
        return {3, 3};
    const auto size = static_cast<int32_t>(d < 0 ? 0u - static_cast<uint32_t>(d) : static_cast<uint32_t>(d));
    return {size, d < 0 ? 0 : d};
}

void turn_over_nadir(q16 &pan, q16 &tilt)
{
    if (!(q16_to_float(tilt) < -90.0f))
        return;
    tilt = q16_sub(q16_neg(q16_deg180), tilt);
    pan = q16_to_float(pan) < 0.0f ? q16_add(pan, q16_deg180) : q16_sub(pan, q16_deg180);
}

q16 remote_zoom(const vantro_context &ctx, int x, int y, int width)
{
    // On 64 bits, then narrowed as 32-bit hardware would, so that no width
    // overflows.
    const int half_width = width / 2;
    const auto left = static_cast<int32_t>(static_cast<int64_t>(x) - half_width);
    const auto right = static_cast<int32_t>(static_cast<int64_t>(x) + half_width);
    const int rows = window_axis(y, ctx.pic_height).size;
    const int centre_column = ctx.pic_width / 2;

    // Half a window's fov is the angle of its edge from the centre column,
    // negative for an edge left of it.
    auto edge_angle = [&](int edge) {
        q16 hf, vf;
        get_window_fov(&ctx, &hf, &vf, window_axis(edge, ctx.pic_width).size, rows, edge, y);
        return q16_halve(edge < centre_column ? q16_neg(hf) : hf);
    };
    const q16 span = q16_sub(edge_angle(left), edge_angle(right));
    return q16_to_float(span) < 0.0f ? q16_neg(span) : span;
}

}  // namespace vantro::remote
