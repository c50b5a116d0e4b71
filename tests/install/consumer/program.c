/* Built against an installed libvantro: a context, a picture, a pixel. */
#include <stdio.h>

#include <vantro.h>

int main(void)
{
    vantro_context *ctx = vantro_context_create_f();
    float sx = 1.0f, sy = 1.0f;
    int w = 0, h = 0;

    if (ctx == NULL)
        return 1;
    vantro_set_pic_dim(ctx, 1920, 1080);
    vantro_get_pic_dim(ctx, &w, &h);
    vantro_pixels_to_screen(w, h, 960, 540, &sx, &sy);
    vantro_context_delete(ctx);
    if (w != 1920 || h != 1080 || sx != 0.0f || sy != 0.0f) {
        fprintf(stderr, "unexpected results\n");
        return 1;
    }
    return 0;
}
