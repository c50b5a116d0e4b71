// A view for the float projection tests: the camera of most cases (pan 0,
// tilt 0, 60 x 40 degrees, 1920 x 1080, no rotation, rectilinear) with the
// fields a case changes.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <ostream>

#include "context/context.h"
#include "support/test_support.h"
#include "vantro.h"

namespace vantro::test {

struct View {
    float pan = 0.0f;
    float tilt = 0.0f;
    float hfov = 60.0f;
    float vfov = 40.0f;
    bool derive_vfov = false;  // leave the vertical fov unset
    int rot = 0;
    int model = 2;
    int width = 1920;
    int height = 1080;
};

inline std::ostream &operator<<(std::ostream &os, const View &v)
{
    return os << "view{pan " << v.pan << " tilt " << v.tilt << " fov " << v.hfov << "x" << v.vfov << (v.derive_vfov ? " derived" : "") << " rot " << v.rot
              << " model " << v.model << " " << v.width << "x" << v.height << "}";
}


inline Context make_context(const View &v, bool float_mode = true)
{
    Context c(context::create(float_mode, context::Calibration::skip));
    vantro_set_pantilt_f(c.get(), v.pan, v.tilt);
    vantro_set_horiz_fov_f(c.get(), v.hfov);
    if (!v.derive_vfov)
        vantro_set_vert_fov_f(c.get(), v.vfov);
    vantro_set_pic_dim(c.get(), v.width, v.height);
    vantro_set_pic_rot(c.get(), v.rot);
    vantro_set_projection_type(c.get(), v.model);
    return c;
}

inline uint32_t bits(float f) { return std::bit_cast<uint32_t>(f); }

}  // namespace vantro::test
