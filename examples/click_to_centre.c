/* Click to centre: the operator clicks a pixel of the live picture, and the
 * camera turns so that what was clicked comes to the centre of the picture. */
#include <stdio.h>

#include "vantro.h"

int main(void)
{
    vantro_context *ctx = vantro_context_create_f();
    if (ctx == NULL) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    /* Where the camera looks and how it sees: pan 10, tilt -30 (below the
     * horizon), a 60 x 40 degree view on a 1920 x 1080 picture, a
     * rectilinear lens. */
    vantro_set_pantilt_f(ctx, 10.0f, -30.0f);
    vantro_set_horiz_fov_f(ctx, 60.0f);
    vantro_set_vert_fov_f(ctx, 40.0f);
    vantro_set_pic_dim(ctx, 1920, 1080);
    vantro_set_projection_type(ctx, 2);

    /* The click, in pixels from the top-left corner. */
    int x = 1440, y = 270;
    float dpan, dtilt, pan, tilt;
    vantro_to_ptz_f_rel(ctx, &dpan, &dtilt, x, y);
    vantro_to_ptz_f(ctx, &pan, &tilt, x, y);
    printf("click at (%d, %d): turn by pan %+.6f, tilt %+.6f, to pan %.6f, tilt %.6f\n", x, y, dpan, dtilt,
           pan, tilt);

    /* After the turn the clicked direction lies at the picture's centre. */
    vantro_set_pantilt_f(ctx, pan, tilt);
    int cx, cy;
    vantro_to_pixel_f(ctx, &cx, &cy, pan, tilt);
    printf("after the turn it is seen at pixel (%d, %d)\n", cx, cy);

    vantro_context_delete(ctx);
    return 0;
}
