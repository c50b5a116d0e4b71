// The remote-camera configuration file: one section per channel with the
// remote camera's pan and tilt towards this picture's centre and two
// calibration flags, and a lens section with the vertical field of view.
//
// Other firmware components keep their own lines in the same file, so the
// writer only ever replaces this channel's value lines and copies every other
// byte through unchanged.
#pragma once

#include <optional>

#include "files/atomic_save.h"
#include "vantro.h"

namespace vantro::remote {

struct ChannelValues {
    float center_pan;
    float center_tilt;
    int calibration_status;
    int auto_calibrated;
};

// Reads channel N's section ("[channel_N]", N as %d prints it) through the
// configuration reader. Returns 1 as soon as all four values have been found
// (later entries are not read), 0 otherwise; values found are written through
// the pointers as they come, also when the result is 0.
int load_channel_group(int channel, float *center_pan, float *center_tilt, int *calibration_status,
                       int *auto_calibrated);

// Puts channel N's centre into the context as its pan and tilt, stored as
// the context's mode stores a float; the two flags are read and dropped.
// False, with the context unchanged, when the file is absent or the channel
// incomplete.
bool set_center(vantro_context &ctx, int channel);

struct CalibrationFlags {
    int calibration_status;
    int auto_calibrated;
};

// Channel N's two flags; nothing when the file is absent or the channel
// incomplete.
std::optional<CalibrationFlags> read_calibration(int channel);

// Sets the context's vertical field of view to the last convertible "vfov"
// of the lens section, and the horizontal one to it times the picture's
// aspect ratio, in the arithmetic of the context's mode (float, or q16 with
// a q16 ratio). Setting the vertical one stops the context deriving it.
// False, with the context unchanged, for a picture of zero area (the file is
// then not read), an absent or unreadable file, or no convertible value.
bool set_lens_fov(vantro_context &ctx);

// Rewrites channel N's section of the configuration file, or appends it, and
// commits the result by rename. Returns 0 when committed, -1 otherwise.
//
// Lines are judged whole, as the configuration reader sees them: a header is
// a line that starts with '[' and ends with ']', whatever its length, and the
// section it opens runs to the next header.
//
// Saves are serialised by an exclusive advisory lock on the configuration
// directory, held from before the temporary file is opened until the rename
// is on disk: the temporary file's name is fixed, so two unserialised saves
// would write into one file. The directory is locked rather than a file
// because the temporary file becomes the live one at the rename, and a saver
// waiting on it would then truncate the live configuration.
//
// Every file operation of the save goes through ops. Nothing already in the
// file is lost: an old file that exists but cannot be read fails the save,
// and a failure to write, flush, sync or close the new file removes it and
// leaves the old one as it was.
int save_channel(int channel, const ChannelValues &values, const files::FileOps &ops = files::system_file_ops);

}  // namespace vantro::remote
