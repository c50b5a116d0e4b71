/* A small tour of the view context: create it, describe the camera, read the
 * derived vertical field of view back in both number forms. */
#include <stdio.h>

#include "vantro.h"

int main(void)
{
    vantro_context *ctx = vantro_context_create_f();
    if (ctx == NULL) {
        fprintf(stderr, "out of memory\n");
        return 1;
    }
    vantro_set_pantilt_f(ctx, 10.5f, -20.25f);
    vantro_set_horiz_fov_f(ctx, 60.0f);
    vantro_set_pic_dim(ctx, 1920, 1080);

    float pan, tilt, vfov;
    q16 pan_x, tilt_x, vfov_x;
    vantro_get_pantilt_f(ctx, &pan, &tilt);
    vantro_get_pantilt_x(ctx, &pan_x, &tilt_x);
    vantro_get_vert_fov_f(ctx, &vfov);
    vantro_get_vert_fov_x(ctx, &vfov_x);

    printf("pan %.6f tilt %.6f (q16 %d %d)\n", pan, tilt, (int)pan_x, (int)tilt_x);
    printf("horizontal fov 60 on 1920 x 1080 gives vertical fov %.10f (q16 %d)\n", vfov, (int)vfov_x);
    printf("projection model %d\n", vantro_context_get_projection_type(ctx));
    vantro_context_delete(ctx);
    return 0;
}
