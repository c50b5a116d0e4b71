// The C interface of the screen and pixel conversions.
#include "projection/screen.h"

using namespace vantro::projection;

extern "C" {

VANTRO_API int vantro_screen_to_pixels(int width, int height, float sx, float sy, int *px, int *py) noexcept
{
    // Halves round upward: sx 0 in a picture 101 wide falls on 50.5 and gives 51.
    Pixel p = screen_to_pixels(width, height, {sx, sy});
    *px = p.x;
    *py = p.y;
    // The return value repeats *px and is not a status.
    return p.x;
}

VANTRO_API void vantro_pixels_to_screen(int width, int height, int px, int py, float *sx, float *sy) noexcept
{
    Screen s = pixels_to_screen(width, height, {px, py});
    *sx = s.x;
    *sy = s.y;
}

}
