/*
 * Builds and frees the context and derives the vertical field of view that the accessors use until
 * one is set. The caller of create owns the result and hands it to destroy, which also frees the
 * tables and offsets it points to.
 */
#include "context/context.h"

#include <cmath>
#include <cstdlib>

#include "files/config_file.h"
#include "files/paths.h"
#include "numbers/constants.h"
#include "misalignment/load.h"
#include "projection/lens_models.h"

namespace vantro::context {

float derived_vert_fov_f(const vantro_context &c)
{
    float hfov = horiz_fov_f(c);
    float half_rad = hfov * 0.5f * constants::dtor;
    double t = std::tan(static_cast<double>(half_rad));
    float ratio = static_cast<float>(c.pic_height) / static_cast<float>(c.pic_width);
    // A 90 degree horizontal field on a 1920x1080 picture gives 2 * atan(0.5625), about 58.7
    // degrees.
    return static_cast<float>(std::atan(static_cast<double>(ratio) * t) * constants::two_rtod_wide);
}

int default_projection_type()
{
    return files::exists(paths::projection_marker) ? projection::Equidistant<>::code : projection::Rectilinear<>::code;
}

vantro_context *create(bool float_mode, Calibration calibration)
{
    // Zeroed memory leaves vert_fov_set clear and the pointers destroy frees null.
    auto *c = static_cast<vantro_context *>(std::calloc(1, sizeof(vantro_context)));
    if (c == nullptr)
        return nullptr;
    if (float_mode)
        c->flags |= VANTRO_FLAG_FLOAT_MODE;
    c->projection_type = default_projection_type();
    c->mo_status = 0;
    if (calibration == Calibration::load)
        misalignment::load_data(*c);
    return c;
}

void destroy(vantro_context *c)
{
    if (c->mo_table != nullptr)
        std::free(c->mo_table);
    std::free(c->opt_offset);
    std::free(c->mech_offset);
    std::free(c);
}

}  // namespace vantro::context
