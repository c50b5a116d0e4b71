// The pieces of the calibration file's text that the fit reads back through
// the library.
#pragma once

#include <string>

#include "calibration.h"

namespace vantro::calibration {

// The mechanical offset the file holds: 0,0, so that no halving rounds.
inline constexpr char mechanical_text[] = "0,0";

// The optical items, one per zoom in increasing order: zoom, then the
// negated offsets in whole steps, so that mech/2 - opt is the offset.
std::string optical_text(const Result &r);

// The shortest decimal that the file's reader ("%f") turns back into z.
std::string zoom_text(float z);

}  // namespace vantro::calibration
