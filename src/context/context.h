// The view context inside the library: the accessors every conversion uses,
// inline so that a conversion reading the context several times stays cheap.
//
// Angles are stored as float in a float-mode context and as q16 otherwise;
// each accessor converts by its own suffix, so either family works on either
// mode and only the precision stored depends on the mode.
#pragma once

#include "numbers/q16.h"
#include "vantro.h"

namespace vantro::context {

inline bool float_mode(const vantro_context &c) { return (c.flags & VANTRO_FLAG_FLOAT_MODE) != 0; }
inline bool dewarp_status(const vantro_context &c) { return (c.flags & VANTRO_FLAG_DEWARP_STATUS) != 0; }

inline float angle_f(const vantro_context &c, vantro_angle a) { return float_mode(c) ? a.f : q16_to_float(a.x); }
inline q16 angle_x(const vantro_context &c, vantro_angle a) { return float_mode(c) ? q16_from_float(a.f) : a.x; }

inline void store_f(const vantro_context &c, vantro_angle &a, float v)
{
    if (float_mode(c))
        a.f = v;
    else
        a.x = q16_from_float(v);
}

inline void store_x(const vantro_context &c, vantro_angle &a, q16 v)
{
    if (float_mode(c))
        a.f = q16_to_float(v);
    else
        a.x = v;
}

inline float pan_f(const vantro_context &c) { return angle_f(c, c.pan); }
inline float tilt_f(const vantro_context &c) { return angle_f(c, c.tilt); }
inline q16 pan_x(const vantro_context &c) { return angle_x(c, c.pan); }
inline q16 tilt_x(const vantro_context &c) { return angle_x(c, c.tilt); }
inline float horiz_fov_f(const vantro_context &c) { return angle_f(c, c.horiz_fov); }
inline q16 horiz_fov_x(const vantro_context &c) { return angle_x(c, c.horiz_fov); }

// 2 atan(tan(hfov / 2) * height / width): the half angle in float, tan and
// atan in double, one narrowing at the end, which results depend on; the
// fixed-point getter converts this same float.
float derived_vert_fov_f(const vantro_context &c);

inline float vert_fov_f(const vantro_context &c)
{
    return c.vert_fov_set ? angle_f(c, c.vert_fov) : derived_vert_fov_f(c);
}

inline q16 vert_fov_x(const vantro_context &c)
{
    return c.vert_fov_set ? angle_x(c, c.vert_fov) : q16_from_float(derived_vert_fov_f(c));
}

inline void set_pantilt_f(vantro_context &c, float pan, float tilt)
{
    store_f(c, c.pan, pan);
    store_f(c, c.tilt, tilt);
}

inline void set_pantilt_x(vantro_context &c, q16 pan, q16 tilt)
{
    store_x(c, c.pan, pan);
    store_x(c, c.tilt, tilt);
}

inline void set_horiz_fov_f(vantro_context &c, float fov) { store_f(c, c.horiz_fov, fov); }
inline void set_horiz_fov_x(vantro_context &c, q16 fov) { store_x(c, c.horiz_fov, fov); }

// A vertical field of view once set is used as it is; until then it is
// derived from the horizontal one and the picture's aspect ratio.
inline void set_vert_fov_f(vantro_context &c, float fov)
{
    store_f(c, c.vert_fov, fov);
    c.vert_fov_set = 1;
}

inline void set_vert_fov_x(vantro_context &c, q16 fov)
{
    store_x(c, c.vert_fov, fov);
    c.vert_fov_set = 1;
}

inline void set_pic_dim(vantro_context &c, int width, int height)
{
    c.pic_width = width;
    c.pic_height = height;
}

inline void set_pic_rot(vantro_context &c, int rotation) { c.pic_rot = rotation; }

// What creation does besides the misalignment loading; also used where a
// short-lived context must not pay for reading the calibration file.
enum class Calibration { load, skip };
vantro_context *create(bool float_mode, Calibration calibration);
// Projection model a new context starts with: 1 when the marker file exists.
int default_projection_type();
void destroy(vantro_context *c);

}  // namespace vantro::context
