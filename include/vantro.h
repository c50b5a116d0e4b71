/*
 * vantro.h - viewing geometry of a pan/tilt/zoom camera.
 *
 * Conventions used throughout:
 *  - Directions are (pan, tilt) in degrees. Pan grows to the right (clockwise
 *    seen from above); tilt is the elevation: 0 the horizon, +90 straight up,
 *    -90 straight down. Absolute pans from the inverse projections are wrapped
 *    into [-180, 180]; tilts beyond +-90 stand for directions past the zenith
 *    or nadir as seen from the camera's pan.
 *  - Normalised screen coordinates are floats: x from -1 (left edge) to +1
 *    (right edge), y from -1 (bottom) to +1 (top), (0, 0) the picture centre.
 *  - Pixel coordinates are ints with the origin at the top-left corner, x to
 *    the right, y downwards. A pixel coordinate names the corner of a pixel:
 *    0 is the left (top) edge, the width (height) the right (bottom) edge.
 *  - The camera picture is the one the sensor delivers, pic_width x
 *    pic_height: vantro_set_pic_dim takes its size, whatever the rotation.
 *    The displayed picture is the camera picture turned by pic_rot, as the
 *    stream shows it: a quarter turn clockwise at 90, a half turn at 180, a
 *    quarter turn counter-clockwise at 270. At 90 and 270 it is pic_height
 *    wide and pic_width high; camera pixel (x, y) is displayed at (H - y, x)
 *    at 90, (W - x, H - y) at 180 and (y, W - x) at 270 (W x H the camera
 *    picture). Normalised screen coordinates are those of the displayed
 *    picture in every function.
 *  - Which frame pixels are in: the fixed-point conversions (and the remote
 *    camera's) take and give pixels of the displayed picture. The float ones
 *    (vantro_to_pixel_f, _f2, vantro_to_ptz_f, _f_rel and their batches)
 *    scale the displayed picture's screen position by pic_width x pic_height
 *    also at 90 and 270, so that there their pixel is no pixel of the
 *    displayed picture (its x runs from 0 to pic_width across the displayed
 *    picture's pic_height columns). The two agree at rotations 0, 180 and
 *    360 and for square pictures; at 90 on 1920 x 1080, pixel (960, 540) is
 *    the centre for the float functions and a point 420 columns right of
 *    centre and 420 rows above it for the fixed-point ones. For a rotated
 *    stream use the fixed-point functions, or the screen functions with
 *    vantro_pixels_to_screen and vantro_screen_to_pixels of the stream's own
 *    size (examples/rotated_stream.c).
 *  - Functions ending in _f take and give float degrees, those ending in _x
 *    take and give q16 (Q16.16 fixed point) degrees.
 *  - Output pointers: the projections, remote-camera, panorama and overview
 *    mappings take their outputs before their inputs; the misalignment
 *    functions and the context-free utilities take inputs first.
 *  - No function checks its pointers for null unless it says so. Functions
 *    that can fail return 0 on success and -1 on failure; functions returning
 *    a record return null on failure.
 *  - Messages: only the misalignment loading and the overview-lens
 *    configuration report, to syslog with priority LOG_ERR (facility and
 *    ident are those of the process's openlog; the library calls none):
 *    "Failed to load misalignment data at PATH.", "Failed to load
 *    vantro_ovra_context at PATH.", "Failed to save vantro_ovra_context at
 *    PATH, error code: ERRNO/CODE" and "Failed to print ... to config.".
 *    Nothing else is logged or printed.
 *  - errno means something only right after a failure of a system call: a -1
 *    from vantro_set_remote_center, save_conf, vantro_ovra_context_save,
 *    _backup or _restore leaves the errno of the step that failed (their
 *    clean-up keeps it), and a create function that returns null for want of
 *    memory leaves ENOMEM. The other failures (a channel missing from the
 *    file, a key without a number, a failed search) are no system errors and
 *    set no errno of their own. After a success errno carries no meaning:
 *    calls probe files that may be absent, and a successful
 *    vantro_set_remote_center that creates the file leaves ENOENT behind.
 *  - Threads: the library keeps no global mutable state, and distinct
 *    contexts are independent. A function that takes a const vantro_context
 *    * only reads it: several threads may run such functions on one context
 *    at once, while no thread changes it. A call that changes a context (its
 *    setters, and every function that takes it without const) needs it to
 *    itself. Calls that change a context although their names do not say
 *    so: vantro_get_misalignment_offset, _f and
 *    vantro_compensate_misalignment_offset, _f load the calibration while
 *    mo_status is 0; vantro_get_remote_center puts a channel's centre into
 *    the pan and tilt, and vantro_remote_to_pixel does so too and sets the
 *    rotation to 0 while a wide-lens search runs; vantro_get_remote_fov sets
 *    both fields of view.
 *  - The camera's configuration reader serves one file at a time per
 *    process: the calls that read /etc/vantro/remoteptz.conf or
 *    /etc/vantro/ovra.conf (vantro_get_remote_center, _calibrated, _fov,
 *    vantro_remote_to_pixel, vantro_ovra_context_create, _restore,
 *    load_conf) must not run in two threads of one process at once. Saves
 *    need no such care: the library serialises them.
 *  - The files, their formats and what a bad file gives: docs/files.md of
 *    the sources; each function below that reads one names it.
 */
#ifndef VANTRO_H
#define VANTRO_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#if defined(VANTRO_BUILDING_LIBRARY)
#define VANTRO_API __attribute__((visibility("default")))
#else
#define VANTRO_API
#endif

#ifdef __cplusplus
#define VANTRO_NOEXCEPT noexcept
#define VANTRO_CONVERT(type, value) static_cast<type>(value)
extern "C" {
#else
#define VANTRO_NOEXCEPT
#define VANTRO_CONVERT(type, value) ((type)(value))
#endif

/* ------------------------------------------------------------------------
 * Numbers
 * ------------------------------------------------------------------------ */

/* Q16.16 fixed point: value = raw / 65536, range -32768.0 to 32767.99998.
 * Angles in q16 are degrees unless stated otherwise. */
typedef int32_t q16;

/* Angle factors. dtor_x = 1144 (pi/180 in q16, 0x00000478), dtor_f =
 * 0.017453292 (0x3C8EFA35), rtod_x = 3754936 (180/pi in q16, 0x00394BB8),
 * rtod_f = 57.29578 (0x42652EE1). */
VANTRO_API extern const q16 dtor_x;
VANTRO_API extern const float dtor_f;
VANTRO_API extern const q16 rtod_x;
VANTRO_API extern const float rtod_f;

/* Degrees to q16 and back by the rule of every accessor below, so that a
 * caller's own conversion gives the library's bits: the product deg * 65536
 * in float (exact, so a fused multiply-add cannot change it), plus 0.5 for a
 * positive value and minus 0.5 otherwise, in float, truncated toward zero.
 * That is the nearest q16, halves away from zero, except from 128 to 256
 * degrees (either sign), where the sum itself rounds to even: a value whose
 * product is an odd integer comes out one raw unit further from zero (128 +
 * 1/65536 gives raw 8388610, not 8388609). Beyond the q16 range the nearest
 * limit (about +-32768 degrees); NaN gives 0. These two, and
 * vantro_pixel_in_view_f and _x below, are static inline functions of this
 * header, not of the library: they add no symbol to it and no reference to
 * it. */
static inline q16 vantro_deg_to_q16(float deg) VANTRO_NOEXCEPT
{
    float t = deg * 65536.0f;
    t = deg > 0.0f ? t + 0.5f : t - 0.5f;
    if (t >= 2147483648.0f)
        return INT32_MAX;
    if (t > -2147483648.0f)
        return VANTRO_CONVERT(q16, t);
    if (t <= -2147483648.0f)
        return INT32_MIN;
    return 0; /* NaN, which no comparison above holds for */
}
/* The raw value converted to float (rounded to 24 significant bits, so
 * exact within +-256 degrees) and scaled by 2^-16. */
static inline float vantro_q16_to_deg(q16 value) VANTRO_NOEXCEPT
{
    return VANTRO_CONVERT(float, value) * (1.0f / 65536.0f);
}

/* ------------------------------------------------------------------------
 * The view context
 * ------------------------------------------------------------------------ */

/* One angle of a context: float degrees in a float-mode context, q16 degrees
 * otherwise. Use the accessors; they convert for either mode. */
typedef union vantro_angle {
    float f;
    q16 x;
} vantro_angle;

/* One calibration point of the misalignment table. */
typedef struct mo_entry {
    vantro_angle zoom;   /* float in a float-mode context, else q16 */
    int32_t pan_offset;  /* motor steps */
    int32_t tilt_offset; /* motor steps */
} mo_entry;

/* Bits of vantro_context.flags; the other bits stay 0. */
#define VANTRO_FLAG_DEWARP_STATUS 0x01u
#define VANTRO_FLAG_FLOAT_MODE 0x02u

typedef struct vantro_context {
    vantro_angle pan;       /* current pan of the camera */
    vantro_angle tilt;      /* current tilt of the camera */
    vantro_angle horiz_fov; /* horizontal field of view */
    vantro_angle vert_fov;  /* vertical field of view, when vert_fov_set */
    uint8_t vert_fov_set;   /* 1 once a vertical fov was set; never cleared */
    int32_t pic_width;
    int32_t pic_height;
    int32_t pic_rot;        /* picture rotation code in degrees */
    mo_entry *mo_table;     /* owned misalignment table, or null */
    int32_t mo_count;
    char *opt_offset;       /* owned optical offset text, or null */
    char *mech_offset;      /* owned mechanical offset text, or null */
    uint32_t pan_rotation_steps;
    uint32_t tilt_rotation_steps;
    int32_t mo_status;      /* calibration: 0 no file yet, 1 loaded, 2 unavailable
                               (see vantro_context_create) */
    uint8_t flags;          /* VANTRO_FLAG_DEWARP_STATUS, VANTRO_FLAG_FLOAT_MODE */
    int32_t projection_type; /* 0 orthographic, 1 equidistant, 2 rectilinear */
} vantro_context;

/* Create a context storing its angles as q16 (vantro_context_create) or as
 * float (vantro_context_create_f). The projection model is 1 when the file
 * /usr/share/vantro/vantro_projection.conf exists (only its existence
 * counts), else 2. The misalignment calibration is read from
 * /var/run/ptz/mo_data_file (format in docs/files.md), and mo_status tells
 * what came of it:
 *   0  no file: every offset is 0, and each offset lookup tries again until
 *      the file appears;
 *   1  loaded: the table from the valid values (an invalid value of one of
 *      the four keys is logged, and a missing offset key replaced by its
 *      default, as docs/files.md lists);
 *   2  unavailable: the configuration reader cannot load the file (logged),
 *      or it holds neither offset key with a valid value. A file in another
 *      format ends here: every offset is 0, and nothing is logged unless the
 *      reader failed. mo_status is the way to tell.
 * Once loaded (1 or 2) a context never reads the file again and never sees
 * a newer one: a new calibration needs a new context. Returns null when
 * memory is exhausted (errno ENOMEM). */
VANTRO_API vantro_context *vantro_context_create(void) VANTRO_NOEXCEPT;
VANTRO_API vantro_context *vantro_context_create_f(void) VANTRO_NOEXCEPT;
/* Release the context and the calibration it owns. */
VANTRO_API void vantro_context_delete(vantro_context *ctx) VANTRO_NOEXCEPT;

/* Angle accessors. Both families work on contexts of either mode and convert
 * on the way in and out, float to q16 as vantro_deg_to_q16 and q16 to float
 * as vantro_q16_to_deg (above). */
VANTRO_API void vantro_set_pantilt_f(vantro_context *ctx, float pan, float tilt) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_pantilt_f(const vantro_context *ctx, float *pan, float *tilt) VANTRO_NOEXCEPT;
VANTRO_API void vantro_set_pantilt_x(vantro_context *ctx, q16 pan, q16 tilt) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_pantilt_x(const vantro_context *ctx, q16 *pan, q16 *tilt) VANTRO_NOEXCEPT;
VANTRO_API void vantro_set_horiz_fov_f(vantro_context *ctx, float fov) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_horiz_fov_f(const vantro_context *ctx, float *fov) VANTRO_NOEXCEPT;
VANTRO_API void vantro_set_horiz_fov_x(vantro_context *ctx, q16 fov) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_horiz_fov_x(const vantro_context *ctx, q16 *fov) VANTRO_NOEXCEPT;
/* The vertical setters mark the vertical fov as set for good. Until then the
 * getters derive it as 2 atan(tan(hfov / 2) * height / width). */
VANTRO_API void vantro_set_vert_fov_f(vantro_context *ctx, float fov) VANTRO_NOEXCEPT;
/* Writes the vertical fov and also returns it. */
VANTRO_API float vantro_get_vert_fov_f(const vantro_context *ctx, float *fov) VANTRO_NOEXCEPT;
VANTRO_API void vantro_set_vert_fov_x(vantro_context *ctx, q16 fov) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_vert_fov_x(const vantro_context *ctx, q16 *fov) VANTRO_NOEXCEPT;
/* The camera picture's size, as the sensor delivers it, whatever the
 * rotation: 1920 x 1080 also for a stream shown 1080 x 1920 at rotation 90. */
VANTRO_API void vantro_set_pic_dim(vantro_context *ctx, int width, int height) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_pic_dim(const vantro_context *ctx, int *width, int *height) VANTRO_NOEXCEPT;
/* Stored unchecked: 0, 90 (the displayed picture is the camera picture
 * turned a quarter turn clockwise), 180, 270 (counter-clockwise) and 360
 * (as 0) are supported; any other code maps every position to the picture
 * centre. */
VANTRO_API void vantro_set_pic_rot(vantro_context *ctx, int rotation) VANTRO_NOEXCEPT;
/* Stored unchecked: 0 orthographic, 1 equidistant, 2 rectilinear (equidistant
 * within 1e-5 rad of 90 degrees off axis), any other code rectilinear. */
VANTRO_API void vantro_set_projection_type(vantro_context *ctx, int type) VANTRO_NOEXCEPT;
VANTRO_API int vantro_context_get_projection_type(const vantro_context *ctx) VANTRO_NOEXCEPT;
/* Bit 0 of the argument becomes the dewarp status; other flags are kept. */
VANTRO_API void vantro_set_dewarp_status(vantro_context *ctx, int status) VANTRO_NOEXCEPT;

/* ------------------------------------------------------------------------
 * Screen and pixel coordinates
 * ------------------------------------------------------------------------ */

/* Screen position to the nearest pixel corner (halves upward; negative
 * results round toward zero; results beyond the int range saturate, NaN gives
 * 0). Returns the pixel x it wrote. */
VANTRO_API int vantro_screen_to_pixels(int width, int height, float sx, float sy, int *px, int *py) VANTRO_NOEXCEPT;
/* Pixel to screen position; a zero size gives an infinite or NaN coordinate. */
VANTRO_API void vantro_pixels_to_screen(int width, int height, int px, int py, float *sx, float *sy) VANTRO_NOEXCEPT;

/* ------------------------------------------------------------------------
 * Direction to picture and back, floating point
 *
 * The small-angle rule: within 0.1 rad (about 5.73 degrees) of the optical
 * axis the conversions keep the camera-frame components, which follow the
 * sine of the off-axis angle, instead of applying the lens law; the inverse
 * undoes exactly that. The camera's other firmware components compute the
 * same, so their pixels and these agree. For the rectilinear model it shows
 * at narrow fields of view, where the picture edge lies within 0.1 rad: with
 * hfov 10 degrees the direction 5 degrees to the side gives screen x
 * 0.99619 (pixel 1916 of 1920), not the edge, and with hfov 12 degrees x
 * jumps by 7 pixels of 1920 (1870 to 1877) between 5.72 and 5.73 degrees to
 * the side. The equidistant model is off by less (x 0.99873 at hfov 10);
 * for the orthographic model, whose law is the sine, nothing changes.
 * ------------------------------------------------------------------------ */

/* Screen position of a direction; returns the off-axis angle in degrees, 0 to
 * 180 (above 90: the direction lies behind the camera, and the position is
 * that of its mirror image in front). Positions outside the picture are not
 * limited (beyond +-1). A zero field of view (set, or a vertical one derived
 * from a zero picture height) gives (0, 0) and angle 0; an unsupported
 * rotation gives (0, 0) with the true angle. The picture size matters only
 * for a derived vertical fov. */
VANTRO_API float vantro_ptz_to_screen(const vantro_context *ctx, float *sx, float *sy, float pan, float tilt) VANTRO_NOEXCEPT;
/* Pixel of a direction; returns the off-axis angle as vantro_ptz_to_screen. */
VANTRO_API float vantro_to_pixel_f2(const vantro_context *ctx, int *px, int *py, float pan, float tilt) VANTRO_NOEXCEPT;
/* Pixel of a direction; returns the pixel x it wrote. Both pixel functions
 * scale by pic_width x pic_height also for rotations 90 and 270 (no pixel of
 * the displayed picture there: see the conventions at the top); a zero field
 * of view gives the centre pixel (halves rounded up: 321, 241 of 641 x 481),
 * and a zero width gives x 0, a zero height y 0. */
VANTRO_API int vantro_to_pixel_f(const vantro_context *ctx, int *px, int *py, float pan, float tilt) VANTRO_NOEXCEPT;

/* Direction seen at a screen position, pan wrapped into [-180, 180], tilt
 * from -270 to 270: beyond +-90 the direction lies past the zenith or nadir
 * as seen from the camera's pan (tilt 95 at pan p is pan p + 180, elevation
 * 85). A camera tilt beyond +-90 is taken as tilted over. Returns the pan
 * written, or 0 when a field of view is 0 (the camera's own direction is
 * written then). In the orthographic model a position with no direction
 * gives NaN. */
VANTRO_API float vantro_screen_to_ptz(const vantro_context *ctx, float *pan, float *tilt, float sx, float sy) VANTRO_NOEXCEPT;
/* Direction seen at a pixel of pic_width x pic_height, whatever the rotation
 * (at 90 and 270 no pixel of the displayed picture: see the conventions at
 * the top); returns as vantro_screen_to_ptz. A zero picture width or height makes the
 * screen position infinite or NaN, which IEEE arithmetic carries on: the
 * direction is then NaN or meaningless (unless a field of view is 0, which
 * gives the camera's direction). */
VANTRO_API float vantro_to_ptz_f(const vantro_context *ctx, float *pan, float *tilt, int px, int py) VANTRO_NOEXCEPT;
/* Direction seen at a pixel minus the camera's direction, each difference
 * reduced once by 360 when beyond +-360 but not brought into +-180 (across
 * the pan seam the short difference comes shifted by 360). Returns the
 * absolute pan it found (the camera's own pan when a field of view is 0). */
VANTRO_API float vantro_to_ptz_f_rel(const vantro_context *ctx, float *dpan, float *dtilt, int px, int py) VANTRO_NOEXCEPT;

/* ------------------------------------------------------------------------
 * Direction to picture and back, fixed point
 *
 * The small-angle rule of the float conversions holds here too, from q16
 * raw 6553 (0.09999 rad) off the axis, with the same effect: with hfov 10
 * degrees the direction 5 degrees to the side gives pixel 1916 of 1920, and
 * with hfov 12 degrees x jumps by 6 pixels (1870 to 1876) between 5.72 and
 * 5.73 degrees to the side.
 * ------------------------------------------------------------------------ */

/* Pixel of the displayed picture (pic_height x pic_width at rotations 90 and
 * 270) at which a direction is seen; returns the off-axis angle in q16
 * degrees (above 90: behind the camera). Within 30
 * degrees of the horizon a direction more than 89 degrees to the side is
 * taken as 89 degrees to the side. The pixel is rounded down and limited to
 * ten picture sizes beyond each edge; for pictures wider or higher than 3276
 * pixels a position at that limit keeps the low 32 bits of its q16 value.
 * A field of view of 0, or one too narrow for q16 (half of it in radians
 * rounding to 0, raw 1 to 56 of either sign), gives the picture centre in
 * whole pixels, halves rounded down and unrotated, and returns 0. A field of
 * view whose normaliser rounds to 0 (a rectilinear one of about 359.94
 * degrees, whose half has a tangent of 0 in q16) gives that centre too, but
 * returns the true off-axis angle. A zero or negative picture width or height
 * is projected like any other: the position scales by it, and the rotation
 * turns the infinities and NaNs of a zero size into ints (NaN gives 0):
 * unrotated, a zero width gives x 0 and a zero height y 0. The angle returned
 * does not depend on the picture size. vantro_to_pixel_x is the same
 * operation. */
VANTRO_API q16 vantro_to_pixel_x2(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) VANTRO_NOEXCEPT;
VANTRO_API q16 vantro_to_pixel_x(const vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt) VANTRO_NOEXCEPT;
/* Direction seen at a pixel of the displayed picture, pan in [-180, 180];
 * tilts beyond +-90 are directions over the zenith or nadir. Pixels beyond
 * the camera picture's right or bottom edge count as on it, without a word:
 * in the displayed picture those are its right and bottom edges at rotation
 * 0 (and 360), its left and bottom edges at 90, left and top at 180, right
 * and top at 270 (at 270 on 1920 x 1080, (1440, 270) is seen as (1080, 270),
 * and vantro_to_pixel_x2 gives that pixel back). Beyond the other two edges
 * pixels are taken as they are. A field of view of 0, or a zero
 * picture width or height, gives the camera's own direction. A field of view
 * too narrow for q16 (half of it in radians rounding to 0, raw 1 to 56 of
 * either sign) is still mapped: its axis of the picture collapses onto the
 * centre line, and only the other axis moves the direction. In the
 * orthographic model a pixel beyond the lens's 90-degree circle, which has no
 * direction, gives the direction 90 degrees off the axis in its bearing. */
VANTRO_API void vantro_to_ptz_x(const vantro_context *ctx, q16 *pan, q16 *tilt, int px, int py) VANTRO_NOEXCEPT;
/* That direction minus the camera's, each difference reduced by whole turns
 * into [-360, 360]. With the dewarp status set the picture maps linearly to
 * angle instead: the pan runs from -hfov/2 to +hfov/2 across it (absolute,
 * wrapped once into [-180, 180]), the tilt from +vfov/2 to -vfov/2 around the
 * camera's tilt, and rows below the picture wrap round to its top. A zero
 * picture width or height gives differences of 0. */
VANTRO_API void vantro_to_ptz_x_rel(const vantro_context *ctx, q16 *dpan, q16 *dtilt, int px, int py) VANTRO_NOEXCEPT;

/* Whether a direction that vantro_to_pixel_f2 or vantro_to_pixel_x2 placed
 * at (px, py), returning off_axis, can be seen: in front of the camera (an
 * off-axis angle of 90 degrees or less; NaN is not) and on a pixel of the
 * picture, columns 0 to width - 1 and rows 0 to height - 1. width and height
 * are those of the frame the pixel is in: pic_width x pic_height for the
 * float functions whatever the rotation, the displayed picture for the
 * fixed-point ones (pic_height x pic_width at rotations 90 and 270). A pixel
 * the fixed-point form limited to ten picture sizes is never in view.
 * static inline, as vantro_deg_to_q16. */
static inline int vantro_pixel_in_view_f(float off_axis, int px, int py, int width, int height) VANTRO_NOEXCEPT
{
    return off_axis <= 90.0f && px >= 0 && px < width && py >= 0 && py < height;
}
static inline int vantro_pixel_in_view_x(q16 off_axis, int px, int py, int width, int height) VANTRO_NOEXCEPT
{
    return off_axis <= 5898240 /* 90 degrees */ && px >= 0 && px < width && py >= 0 && py < height;
}

/* ------------------------------------------------------------------------
 * The projections over arrays of points
 *
 * Each batch function does for count points what its single-point function
 * does for one, point for point with exactly the same bits, but computes the
 * camera's values (its tilt's sine and cosine, the normalisers of the fields
 * of view) once per call. Element i of every output array is written after
 * element i of every input array is read, so an output array may be one of
 * the input arrays itself; otherwise arrays must not overlap. A count of 0
 * does nothing. Where an output is marked optional, pass null when it is not
 * needed.
 * ------------------------------------------------------------------------ */

/* vantro_ptz_to_screen of (pan[i], tilt[i]) into (sx[i], sy[i]), its result
 * into off_axis[i] (optional). */
VANTRO_API void vantro_ptz_to_screen_batch(const vantro_context *ctx, float *sx, float *sy, float *off_axis,
                                           const float *pan, const float *tilt, size_t count) VANTRO_NOEXCEPT;
/* vantro_to_pixel_f2 of (pan[i], tilt[i]) into (px[i], py[i]), its result into
 * off_axis[i] (optional). */
VANTRO_API void vantro_to_pixel_f2_batch(const vantro_context *ctx, int *px, int *py, float *off_axis,
                                         const float *pan, const float *tilt, size_t count) VANTRO_NOEXCEPT;
/* vantro_to_ptz_f of (px[i], py[i]) into (pan[i], tilt[i]). */
VANTRO_API void vantro_to_ptz_f_batch(const vantro_context *ctx, float *pan, float *tilt, const int *px,
                                      const int *py, size_t count) VANTRO_NOEXCEPT;
/* vantro_to_ptz_f_rel of (px[i], py[i]) into (dpan[i], dtilt[i]). */
VANTRO_API void vantro_to_ptz_f_rel_batch(const vantro_context *ctx, float *dpan, float *dtilt, const int *px,
                                          const int *py, size_t count) VANTRO_NOEXCEPT;
/* vantro_to_pixel_x2 of (pan[i], tilt[i]) into (px[i], py[i]), its result into
 * off_axis[i] (optional). */
VANTRO_API void vantro_to_pixel_x2_batch(const vantro_context *ctx, int *px, int *py, q16 *off_axis,
                                         const q16 *pan, const q16 *tilt, size_t count) VANTRO_NOEXCEPT;
/* vantro_to_ptz_x of (px[i], py[i]) into (pan[i], tilt[i]). */
VANTRO_API void vantro_to_ptz_x_batch(const vantro_context *ctx, q16 *pan, q16 *tilt, const int *px,
                                      const int *py, size_t count) VANTRO_NOEXCEPT;
/* vantro_to_ptz_x_rel of (px[i], py[i]) into (dpan[i], dtilt[i]), with or
 * without the dewarp status. */
VANTRO_API void vantro_to_ptz_x_rel_batch(const vantro_context *ctx, q16 *dpan, q16 *dtilt, const int *px,
                                          const int *py, size_t count) VANTRO_NOEXCEPT;

/* ------------------------------------------------------------------------
 * Angular utilities
 * ------------------------------------------------------------------------ */

VANTRO_API float vantro_get_pan_delta(float a, float b) VANTRO_NOEXCEPT;
VANTRO_API q16 vantro_get_pan_delta_x(q16 a, q16 b) VANTRO_NOEXCEPT;
VANTRO_API float vantro_wrap_pan(float pan) VANTRO_NOEXCEPT;
VANTRO_API float vantro_get_great_circle(float pan1, float tilt1, float pan2, float tilt2) VANTRO_NOEXCEPT;
VANTRO_API q16 vantro_get_great_circle_x(q16 pan1, q16 tilt1, q16 pan2, q16 tilt2) VANTRO_NOEXCEPT;

/* Magnification tan(ref_fov / 2) / tan(fov / 2). The q16 form never traps on
 * a zero divisor: where the float form gives an infinity it returns the
 * largest q16 of that sign (about +-32768), for 0 / 0 it returns 0. */
VANTRO_API float vantro_get_zoom_magnification_f(float fov, float ref_fov) VANTRO_NOEXCEPT;
VANTRO_API q16 vantro_get_zoom_magnification(q16 fov, q16 ref_fov) VANTRO_NOEXCEPT;
/* Writes the fields of view at a magnification; returns the vertical one.
 * A magnification or aspect ratio of 0 gives +-180 degrees in both forms; in
 * the q16 form 0 / 0 and a reference with a zero half-angle cosine give 0. */
VANTRO_API float vantro_get_zoom_fov(float magnification, float ref_fov, float aspect, float *hfov, float *vfov) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_zoom_fov_x(q16 magnification, q16 ref_fov, q16 aspect, q16 *hfov, q16 *vfov) VANTRO_NOEXCEPT;

VANTRO_API void vantro_ptz_to_cartesian_f(float *x, float *y, float *z, float pan, float tilt) VANTRO_NOEXCEPT;
/* Returns 0 after writing, -1 for a vector whose length is not positive
 * (outputs untouched). */
VANTRO_API int vantro_cartesian_to_ptz_f(float *pan, float *tilt, float x, float y, float z) VANTRO_NOEXCEPT;
/* Pan and tilt of a pixel of an equirectangular panorama described by the
 * context; returns the pan written. */
VANTRO_API float vantro_panorama_spherical_to_remote_ptz(const vantro_context *ctx, float *pan, float *tilt, int px, int py) VANTRO_NOEXCEPT;

/* ------------------------------------------------------------------------
 * Misalignment compensation
 * ------------------------------------------------------------------------ */

/* Rebuild the misalignment table from the context's two calibration texts
 * (opt_offset, mech_offset). Returns 0, or -1 for a missing text, an
 * unreadable mechanical text (the table stays), an unreadable optical item
 * (no table is left) or exhausted memory (no table is left either). */
VANTRO_API int vantro_set_misalignment_data(vantro_context *ctx) VANTRO_NOEXCEPT;
/* Pan and tilt misalignment in degrees at a zoom (in the unit of the
 * calibration table) and a tilt; both outputs are always written, 0 without
 * calibration (mo_status other than 1). While mo_status is 0 each lookup
 * first tries to load /var/run/ptz/mo_data_file, as vantro_context_create
 * does, which changes the context. The tilt is that of the direction the
 * offsets are for: within 5 degrees of the nadir or the zenith (tilt -95 to
 * -85 and 85 to 95) the offsets are 0; from 20 degrees off the nadir (tilt
 * -110 or -70) they fade linearly to that band, scaled by
 * (|90 - |tilt|| - 5) / 15 (a third at tilt -80); at the zenith there is no
 * fade, and at any other tilt the tilt does not matter.
 * Between calibration points the offsets are interpolated; below the first
 * point the first entry's offsets hold, above the last the last entry's; a
 * table of one entry gives that entry at every zoom, and of two neighbouring
 * entries with the same zoom the first one counts. An axis whose motor steps
 * per turn are unknown (0) has offset 0. */
VANTRO_API void vantro_get_misalignment_offset(vantro_context *ctx, q16 zoom, q16 tilt, q16 *pan_offset, q16 *tilt_offset) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_misalignment_offset_f(vantro_context *ctx, float zoom, float tilt, float *pan_offset, float *tilt_offset) VANTRO_NOEXCEPT;
/* Moves a direction by the misalignment at the zoom and the direction's
 * tilt: a non-zero flag applies the misalignment, 0 moves the other way.
 * Both turn the direction on the sphere by the offsets at the tilt of the
 * direction they are given, so that 0 on an applied direction brings it back
 * only nearly: with offsets of -6 in pan and 4 in tilt (the example of
 * docs/files.md at zoom 10) it misses by 0.015 in pan and 0.022 in tilt at
 * the horizon (10, 0 becomes 4, 4 and then 9.98526382, -0.0218391027), by
 * 0.09 and 0.13 at tilt 10, 0.33 and 0.39 at tilt 30, 1.84 and 1.16 at tilt
 * 60, and by more nearer the poles and with larger offsets. Offsets below
 * 0.01 in both leave the direction as it is. Loads the calibration as the
 * lookup does. */
VANTRO_API void vantro_compensate_misalignment_offset(vantro_context *ctx, q16 zoom, int flag, q16 pan, q16 tilt, q16 *pan_out, q16 *tilt_out) VANTRO_NOEXCEPT;
VANTRO_API void vantro_compensate_misalignment_offset_f(vantro_context *ctx, float zoom, int flag, float pan, float tilt, float *pan_out, float *tilt_out) VANTRO_NOEXCEPT;

/* ------------------------------------------------------------------------
 * Remote PTZ camera
 * ------------------------------------------------------------------------ */

/* Rewrite one channel's section of /etc/vantro/remoteptz.conf, keeping every
 * other line, or append the section (format in docs/files.md). A header is
 * a whole line that starts with '[' and ends with ']' right before its
 * newline, of any length (a last line without a newline is no header); the channel's sections are those
 * whose header "[channel_%d]" reads as the channel (numbers beyond int
 * saturate), and each keeps its header while its lines up to the next header
 * are replaced by the four values. Returns 0 when the new file is
 * committed, -1 on failure. Saves from threads and processes are serialised
 * by an exclusive flock on the directory /etc/vantro. Nothing in the file is
 * lost: an existing file that cannot be read, or a failure to write, flush,
 * fsync or close the new file, gives -1 with the old file untouched (and the
 * temporary file removed); a last line without its newline gets one before a
 * section is appended. The new file takes the old one's mode bits (07777)
 * and group, and the caller's user; as with any chown, the change of owner
 * may clear set-ID bits of an executable file. Values are written as they
 * are, with six decimals, unchecked. */
VANTRO_API int vantro_set_remote_center(int channel, float center_pan, float center_tilt, int calibration_status, int auto_calibrated) VANTRO_NOEXCEPT;
/* The remote camera's functions take the local camera's context (its
 * picture size, rotation and fields of view), with the channel's centre put
 * in as its pan and tilt: the remote pan and tilt that aim the remote camera
 * at the centre of the local picture. vantro_get_remote_center puts it in
 * (vantro_remote_to_pixel does so itself); vantro_to_remote_ptz and
 * vantro_to_remote_zoom take the context as it is. They read
 * /etc/vantro/remoteptz.conf (format in docs/files.md).
 *
 * Put the channel's calibrated centre into the context's pan and tilt.
 * Returns 0, or -1 (context unchanged) when the channel is not available:
 * no file, or no section [channel_N] with all four keys and a number in
 * each. Only channels -99999 to 999999 can be found; vantro_set_remote_center
 * saves others, but no function reads them back. */
VANTRO_API int vantro_get_remote_center(vantro_context *ctx, int channel) VANTRO_NOEXCEPT;
/* A malloc'd record of two ints, calibration_status then auto_calibrated,
 * released by the caller with free; null when not available. */
VANTRO_API int *vantro_get_remote_calibrated(int channel) VANTRO_NOEXCEPT;
/* Set both fields of view from the lens section: the vertical fov to the
 * last vfov with a number in [lens_fov], the horizontal one to vfov * pic_width / pic_height
 * (a ratio of angles). Set the picture size first: a picture without area
 * (a width or height of 0) gives -1. Returns 0, or -1 with both fields of
 * view, and whether a vertical one was set, unchanged: also when the file,
 * the section or a vfov with a number is missing. */
VANTRO_API int vantro_get_remote_fov(vantro_context *ctx) VANTRO_NOEXCEPT;
/* Remote pan and tilt for a pixel of the displayed picture. An ordinary lens
 * maps it as vantro_to_ptz_x; a wide lens, a horizontal fov of 100 degrees
 * or more (raw 6553600 and up, in q16), maps it through a window around the
 * centre on a temporary context. A tilt below -90 is then turned over the
 * nadir (-180 - tilt, the pan half a turn round). Returns 0, or -1 (outputs
 * untouched) when
 * no memory is left for the temporary context of a wide lens. Pictures must
 * be 1 to 32767 pixels each way; beyond that, and beyond about 1810 pixels
 * from the centre, results are meaningless but nothing traps. */
VANTRO_API int vantro_to_remote_ptz(const vantro_context *ctx, q16 *pan, q16 *tilt, int px, int py) VANTRO_NOEXCEPT;
/* Horizontal angle spanned on row y by a region of the given width centred on
 * column x, q16 degrees. */
VANTRO_API q16 vantro_to_remote_zoom(const vantro_context *ctx, int px, int py, int width) VANTRO_NOEXCEPT;
/* Pixel at which the channel's remote direction (pan, tilt) is seen. Returns
 * 0, or -1: when the channel is not available the outputs are untouched,
 * when the search fails both are set to -1. Sets the context's pan and tilt to
 * the channel's centre. A wide-lens search runs with the context's rotation
 * at 0 and restores the caller's rotation on every path; it fails (-1, -1)
 * when its temporary context cannot be allocated, and an error too large to
 * square in q16 never counts as within half a degree. */
VANTRO_API int vantro_remote_to_pixel(vantro_context *ctx, int *px, int *py, q16 pan, q16 tilt, int channel) VANTRO_NOEXCEPT;

/* ------------------------------------------------------------------------
 * Overview lens
 *
 * A compensator is a correction added to the value it is evaluated at, not a
 * mapping of it: out = in + compensate_error(comp, at). The picture-to-PTZ
 * direction adds pan_comp to the pan and tilt_comp to the tilt, both
 * evaluated at the uncorrected absolute pan (the pan plus ovra_center_pan);
 * the PTZ-to-picture direction adds x_comp and y_comp, in pixels, to x and y
 * before rounding, both evaluated at the pan after rotation and mirror (at
 * the lens axis itself neither is added). Type 0 adds nothing; type 1 with
 * B = 1 and the rest 0 adds its argument: on pan_comp (ovra_center_pan 0)
 * it doubles every pan instead of keeping it.
 * ------------------------------------------------------------------------ */

typedef struct ovra_compensator {
    int32_t type; /* 1 quadratic, 2 cubic, any other value no correction */
    float A;
    float B;
    float C;
    float D;
} ovra_compensator;

typedef struct vantro_ovra_context {
    float center_x;    /* centre of the lens circle, fraction of the width */
    float center_y;    /* centre of the lens circle, fraction of the height */
    float field_angle; /* angle from the lens axis at the circle's edge, degrees */
    float radius_x;    /* radius as a fraction of the width */
    float radius_y;    /* radius as a fraction of the height (kept, not used) */
    int32_t rotation;  /* degrees added to a pan mapped into the picture */
    uint8_t mirror;    /* non-zero: pans are negated before mapping into the picture */
    ovra_compensator pan_comp;
    ovra_compensator tilt_comp;
    ovra_compensator x_comp;
    ovra_compensator y_comp;
    float ovra_center_pan;  /* pan of the lens axis, degrees */
    float ovra_center_tilt; /* tilt of the lens axis, degrees */
} vantro_ovra_context;

/* An entry of the configuration reader (group, key, value). */
struct kvini_entry;

/* A context with the defaults (centre 0.5, 0.5; field_angle 99; radius_x
 * 0.3046875; radius_y 13/24; rotation 0; mirror 0; compensators type 0;
 * ovra_center_pan 0; ovra_center_tilt -90) overridden by /etc/vantro/ovra.conf
 * (format in docs/files.md) when that file exists. Null when memory is
 * exhausted or the file exists but cannot be read (logged). Within a file
 * that reads, unknown groups and keys are ignored, a float value that does
 * not convert leaves its field at the default, and a type that does not
 * convert is 0, as load_common_group says. Release it with
 * vantro_ovra_context_delete. */
VANTRO_API vantro_ovra_context *vantro_ovra_context_create(void) VANTRO_NOEXCEPT;
VANTRO_API void vantro_ovra_context_delete(vantro_ovra_context *ctx) VANTRO_NOEXCEPT;
/* Write /etc/vantro/ovra.conf (save) or /etc/vantro/ovra.bak (backup), as
 * save_conf does. 0, or -1 on any failure. */
VANTRO_API int vantro_ovra_context_save(const vantro_ovra_context *ctx) VANTRO_NOEXCEPT;
VANTRO_API int vantro_ovra_context_backup(const vantro_ovra_context *ctx) VANTRO_NOEXCEPT;
/* Load /etc/vantro/ovra.bak (the defaults when it is missing) into a new
 * context and save it to /etc/vantro/ovra.conf. -1 when the backup cannot be
 * read: *ctx is untouched. Otherwise *ctx is released and replaced by the new
 * context, also when the save failed, and the save's result is returned. */
VANTRO_API int vantro_ovra_context_restore(vantro_ovra_context **ctx) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_ovra_angles(const vantro_ovra_context *ctx, float *pan, float *tilt) VANTRO_NOEXCEPT;
VANTRO_API void vantro_set_ovra_angles(vantro_ovra_context *ctx, float pan, float tilt) VANTRO_NOEXCEPT;
VANTRO_API void ptz_set_ovra_rotation(vantro_ovra_context *ctx, int rotation) VANTRO_NOEXCEPT;
/* Keeps the low 8 bits: 256 turns the mirror off. */
VANTRO_API void ptz_set_ovra_mirror(vantro_ovra_context *ctx, int mirror) VANTRO_NOEXCEPT;
VANTRO_API void vantro_set_lens_characteristics(vantro_ovra_context *ctx, float center_x, float center_y, float radius_x, float radius_y, float field_angle) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_lens_characteristics(const vantro_ovra_context *ctx, float *center_x, float *center_y, float *radius_x, float *radius_y, float *field_angle) VANTRO_NOEXCEPT;
/* Index 0 pan_comp, 1 tilt_comp, 2 x_comp, 3 y_comp. Any other index does
 * nothing: the setter changes no field, the getter writes none of its
 * outputs. */
VANTRO_API void vantro_set_ovra_compensator(vantro_ovra_context *ctx, unsigned index, int type, float A, float B, float C, float D) VANTRO_NOEXCEPT;
VANTRO_API void vantro_get_ovra_compensator(const vantro_ovra_context *ctx, unsigned index, int *type, float *A, float *B, float *C, float *D) VANTRO_NOEXCEPT;

/* Pixel of the overview picture (size from ctx) to pan and tilt relative to
 * the lens axis, corrected by pan_comp and tilt_comp (added, see above). rotation and mirror are
 * not used in this direction. */
VANTRO_API void vantro_ovra_to_ptz_f_rel(const vantro_ovra_context *octx, const vantro_context *ctx, float *pan, float *tilt, int px, int py) VANTRO_NOEXCEPT;
/* The same as absolute PTZ angles: the pan wrapped once into [-180, 180],
 * the tilt not wrapped. */
VANTRO_API void vantro_ovra_to_ptz_f(const vantro_ovra_context *octx, const vantro_context *ctx, float *pan, float *tilt, int px, int py) VANTRO_NOEXCEPT;
/* PTZ direction to a pixel of the overview picture, after rotation and
 * mirror, corrected by x_comp and y_comp (added, see above; evaluated at
 * rotation + pan, brought back once from above 180 only, then negated by the
 * mirror). A result that is not finite (a zero
 * field_angle) saturates to INT_MIN or INT_MAX, NaN gives 0. */
VANTRO_API void vantro_ovra_to_pixel_f(const vantro_ovra_context *octx, const vantro_context *ctx, int *px, int *py, float pan, float tilt) VANTRO_NOEXCEPT;
/* 0 dx <= 0 and dy > 0; 1 dx > 0, dy > 0; 2 dx <= 0, dy < 0; 3 dx > 0,
 * dy < 0; 4 dy == 0. */
VANTRO_API int ovra_get_movement_dir(int dx, int dy) VANTRO_NOEXCEPT;
/* The correction at x, which the mappings add to their value: type 1
 * compensate_quadr(x, A, B, C), type 2 compensate_cubic(x, A, B, C, D),
 * otherwise 0. */
VANTRO_API float compensate_error(const ovra_compensator *comp, float x) VANTRO_NOEXCEPT;
/* (x*B + (x*x)*A) + C, each product rounded to float. */
VANTRO_API float compensate_quadr(float x, float A, float B, float C) VANTRO_NOEXCEPT;
/* ((x2*B + x3*A) + x*C) + D with x2 = x*x, x3 = x2*x, each rounded to float. */
VANTRO_API float compensate_cubic(float x, float A, float B, float C, float D) VANTRO_NOEXCEPT;

/* Lower-level operations of the overview-lens configuration. */
VANTRO_API void set_context_to_default(vantro_ovra_context *ctx) VANTRO_NOEXCEPT;
/* 1 when stat of the path succeeds, else 0. */
VANTRO_API int file_exists(const char *path) VANTRO_NOEXCEPT;
/* Allocates *ctx when it is null, sets the defaults and applies the file at
 * path when it exists. When the file exists but cannot be read, *ctx is
 * released (it must come from this library) and set to null. */
VANTRO_API void load_conf(vantro_ovra_context **ctx, const char *path) VANTRO_NOEXCEPT;
/* Apply one entry of the group "common", "lens_charac" or of a compensator
 * group; 1 when it changed a field, 0 when it was ignored. A float that does
 * not convert is ignored; a "type" that does not convert sets 0, one beyond
 * the int range the nearest limit. An entry with an empty value is ignored. */
VANTRO_API int load_common_group(vantro_ovra_context *ctx, const struct kvini_entry *entry) VANTRO_NOEXCEPT;
VANTRO_API int load_lens_group(vantro_ovra_context *ctx, const struct kvini_entry *entry) VANTRO_NOEXCEPT;
VANTRO_API int load_compensator(ovra_compensator *comp, const struct kvini_entry *entry) VANTRO_NOEXCEPT;
/* Writes the whole context to path through path + ".tmp" and renames it into
 * place. 0, or -1 after logging "Failed to save vantro_ovra_context at <path>,
 * error code: <errno>/<code>", the errno being that of the failing step:
 * -1 no memory; -2 the temporary file, or the lock on its directory, could
 * not be had; minus the count of failed lines; -3 fchmod, -4 fflush, -5
 * fsync, -6 fclose, -7 rename, -8 opening the directory, -9 its fsync, -10
 * its close. Until the rename the previous file is untouched. After failed
 * lines and codes -3 to -6 the temporary file is removed (its contents may
 * be incomplete); after -7 the complete temporary file stays, and the next
 * save overwrites it. Saves into one directory take turns through an
 * exclusive flock on the directory, so that two saves of one path never
 * share its temporary file. */
VANTRO_API int save_conf(const vantro_ovra_context *ctx, const char *path) VANTRO_NOEXCEPT;
/* Write one group to out; 0, or minus the number of failed lines. A
 * compensator's failed header and type line count once together. */
VANTRO_API int save_common_group(const vantro_ovra_context *ctx, FILE *out) VANTRO_NOEXCEPT;
VANTRO_API int save_lens_group(const vantro_ovra_context *ctx, FILE *out) VANTRO_NOEXCEPT;
VANTRO_API int save_compensator(const ovra_compensator *comp, const char *group, FILE *out) VANTRO_NOEXCEPT;
/* Writes "<key> = %f\n"; 0, or -1 after logging the failure. */
VANTRO_API int save_float(FILE *out, const char *key, float value) VANTRO_NOEXCEPT;

#ifdef __cplusplus
}
#endif

#endif /* VANTRO_H */
