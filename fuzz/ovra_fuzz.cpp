// The overview-lens configuration on arbitrary files: whatever a file holds,
// loading it gives a context; saving that context and loading the result
// gives the same values (floats as the writer's six decimals read back), and
// a second round trip changes nothing at all.
// fuzz: filesystem
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "files/paths.h"
#include "fuzz_support.h"
#include "vantro.h"

namespace {

// What a float becomes after being written with "%f" and read with "%f".
float six_decimals(float v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
    float back = 0.0f;
    std::sscanf(buf, "%f", &back);
    return back;
}

bool same(float a, float b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; }

void require(bool ok)
{
    if (!ok)
        std::abort();
}

template <class Compare>
void compare(const vantro_ovra_context &a, const vantro_ovra_context &b, Compare &&floats)
{
    require(floats(a.center_x, b.center_x) && floats(a.center_y, b.center_y));
    require(floats(a.field_angle, b.field_angle) && floats(a.radius_x, b.radius_x) && floats(a.radius_y, b.radius_y));
    require(a.rotation == b.rotation && a.mirror == b.mirror);
    const ovra_compensator *ca[] = {&a.pan_comp, &a.tilt_comp, &a.x_comp, &a.y_comp};
    const ovra_compensator *cb[] = {&b.pan_comp, &b.tilt_comp, &b.x_comp, &b.y_comp};
    for (int i = 0; i < 4; ++i) {
        require(ca[i]->type == cb[i]->type);
        require(floats(ca[i]->A, cb[i]->A) && floats(ca[i]->B, cb[i]->B));
        require(floats(ca[i]->C, cb[i]->C) && floats(ca[i]->D, cb[i]->D));
    }
    require(floats(a.ovra_center_pan, b.ovra_center_pan) && floats(a.ovra_center_tilt, b.ovra_center_tilt));
}

vantro_ovra_context *save_and_reload(const vantro_ovra_context *c)
{
    require(vantro_ovra_context_save(c) == 0);
    vantro_ovra_context *back = vantro_ovra_context_create();
    require(back != nullptr);
    return back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        vantro::fuzz::make_dirs(vantro::fuzz::rooted("/etc/vantro"));
        return true;
    }();
    (void)ready;
    vantro::fuzz::write_file(vantro::paths::ovra_config, data, size);

    vantro_ovra_context *first = vantro_ovra_context_create();
    require(first != nullptr);
    vantro_ovra_context *second = save_and_reload(first);
    compare(*first, *second, [](float a, float b) { return same(six_decimals(a), b); });
    vantro_ovra_context *third = save_and_reload(second);
    compare(*second, *third, same);
    require(vantro::fuzz::read_file(vantro::paths::ovra_config).size() > 0);

    vantro_ovra_context_delete(first);
    vantro_ovra_context_delete(second);
    vantro_ovra_context_delete(third);
    vantro::fuzz::take_log_count();
    return 0;
}
