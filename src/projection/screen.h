// Screen and pixel coordinates and the picture rotation, shared by the float
// and the fixed-point projections.
//
// Screen coordinates run from -1 to +1 across the picture, y up; pixel
// coordinates name pixel corners, origin top-left, y down. The precisions
// below are the firmware's: the pixel conversion in double, the screen one in
// float, which together make pixel -> screen -> pixel exact for every size up
// to 4096.
#pragma once

#include <cstdint>

#include "numbers/numeric.h"
#include "vantro.h"

namespace vantro::projection {

struct Pixel {
    int x;
    int y;
};

struct Screen {
    float x;
    float y;
};

// Rounds to the nearest corner, halves upward, for results of 0 or more;
// negative results truncate toward zero (screen x -1.5 in 100 wide gives
// -24), and results beyond int saturate.
inline Pixel screen_to_pixels(int width, int height, Screen s)
{
    double x = ((static_cast<double>(s.x) + 1.0) * 0.5) * width + 0.5;
    double y = ((1.0 - static_cast<double>(s.y)) * 0.5) * height + 0.5;
    return {to_int_saturating(x), to_int_saturating(y)};
}

inline Screen pixels_to_screen(int width, int height, Pixel p)
{
    float qx = static_cast<float>(p.x) / static_cast<float>(width);
    float qy = static_cast<float>(p.y) / static_cast<float>(height);
    return {(qx + qx) - 1.0f, 1.0f - (qy + qy)};
}

inline bool quarter_turn(int rot) { return rot == 90 || rot == 270; }

// Camera picture to displayed picture. Unsupported codes are not an error:
// every point collapses to the centre.
inline Screen rotate_to_displayed(int rot, Screen s)
{
    switch (rot) {
    case 0:
    case 360:
        return s;
    case 90:
        return {s.y, -s.x};
    case 180:
        return {-s.x, -s.y};
    case 270:
        return {-s.y, s.x};
    default:
        return {0.0f, 0.0f};
    }
}

// Displayed picture to camera picture, the inverse of rotate_to_displayed.
inline Screen rotate_to_camera(int rot, Screen s)
{
    switch (rot) {
    case 0:
    case 360:
        return s;
    case 90:
        return {-s.y, s.x};
    case 180:
        return {-s.x, -s.y};
    case 270:
        return {s.y, -s.x};
    default:
        return {0.0f, 0.0f};
    }
}

// Directions of rotate_pixel.
inline constexpr int to_displayed = 1;
inline constexpr int to_camera = 0;

// Rotates a finished pixel between the camera picture (pic_width x
// pic_height) and the displayed one, which is pic_height wide for quarter
// turns. Direction 1 goes to the displayed picture, any other value back.
void rotate_pixel_through_screen(const vantro_context &ctx, int direction, int x, int y, int *rx, int *ry);

// Without a rotation the trip through screen coordinates gives every pixel
// from 0 to ten times the picture's size back unchanged on pictures up to
// this size (the tests go through all of them), so those skip it. Negative
// pixels, which it truncates toward zero, and larger pictures, which were
// not gone through, keep the trip.
inline constexpr int unrotated_identity_size = 4096;

// The picture's part of the test, the same for all its pixels: a call that
// rotates many pixels of one picture takes it once. A size from 1 to 4096 is
// one below 4096 when taken less one on 32 bits, and the two such values are
// both below 4096 exactly when their bits together are (4095 is all ones);
// with the rotation (360 taken as 0) the test is that no bit is left, which
// needs no branch.
inline bool unrotated_identity_picture(const vantro_context &ctx)
{
    static_assert(unrotated_identity_size == 4096);
    const uint32_t w = static_cast<uint32_t>(ctx.pic_width) - 1u;
    const uint32_t h = static_cast<uint32_t>(ctx.pic_height) - 1u;
    const uint32_t rot = ctx.pic_rot == 360 ? 0u : static_cast<uint32_t>(ctx.pic_rot);
    return (((w | h) >> 12) | rot) == 0;
}

// The pixel's part, on a picture that passed its own (10 * size cannot
// overflow there).
inline bool unrotated_identity_pixel(int p, int size)
{
    return static_cast<unsigned>(p) <= static_cast<unsigned>(10 * size);
}

// The pixel's part for a pixel made as q16_to_int(q16_mul_int(v, size)) from
// a v within +-10.0 (q16_ten), on a picture that passed its own: such a
// pixel is never above 10 * size, so only its sign is left. Up to a size of
// 3276 the product v * size stays below 2^31 in magnitude, no wrap, and
// shifted by 16 it is at most 10 * size; from 3277 on 10 * size is above
// 32767, the most any 32-bit value shifted by 16 can be. A test goes through
// every size and the values of v where the product wraps.
inline bool unrotated_identity_scaled_pixel(Pixel p) { return (p.x | p.y) >= 0; }

inline Pixel rotated_through_screen(const vantro_context &ctx, int direction, Pixel p)
{
    Pixel r;
    rotate_pixel_through_screen(ctx, direction, p.x, p.y, &r.x, &r.y);
    return r;
}

// rotate_pixel with the picture's part of the test taken already, as a
// value: a pixel that skips the trip stays in registers.
inline Pixel rotated_pixel(const vantro_context &ctx, bool identity_picture, int direction, Pixel p)
{
    if (identity_picture && unrotated_identity_pixel(p.x, ctx.pic_width) &&
        unrotated_identity_pixel(p.y, ctx.pic_height))
        return p;
    return rotated_through_screen(ctx, direction, p);
}

// rotated_pixel of a pixel made as unrotated_identity_scaled_pixel says.
inline Pixel rotated_scaled_pixel(const vantro_context &ctx, bool identity_picture, int direction, Pixel p)
{
    if (identity_picture && unrotated_identity_scaled_pixel(p))
        return p;
    return rotated_through_screen(ctx, direction, p);
}

inline void rotate_pixel(const vantro_context &ctx, bool identity_picture, int direction, int x, int y, int *rx,
                         int *ry)
{
    const Pixel r = rotated_pixel(ctx, identity_picture, direction, {x, y});
    *rx = r.x;
    *ry = r.y;
}

inline void rotate_pixel(const vantro_context &ctx, int direction, int x, int y, int *rx, int *ry)
{
    rotate_pixel(ctx, unrotated_identity_picture(ctx), direction, x, y, rx, ry);
}

}  // namespace vantro::projection
