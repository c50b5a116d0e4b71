/* Proves the public header is plain C99 and that a C program links against
 * the shared library: it compiles with -std=c99 -pedantic-errors. */
#include "vantro.h"

#include <stdio.h>
#include <string.h>

int main(void)
{
    vantro_context *ctx = vantro_context_create();
    float pan = 0.0f, tilt = 0.0f;
    q16 raw_pan = 0, raw_tilt = 0;
    uint32_t bits;
    int failures = 0;

    if (ctx == NULL)
        return 1;
    vantro_set_pantilt_f(ctx, 10.5f, -20.25f);
    vantro_get_pantilt_x(ctx, &raw_pan, &raw_tilt);
    vantro_get_pantilt_f(ctx, &pan, &tilt);
    if (raw_pan != 688128 || raw_tilt != -1327104 || pan != 10.5f || tilt != -20.25f)
        failures++;
    /* The header's inline helpers compile as C99 too. */
    if (vantro_deg_to_q16(10.5f) != 688128 || vantro_q16_to_deg(-1327104) != -20.25f ||
        !vantro_pixel_in_view_f(30.0f, 0, 0, 1, 1) || vantro_pixel_in_view_x(5898241, 0, 0, 1, 1))
        failures++;
    memcpy(&bits, &dtor_f, sizeof bits);
    if (dtor_x != 1144 || rtod_x != 3754936 || bits != 0x3C8EFA35u)
        failures++;
    vantro_context_delete(ctx);
    if (failures != 0)
        fprintf(stderr, "%d checks failed\n", failures);
    return failures == 0 ? 0 : 1;
}
