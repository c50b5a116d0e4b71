// Aiming the remote camera at a pixel of this camera's picture, and the
// pixel at which it sees a direction.
//
// The caller's context describes this picture (size, rotation, fields of
// view) but holds as its pan and tilt the remote camera's direction to the
// picture centre. Ordinary lenses map a pixel by the fixed-point inverse
// projection. Wide lenses are not projected whole: the pixel becomes the
// corner of a window centred on the picture centre, whose field of view grows
// with the pixel's distance from the centre lines (remote/window.h), and that
// window's corner is projected on a context of its own.
#pragma once

#include "numbers/q16.h"
#include "vantro.h"

namespace vantro::remote {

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

}  // namespace vantro::remote
