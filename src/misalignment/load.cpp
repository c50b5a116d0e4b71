#include "misalignment/load.h"

// The calibration file is not read yet: a new context keeps its calibration
// fields in their zero state ("not loaded yet").
void load_misalignment_data(vantro_context *) {}
