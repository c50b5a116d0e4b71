// Numbered versions of the two files the library saves, and checks that a
// file on disk is exactly one of them.
//
// Every value of a version is derived from its number and survives the
// writer's six decimals exactly, so a file that reads back with one value of
// version v and another of version w, or with a line cut short, is told apart
// from a whole version by comparing values and bytes.
#pragma once

#include <string>

#include "vantro.h"

namespace vantro::robustness {

// --- remote-camera file ------------------------------------------------------

// The channel the savers rewrite; the rest of the file belongs to others.
inline constexpr int saved_channel = 3;

struct RemoteVersion {
    float center_pan;
    float center_tilt;
    int calibration_status;  // the version number itself
    int auto_calibrated;
};
RemoteVersion remote_version(int v);

// The four value lines the library writes for a version.
std::string remote_values_text(int v);
// "[channel_N]\n" and the four value lines.
std::string remote_section_text(int channel, int v);

// Lines of other firmware components around the saved channel: comments, the
// lens section, a line longer than the library's line buffer, a channel
// nobody saves, and a group after the saved channel.
extern const std::string foreign_head;
extern const std::string foreign_tail;
// The whole file with the saved channel at version v.
std::string remote_file_text(int v);

// Writes the file with the saved channel at version v, through the library.
bool save_remote(int v);
bool save_remote_channel(int channel, int v);

// Reads the saved channel back through the library. Returns its version, or
// -1 after describing in *why what is wrong with the file: a channel that
// does not read, values of different versions, a foreign line changed.
int check_remote_file(std::string *why);

// --- overview-lens file --------------------------------------------------------

// pan_comp.A holds the version number; every other field follows from it.
vantro_ovra_context ovra_version(int v);
// The lines a save of that version writes.
std::string ovra_file_text(int v);
bool save_ovra(int v);

// Loads /etc/vantro/ovra.conf through the library. Returns its version, or
// -1 after describing in *why what is wrong.
int check_ovra_file(std::string *why);

}  // namespace vantro::robustness
