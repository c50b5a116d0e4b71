/*
 * Takes a pixel to screen coordinates, rotates it there and converts it back, with width and
 * height swapped on the displayed side of a quarter turn.
 */
#include "projection/screen.h"

namespace vantro::projection {

void rotate_pixel_through_screen(const vantro_context &ctx, int direction, int x, int y, int *rx, int *ry)
{
    const int w = ctx.pic_width;
    const int h = ctx.pic_height;
    const int rot = ctx.pic_rot;
    Pixel out;
    if (quarter_turn(rot) && direction == to_displayed) {
        // At 90 degrees in a 100 x 50 picture, (0, 0) is screen (-1, 1), turns to (1, 1) and lands
        // on (50, 0).
        Screen s = rotate_to_displayed(rot, pixels_to_screen(w, h, {x, y}));
        out = screen_to_pixels(h, w, s);
    } else if (quarter_turn(rot)) {
        Screen s = rotate_to_camera(rot, pixels_to_screen(h, w, {x, y}));
        out = screen_to_pixels(w, h, s);
    } else {
        // A half turn is its own inverse, so the direction does not matter.
        Screen s = rotate_to_displayed(rot, pixels_to_screen(w, h, {x, y}));
        out = screen_to_pixels(w, h, s);
    }
    *rx = out.x;
    *ry = out.y;
}

}  // namespace vantro::projection
