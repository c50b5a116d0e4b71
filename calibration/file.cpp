// The calibration file's text (its save is in save.cpp).
#include <cmath>
#include <cstdio>

#include "calibration.h"
#include "files/paths.h"
#include "files/scan.h"
#include "internal.h"
#include "misalignment/load.h"

namespace vantro::calibration {

// Tries ever more decimals until the library's own scanner reads back the same float: 2.5 fails as
// "2" and returns "2.5". If even nine decimals don't read back equal, that nine-decimal text is
// returned.
std::string zoom_text(float z)
{
    char buf[64];
    for (int decimals = 0; decimals <= 9; ++decimals) {
        std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(z));
        float back = 0;
        if (files::scan_float(buf, &back) && back == z)
            break;
    }
    return buf;
}

std::string optical_text(const Result &r)
{
    std::string text;
    // Widened before negating, since the saturated step count may be the lowest int, whose
    // negation doesn't fit an int. Zoom 2.5 with steps 12 and -3 gives "2.5,-12,3"; a semicolon
    // precedes each item but the first.
    for (const ZoomResult &z : r.zooms)
        text += (text.empty() ? "" : ";") + zoom_text(z.zoom) + "," +
                std::to_string(-static_cast<long long>(z.pan_steps_written)) + "," +
                std::to_string(-static_cast<long long>(z.tilt_steps_written));
    return text;
}

std::string file_text(const Result &r)
{
    using namespace misalignment;
    return std::string("[ptzcal]\n") + mech_key + " = " + mechanical_text + "\n" + opt_key + " = " +
           optical_text(r) + "\n" + pan_steps_key + " = " + std::to_string(r.pan_steps) + "\n" + tilt_steps_key +
           " = " + std::to_string(r.tilt_steps) + "\n";
}

// Plain concatenation: no separator is added or removed between the two parts.
std::string path_under(const std::string &root) { return root + paths::misalignment_data.on_camera(); }

}  // namespace vantro::calibration
