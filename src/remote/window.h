// The window a wide lens aims the remote camera through (remote/pointing.h):
// its fields of view and corner for a pixel, the turn over the nadir, and the
// zoom across a row.
#pragma once

#include "numbers/q16.h"
#include "vantro.h"

namespace vantro::remote {

// From this horizontal field of view on (100 degrees), a lens is wide.
inline constexpr q16 wide_lens_fov = 0x640000;

inline bool is_wide(q16 hfov) { return hfov >= wide_lens_fov; }

// Fields of view of a w x h window centred on the picture centre, for the
// pixel (x, y): hfov * (w / W) * kh and vfov * (h / H) * kv, where
// kh = 1/2 + sqrt((W/2)^2 + (y - H/2)^2) / W and
// kv = 1/2 + sqrt((x - W/2)^2 + (H/2)^2) / H, computed in tenths of pixels
// in exactly the firmware's order of operations.
//
// Outside the data's limits (a picture size of 0, or squared distances of
// 3,276,800 square pixels or more) the q16 arithmetic wraps and a zero
// divisor gives 0: the results are meaningless there but nothing traps.
void get_window_fov(const vantro_context *ctx, q16 *hfov, q16 *vfov, int w, int h, int x, int y);

// One axis of that window: its size (3 for a pixel on the centre line) and
// the window coordinate of the pixel's corner.
struct WindowAxis {
    int size;
    int corner;
};
WindowAxis window_axis(int pixel, int extent);

// Below the nadir the direction is the one seen over it, from the opposite
// pan: a tilt below -90 degrees becomes -180 - tilt and the pan moves half a
// turn (a negative pan up, any other down, so 0 becomes -180). Exactly -90
// stays as it is.
void turn_over_nadir(q16 &pan, q16 &tilt);

// The horizontal angle between the vertical edges x - width/2 and
// x + width/2 on row y, from the window fields of view, whatever the lens.
q16 remote_zoom(const vantro_context &ctx, int x, int y, int width);

}  // namespace vantro::remote
