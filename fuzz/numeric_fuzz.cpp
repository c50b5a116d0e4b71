// Every numeric function of the library, in both number forms, on arbitrary
// bit patterns: NaN, infinities, huge and negative picture sizes, zero fields
// of view, every rotation and model code, INT_MIN pixels. Nothing may crash,
// trap or reach undefined behaviour; the outputs are only required to exist.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "context/context.h"
#include "vantro.h"

namespace {

// Raw 32-bit patterns, biased toward the values where the geometry has its
// branches and the arithmetic its limits.
uint32_t raw(FuzzedDataProvider &in)
{
    // One table serves both number forms, so an entry chosen for one is an odd value in the other:
    // 0x42B40000 is 90 as a float but 17076 as q16, and 0xFFA60000 is -90 as q16 but a NaN as a
    // float.
    static const uint32_t special[] = {
        0x00000000u, 0x80000000u, 0x7F800000u, 0xFF800000u, 0x7FC00000u, 0x7F7FFFFFu,
        0x00000001u, 0x42B40000u /* 90.f */, 0xC2B40000u, 0x43340000u /* 180.f */,
        0x43B40000u /* 360.f */, 0x005A0000u /* 90 q16 */, 0xFFA60000u, 0x00B40000u,
        0x01680000u, 0x7FFFFFFFu, 0x00010000u, 0x3F800000u /* 1.f */, 0xBF800000u,
    };
    // One value in three selects the table and the other two take raw bits. Once the input is used
    // up, the range call returns its minimum, so raw gives special[0], which is zero in both
    // forms.
    switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        return special[in.ConsumeIntegralInRange<size_t>(0, std::size(special) - 1)];
    default:
        return in.ConsumeIntegral<uint32_t>();
    }
}

float f32(FuzzedDataProvider &in)
{
    uint32_t b = raw(in);
    float f;
    // Copying the bytes keeps the exact pattern, NaNs included, where a numeric cast would convert
    // the value.
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// The cast keeps the 32 bits, so 0xFFA60000 arrives as -0x5A0000, which is -90 degrees.
q16 x32(FuzzedDataProvider &in) { return static_cast<q16>(raw(in)); }

// On used-up input ConsumeBool gives false and ConsumeIntegral the type's minimum, so this returns
// INT_MIN, not zero; pixel and rotation do the same.
int size(FuzzedDataProvider &in)
{
    static const int sizes[] = {0, 1, -1, 1920, 1080, 4096, INT_MAX, INT_MIN, 720};
    if (in.ConsumeBool())
        return sizes[in.ConsumeIntegralInRange<size_t>(0, std::size(sizes) - 1)];
    return in.ConsumeIntegral<int>();
}

int pixel(FuzzedDataProvider &in)
{
    static const int pixels[] = {0, 960, 540, 1920, 1080, -1, INT_MIN, INT_MAX, 26};
    if (in.ConsumeBool())
        return pixels[in.ConsumeIntegralInRange<size_t>(0, std::size(pixels) - 1)];
    return in.ConsumeIntegral<int>();
}

int rotation(FuzzedDataProvider &in)
{
    // Quarter turns stand beside codes that are none, since an arbitrary int would hardly ever hit
    // 90 or 270.
    static const int codes[] = {0, 90, 180, 270, 360, 45, -90, INT_MIN};
    if (in.ConsumeBool())
        return codes[in.ConsumeIntegralInRange<size_t>(0, std::size(codes) - 1)];
    return in.ConsumeIntegral<int>();
}

void set_up(vantro_context *c, FuzzedDataProvider &in)
{
    // This choice is independent of the mode the context was created in, so a float context can be
    // filled through the q16 setters and the other way round.
    if (in.ConsumeBool()) {
        vantro_set_pantilt_f(c, f32(in), f32(in));
        vantro_set_horiz_fov_f(c, f32(in));
        // Leaving the vertical field unset in some runs makes the context work with one derived
        // from the horizontal field.
        if (in.ConsumeBool())
            vantro_set_vert_fov_f(c, f32(in));
    } else {
        vantro_set_pantilt_x(c, x32(in), x32(in));
        vantro_set_horiz_fov_x(c, x32(in));
        if (in.ConsumeBool())
            vantro_set_vert_fov_x(c, x32(in));
    }
    vantro_set_pic_dim(c, size(in), size(in));
    vantro_set_pic_rot(c, rotation(in));
    // The narrow range keeps small model codes and their neighbours frequent; the other branch
    // tries any int.
    vantro_set_projection_type(c, in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(-1, 3) : in.ConsumeIntegral<int>());
    vantro_set_dewarp_status(c, in.ConsumeIntegral<int>());
}

// Arguments are drawn from the input, never from an earlier result, so the outputs can be
// overwritten freely and the uninitialised locals are not read here. Adding or moving a call
// shifts the bytes that later calls receive, which changes what a saved input exercises.
void every_conversion(vantro_context *c, FuzzedDataProvider &in)
{
    int px, py, w, h;
    float a, b, s, t, z;
    q16 xa, xb, xs, xt;

    vantro_get_pantilt_f(c, &a, &b);
    vantro_get_pantilt_x(c, &xa, &xb);
    vantro_get_horiz_fov_f(c, &a);
    vantro_get_horiz_fov_x(c, &xa);
    vantro_get_vert_fov_f(c, &a);
    vantro_get_vert_fov_x(c, &xa);
    vantro_get_pic_dim(c, &w, &h);

    // These two take the picture size as arguments, so it is drawn afresh and may differ from the
    // size stored in the context.
    vantro_screen_to_pixels(size(in), size(in), f32(in), f32(in), &px, &py);
    vantro_pixels_to_screen(size(in), size(in), pixel(in), pixel(in), &s, &t);

    vantro_ptz_to_screen(c, &s, &t, f32(in), f32(in));
    vantro_to_pixel_f2(c, &px, &py, f32(in), f32(in));
    vantro_to_pixel_f(c, &px, &py, f32(in), f32(in));
    vantro_screen_to_ptz(c, &a, &b, f32(in), f32(in));
    vantro_to_ptz_f(c, &a, &b, pixel(in), pixel(in));
    vantro_to_ptz_f_rel(c, &a, &b, pixel(in), pixel(in));

    vantro_to_pixel_x2(c, &px, &py, x32(in), x32(in));
    vantro_to_pixel_x(c, &px, &py, x32(in), x32(in));
    vantro_to_ptz_x(c, &xa, &xb, pixel(in), pixel(in));
    vantro_to_ptz_x_rel(c, &xa, &xb, pixel(in), pixel(in));

    vantro_get_pan_delta(f32(in), f32(in));
    vantro_get_pan_delta_x(x32(in), x32(in));
    vantro_wrap_pan(f32(in));
    vantro_get_great_circle(f32(in), f32(in), f32(in), f32(in));
    vantro_get_great_circle_x(x32(in), x32(in), x32(in), x32(in));
    vantro_get_zoom_magnification_f(f32(in), f32(in));
    vantro_get_zoom_magnification(x32(in), x32(in));
    vantro_get_zoom_fov(f32(in), f32(in), f32(in), &a, &b);
    vantro_get_zoom_fov_x(x32(in), x32(in), x32(in), &xs, &xt);
    vantro_ptz_to_cartesian_f(&s, &t, &z, f32(in), f32(in));
    vantro_cartesian_to_ptz_f(&a, &b, f32(in), f32(in), f32(in));
    vantro_panorama_spherical_to_remote_ptz(c, &a, &b, pixel(in), pixel(in));

    // No offset texts are set in this target, so misalignment_fuzz.cpp is the place where lookups
    // run on tables built from arbitrary calibration.
    vantro_get_misalignment_offset(c, x32(in), x32(in), &xa, &xb);
    vantro_get_misalignment_offset_f(c, f32(in), f32(in), &a, &b);
    vantro_compensate_misalignment_offset(c, x32(in), in.ConsumeIntegral<int>(), x32(in), x32(in), &xa, &xb);
    vantro_compensate_misalignment_offset_f(c, f32(in), in.ConsumeIntegral<int>(), f32(in), f32(in), &a, &b);

    // The status is ignored because a failed remote conversion is an acceptable outcome here.
    vantro_to_remote_ptz(c, &xa, &xb, pixel(in), pixel(in));
    vantro_to_remote_zoom(c, pixel(in), pixel(in), size(in));
}

void every_ovra_mapping(const vantro_context *c, FuzzedDataProvider &in)
{
    vantro_ovra_context o{};
    // The defaults come first, so that a setter skipped below still leaves its fields with defined
    // values.
    set_context_to_default(&o);
    if (in.ConsumeBool())
        vantro_set_lens_characteristics(&o, f32(in), f32(in), f32(in), f32(in), f32(in));
    if (in.ConsumeBool())
        vantro_set_ovra_angles(&o, f32(in), f32(in));
    ptz_set_ovra_rotation(&o, rotation(in));
    ptz_set_ovra_mirror(&o, in.ConsumeIntegral<int>());
    // Adds up to four compensators and stops at the first false. The same slot may be drawn twice,
    // which also exercises replacing an earlier setting.
    for (unsigned i = 0; i < 4 && in.ConsumeBool(); ++i)
        vantro_set_ovra_compensator(&o, in.ConsumeIntegralInRange<unsigned>(0, 5), in.ConsumeIntegralInRange<int>(-1, 3),
                                    f32(in), f32(in), f32(in), f32(in));
    float a, b;
    int px, py;
    vantro_ovra_to_ptz_f_rel(&o, c, &a, &b, pixel(in), pixel(in));
    vantro_ovra_to_ptz_f(&o, c, &a, &b, pixel(in), pixel(in));
    vantro_ovra_to_pixel_f(&o, c, &px, &py, f32(in), f32(in));
    ovra_get_movement_dir(pixel(in), pixel(in));
    // Filled by hand, so compensate_error gets these values without going through
    // vantro_set_ovra_compensator. The braces also fix the order in which the fields draw their
    // input, left to right.
    ovra_compensator comp{in.ConsumeIntegralInRange<int>(-1, 3), f32(in), f32(in), f32(in), f32(in)};
    compensate_error(&comp, f32(in));
    compensate_quadr(f32(in), f32(in), f32(in), f32(in));
    compensate_cubic(f32(in), f32(in), f32(in), f32(in), f32(in));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider in(data, size);
    // With Calibration::skip no calibration file is read at creation, so the run does not depend
    // on one left on disk.
    vantro_context *c = vantro::context::create(in.ConsumeBool(), vantro::context::Calibration::skip);
    // A context that cannot be created is not counted as a finding.
    if (!c)
        return 0;
    set_up(c, in);
    every_conversion(c, in);
    every_ovra_mapping(c, in);
    // libFuzzer calls this function repeatedly in one process, so a context left alive would add
    // up.
    vantro::context::destroy(c);
    return 0;
}
