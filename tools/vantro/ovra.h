// The overview lens's parameters from the configuration file and the flags,
// shared by the ovra commands and vantro plot --overview.
#pragma once

#include "tool.h"

namespace vantro::tool {

struct OvraFlags {
    bool defaults = false;  // ignore /etc/vantro/ovra.conf
    std::string center_x, center_y, radius_x, radius_y, field_angle, axis_pan, axis_tilt, rotation;
    std::string mirror;
    std::string comp[4];  // TYPE,A,B,C,D for pan, tilt, x, y
};

void add_ovra_flags(CLI::App *c, OvraFlags &f);
// The parameters of /etc/vantro/ovra.conf (the library's defaults without the
// file, or with --defaults), then the flags given.
OvraPtr make_ovra(const OvraFlags &f);

}  // namespace vantro::tool
