// The library reports some failures to the system log (syslog). The tool
// takes that log's place: each message goes to standard error as a note of
// the command that caused it.
#pragma once

#include "tool.h"

namespace vantro::tool {

// Notes go to `tool` from now on; null drops them.
void route_library_log(Tool *tool);

}  // namespace vantro::tool
