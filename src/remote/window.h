// Aiming the remote camera at a pixel of this camera's picture.
//
// The caller's context describes this picture (size, rotation, fields of
// view) but holds as its pan and tilt the remote camera's direction to the
// picture centre. Ordinary lenses map a pixel by the fixed-point inverse
// projection. Wide lenses are not projected whole: the pixel becomes the
// corner of a window centred on the picture centre, whose field of view grows
// with the pixel's distance from the centre lines, and that window's corner
// is projected on a context of its own.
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

// The context a wide lens projects its window on: q16 mode with the
// projection model a new context gets (from the marker file); the
// calibration is not read, since the inverse projection does not use it.
// Null when memory is exhausted.
vantro_context *create_window_context();

// The remote pan and tilt for pixel (x, y), turned over the nadir when the
// tilt lies below -90 degrees. A wide lens needs `window`, a context from
// create_window_context; everything else in it is overwritten, so one window
// context serves any number of calls. Ordinary lenses ignore it.
void remote_ptz(const vantro_context &ctx, vantro_context *window, q16 *pan, q16 *tilt, int x, int y);

// The same with a window context of its own, made and released within the
// call for a wide lens. False, with the outputs untouched, when it cannot be
// made.
bool remote_ptz(const vantro_context &ctx, q16 *pan, q16 *tilt, int x, int y);

// The pixel of the displayed picture at which the remote camera of `channel`
// sees (pan, tilt), after putting the channel's centre into the context. For
// a wide lens the search runs on the unrotated picture (rotation 0 while it
// runs, the caller's rotation restored on every path) with one window context
// for all its evaluations; a search that fails, also for want of memory for
// that context, writes -1 to both. Returns 0 or -1; -1 without writing when
// the channel's centre cannot be read.
int remote_to_pixel(vantro_context &ctx, int *px, int *py, q16 pan, q16 tilt, int channel);

// The horizontal angle between the vertical edges x - width/2 and
// x + width/2 on row y, from the window fields of view, whatever the lens.
q16 remote_zoom(const vantro_context &ctx, int x, int y, int width);

}  // namespace vantro::remote
