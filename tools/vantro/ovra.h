// The overview lens's parameters from the configuration file and the flags,
// shared by the ovra commands and vantro plot --overview.
#pragma once

#include "ovra/config.h"
#include "tool.h"

namespace vantro::tool {

inline constexpr unsigned overview_key_count = sizeof ovra::overview_keys / sizeof ovra::overview_keys[0];

struct OvraFlags {
    bool defaults = false;  // ignore /etc/vantro/ovra.conf
    std::string keys[overview_key_count];  // the flags of ovra::overview_keys, by the table's index
    std::string rotation, mirror;
    std::string comp[ovra::compensator_count];  // TYPE,A,B,C,D, by the compensators' index
};

void add_ovra_flags(CLI::App *c, OvraFlags &f);
// The parameters of /etc/vantro/ovra.conf (the library's defaults without the
// file, or with --defaults), then the flags given.
OvraPtr make_ovra(const OvraFlags &f);

}  // namespace vantro::tool
