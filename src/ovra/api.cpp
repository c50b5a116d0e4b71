// The C interface of the overview lens.
#include <cstdlib>

#include "files/config_file.h"
#include "files/paths.h"
#include "outside/kvini.h"
#include "ovra/config.h"
#include "ovra/mapping.h"
#include "vantro.h"

using namespace vantro;

extern "C" {

// Starting from null makes load allocate the record. A missing config file still gives a record
// holding the defaults; null means the allocation failed or an existing file could not be read.
VANTRO_API vantro_ovra_context *vantro_ovra_context_create(void) noexcept
{
    vantro_ovra_context *ctx = nullptr;
    ovra::load(&ctx, paths::ovra_config);
    return ctx;
}

// Matches the calloc in ovra::load; null does nothing.
VANTRO_API void vantro_ovra_context_delete(vantro_ovra_context *ctx) noexcept { std::free(ctx); }

// Returns 0 or -1. The directory is synced after the rename, so -1 can also come when the new file
// is already in place.
VANTRO_API int vantro_ovra_context_save(const vantro_ovra_context *ctx) noexcept
{
    return ovra::save(*ctx, paths::ovra_config);
}

VANTRO_API int vantro_ovra_context_backup(const vantro_ovra_context *ctx) noexcept
{
    return ovra::save(*ctx, paths::ovra_backup);
}

// On success the old record is freed, so other copies of the pointer dangle. A missing backup
// counts as a load of the defaults, which then go to the config file.
VANTRO_API int vantro_ovra_context_restore(vantro_ovra_context **ctx) noexcept
{
    // Loading into a separate record keeps the caller's untouched when this returns -1 early.
    vantro_ovra_context *restored = nullptr;
    ovra::load(&restored, paths::ovra_backup);
    if (restored == nullptr)
        return -1;
    int result = ovra::save(*restored, paths::ovra_config);
    // The caller gets the restored values even when writing them failed.
    std::free(*ctx);
    *ctx = restored;
    return result;
}

VANTRO_API void vantro_get_ovra_angles(const vantro_ovra_context *ctx, float *pan, float *tilt) noexcept
{
    *pan = ctx->ovra_center_pan;
    *tilt = ctx->ovra_center_tilt;
}

VANTRO_API void vantro_set_ovra_angles(vantro_ovra_context *ctx, float pan, float tilt) noexcept
{
    ctx->ovra_center_pan = pan;
    ctx->ovra_center_tilt = tilt;
}

// Degrees added to the pan in ptz_to_pixel only. Neither this nor the mirror has a key in the
// file, so a load resets both to 0.
VANTRO_API void ptz_set_ovra_rotation(vantro_ovra_context *ctx, int rotation) noexcept { ctx->rotation = rotation; }

VANTRO_API void ptz_set_ovra_mirror(vantro_ovra_context *ctx, int mirror) noexcept
{
    // Only the low byte counts: 256 stores 0 (off), -1 stores 255 (on).
    ctx->mirror = static_cast<uint8_t>(mirror & 0xFF);
}

// Nothing is range-checked, and the mapping divides by radius_x one way and by field_angle the
// other.
VANTRO_API void vantro_set_lens_characteristics(vantro_ovra_context *ctx, float center_x, float center_y,
                                                float radius_x, float radius_y, float field_angle) noexcept
{
    ctx->center_x = center_x;
    ctx->center_y = center_y;
    ctx->radius_x = radius_x;
    ctx->radius_y = radius_y;
    ctx->field_angle = field_angle;
}

VANTRO_API void vantro_get_lens_characteristics(const vantro_ovra_context *ctx, float *center_x, float *center_y,
                                                float *radius_x, float *radius_y, float *field_angle) noexcept
{
    *center_x = ctx->center_x;
    *center_y = ctx->center_y;
    *radius_x = ctx->radius_x;
    *radius_y = ctx->radius_y;
    *field_angle = ctx->field_angle;
}

// An index above 3 is ignored. A type other than 1 or 2 is stored but corrects by 0.
VANTRO_API void vantro_set_ovra_compensator(vantro_ovra_context *ctx, unsigned index, int type, float A, float B,
                                            float C, float D) noexcept
{
    if (ovra_compensator *comp = ovra::compensator_at(*ctx, index))
        *comp = ovra_compensator{type, A, B, C, D};
}

// An index above 3 leaves all outputs unwritten, so callers should set them beforehand.
VANTRO_API void vantro_get_ovra_compensator(const vantro_ovra_context *ctx, unsigned index, int *type, float *A,
                                            float *B, float *C, float *D) noexcept
{
    const ovra_compensator *comp = ovra::compensator_at(*ctx, index);
    if (comp == nullptr)
        return;
    *type = comp->type;
    *A = comp->A;
    *B = comp->B;
    *C = comp->C;
    *D = comp->D;
}

// Angles from the lens axis. With the defaults and a 1920x1080 picture the circle's radius is 585
// px, so pixel (1545, 540) gives pan 90, tilt 99.
VANTRO_API void vantro_ovra_to_ptz_f_rel(const vantro_ovra_context *octx, const vantro_context *ctx, float *pan,
                                         float *tilt, int px, int py) noexcept
{
    int width, height;
    // The lens values are fractions, so the PTZ context supplies the picture size that turns them
    // into pixels.
    vantro_get_pic_dim(ctx, &width, &height);
    ovra::Angles a = ovra::pixel_to_ptz_rel(*octx, width, height, px, py);
    *pan = a.pan_deg;
    *tilt = a.tilt_deg;
}

// Adds the axis angles to the relative result: the default axis tilt of -90 turns 99 into 9.
VANTRO_API void vantro_ovra_to_ptz_f(const vantro_ovra_context *octx, const vantro_context *ctx, float *pan,
                                     float *tilt, int px, int py) noexcept
{
    int width, height;
    vantro_get_pic_dim(ctx, &width, &height);
    ovra::Angles a = ovra::pixel_to_ptz(*octx, width, height, px, py);
    *pan = a.pan_deg;
    *tilt = a.tilt_deg;
}

// Undoes vantro_ovra_to_ptz_f only while rotation, mirror and compensators are zero. The pixel may
// lie outside the picture.
VANTRO_API void vantro_ovra_to_pixel_f(const vantro_ovra_context *octx, const vantro_context *ctx, int *px, int *py,
                                       float pan, float tilt) noexcept
{
    int width, height;
    vantro_get_pic_dim(ctx, &width, &height);
    ovra::Pixel p = ovra::ptz_to_pixel(*octx, width, height, pan, tilt);
    *px = p.x_px;
    *py = p.y_px;
}

// Offsets run from pixel to centre. A zero dy gives 4 whatever dx is; a zero dx counts as
// negative.
VANTRO_API int ovra_get_movement_dir(int dx, int dy) noexcept { return ovra::movement_dir(dx, dy); }

VANTRO_API float compensate_error(const ovra_compensator *comp, float x) noexcept
{
    return ovra::compensation(*comp, x);
}

// A belongs to the highest power: x = 2 with 1, 3, 4 gives 4 + 6 + 4 = 14.
VANTRO_API float compensate_quadr(float x, float A, float B, float C) noexcept { return ovra::quadratic(x, A, B, C); }

VANTRO_API float compensate_cubic(float x, float A, float B, float C, float D) noexcept
{
    return ovra::cubic(x, A, B, C, D);
}

VANTRO_API void set_context_to_default(vantro_ovra_context *ctx) noexcept { ovra::set_defaults(*ctx); }

VANTRO_API int file_exists(const char *path) noexcept { return files::exists(path) ? 1 : 0; }

// A null *ctx is allocated, otherwise the record is reset and refilled. An unreadable file frees
// it and sets *ctx to null, so check it afterwards.
VANTRO_API void load_conf(vantro_ovra_context **ctx, const char *path) noexcept { ovra::load(ctx, path); }

// Only the key is matched; the caller must have checked the entry's group.
VANTRO_API int load_common_group(vantro_ovra_context *ctx, const struct kvini_entry *entry) noexcept
{
    return ovra::apply_common_entry(*ctx, *entry) ? 1 : 0;
}

VANTRO_API int load_lens_group(vantro_ovra_context *ctx, const struct kvini_entry *entry) noexcept
{
    return ovra::apply_lens_entry(*ctx, *entry) ? 1 : 0;
}

// A type that is no number stores 0 and returns 1; such a coefficient changes nothing and returns
// 0.
VANTRO_API int load_compensator(ovra_compensator *comp, const struct kvini_entry *entry) noexcept
{
    return ovra::apply_compensator_entry(*comp, *entry) ? 1 : 0;
}

VANTRO_API int save_conf(const vantro_ovra_context *ctx, const char *path) noexcept { return ovra::save(*ctx, path); }

VANTRO_API int save_common_group(const vantro_ovra_context *ctx, FILE *out) noexcept
{
    return ovra::write_common_group(*ctx, files::Output(files::system_file_ops, out));
}

VANTRO_API int save_lens_group(const vantro_ovra_context *ctx, FILE *out) noexcept
{
    return ovra::write_lens_group(*ctx, files::Output(files::system_file_ops, out));
}

// At worst -5: header and type line count once together, then A to D.
VANTRO_API int save_compensator(const ovra_compensator *comp, const char *group, FILE *out) noexcept
{
    return ovra::write_compensator(*comp, group, files::Output(files::system_file_ops, out));
}

// Six decimals are kept, so a value read back can differ slightly from the one saved.
VANTRO_API int save_float(FILE *out, const char *key, float value) noexcept
{
    return ovra::write_float(files::Output(files::system_file_ops, out), key, value);
}

}  // extern "C"
