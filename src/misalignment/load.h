// Loading of the misalignment calibration into a context, and the table built
// from its two texts.
#pragma once

#include "vantro.h"

namespace vantro::misalignment {

// Reads /var/run/ptz/mo_data_file into the context when the file exists and
// moves mo_status to 1 (loaded) or 2 (unavailable); while the file is absent
// nothing changes, so a later lookup tries again. The result of the table
// building is not reported: mo_status stays 1 once a text was found.
//
// Memory exhausted while keeping a text counts as that text not being given;
// if the default for the missing text cannot be copied, the context keeps its
// previous texts, table and step counts (mo_status is still 1).
// A reader handle that cannot be created counts as a file the reader cannot
// load: the message is logged and mo_status becomes 2.
void load_data(vantro_context &ctx);

// The keys of the calibration file.
inline constexpr char mech_key[] = "PTZCAL_MECH_OFFSET";
inline constexpr char opt_key[] = "PTZCAL_OPT_OFFSET";
inline constexpr char pan_steps_key[] = "PAN_ROTATION_STEPS";
inline constexpr char tilt_steps_key[] = "TILT_ROTATION_STEPS";

// Rebuilds mo_table from opt_offset and mech_offset; 0 or -1 as the exported
// vantro_set_misalignment_data.
int build_table(vantro_context &ctx);

}  // namespace vantro::misalignment
