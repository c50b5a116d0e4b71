// Loading of the misalignment calibration into a context.
#pragma once

#include "vantro.h"

// Reads /var/run/ptz/mo_data_file into the context when the file exists.
void load_misalignment_data(vantro_context *ctx);
