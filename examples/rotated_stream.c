/* A camera mounted on its side: the sensor gives 1920 x 1080 pixels, and the
 * stream shows that picture turned a quarter turn clockwise, 1080 wide and
 * 1920 high. The context describes the sensor's picture and the turn; the
 * operator clicks, and overlays are drawn, in pixels of the stream (the
 * displayed picture).
 *
 * The fixed-point functions read and write pixels of the displayed picture
 * themselves. The float functions scale their pixels by pic_width x
 * pic_height whatever the rotation, which fits no pixel of this stream; with
 * them, go through normalised screen coordinates, which are the same in
 * every frame, and convert those with the stream's own size. */
#include <stdio.h>

#include "vantro.h"

int main(void)
{
    const int stream_width = 1080, stream_height = 1920;
    vantro_context *ctx = vantro_context_create_f();
    if (ctx == NULL) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    vantro_set_pantilt_f(ctx, 10.0f, -30.0f);
    vantro_set_horiz_fov_f(ctx, 60.0f); /* of the sensor's picture, across its 1920 pixels */
    vantro_set_vert_fov_f(ctx, 40.0f);
    vantro_set_pic_dim(ctx, 1920, 1080); /* the sensor's size, not the stream's */
    vantro_set_pic_rot(ctx, 90);
    vantro_set_projection_type(ctx, 2);

    /* A click on the stream, right of its centre (540, 960) and above it:
     * the stream's right is the sensor's top and its top the sensor's left,
     * so the camera turns up and to the left. */
    const int x = 810, y = 480;

    /* Fixed point: the stream's pixel as it is. */
    q16 dpan_x, dtilt_x;
    vantro_to_ptz_x_rel(ctx, &dpan_x, &dtilt_x, x, y);
    printf("fixed point: turn by pan %+.4f, tilt %+.4f\n", vantro_q16_to_deg(dpan_x), vantro_q16_to_deg(dtilt_x));

    /* Float: the click as a screen position of the stream. */
    float sx, sy, pan, tilt, cam_pan, cam_tilt;
    vantro_pixels_to_screen(stream_width, stream_height, x, y, &sx, &sy);
    vantro_screen_to_ptz(ctx, &pan, &tilt, sx, sy);
    vantro_get_pantilt_f(ctx, &cam_pan, &cam_tilt);
    printf("float:       turn by pan %+.4f, tilt %+.4f\n", pan - cam_pan, tilt - cam_tilt);

    /* An overlay mark at a direction, back on the stream in both forms. */
    int fx, fy, qx, qy;
    const float off_axis = vantro_ptz_to_screen(ctx, &sx, &sy, pan, tilt);
    vantro_screen_to_pixels(stream_width, stream_height, sx, sy, &fx, &fy);
    const q16 off_axis_x = vantro_to_pixel_x2(ctx, &qx, &qy, vantro_deg_to_q16(pan), vantro_deg_to_q16(tilt));
    printf("mark: float (%d, %d), fixed point (%d, %d), %s\n", fx, fy, qx, qy,
           vantro_pixel_in_view_f(off_axis, fx, fy, stream_width, stream_height) &&
                   vantro_pixel_in_view_x(off_axis_x, qx, qy, stream_width, stream_height)
               ? "in view"
               : "not in view");

    /* A direction behind the camera has a pixel too, that of its mirror
     * image in front (for the direction opposite the camera's, the centre),
     * which must not be drawn. */
    const q16 behind = vantro_to_pixel_x2(ctx, &qx, &qy, vantro_deg_to_q16(190.0f), vantro_deg_to_q16(30.0f));
    printf("pan 190, tilt 30: (%d, %d), %s\n", qx, qy,
           vantro_pixel_in_view_x(behind, qx, qy, stream_width, stream_height) ? "in view" : "not in view");

    vantro_context_delete(ctx);
    return 0;
}
