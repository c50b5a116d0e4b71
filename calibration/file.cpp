// The calibration file: its text, and its atomic save.
#include <libgen.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "calibration.h"
#include "files/paths.h"
#include "files/scan.h"
#include "internal.h"
#include "misalignment/load.h"

namespace vantro::calibration {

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

std::string path_under(const std::string &root) { return root + paths::misalignment_data.on_camera(); }

SaveFailure save(const std::string &text, const std::string &path, const files::FileOps &ops)
{
    const std::string temp = path + ".tmp";
    // dirname may cut up its argument.
    std::unique_ptr<char, decltype(&std::free)> scratch(strdup(path.c_str()), &std::free);
    if (!scratch)
        return {"memory", ENOMEM};
    const char *dir = dirname(scratch.get());

    files::AtomicSave s(ops, temp.c_str());
    if (!s.lock(dir))
        return {"lock", errno};
    if (!s.create_temp())
        return {"open", errno};
    // Until the file is closed whole it may be incomplete: it is removed.
    const char *step = nullptr;
    if (!s.output().write(text.data(), text.size()))
        step = "write";
    else if (!s.set_mode(0644))
        step = "chmod";
    else if (!s.flush())
        step = "flush";
    else if (!s.sync())
        step = "fsync";
    else if (!s.close())
        step = "close";
    if (step != nullptr) {
        const int error = errno;
        s.discard();
        return {step, error};
    }
    if (!s.rename_to(path.c_str())) {
        const int error = errno;
        s.discard();
        return {"rename", error};
    }
    switch (s.sync_dir(dir)) {
    case files::AtomicSave::DirSync::not_opened:
        return {"open directory", errno};
    case files::AtomicSave::DirSync::not_synced:
        return {"fsync directory", errno};
    case files::AtomicSave::DirSync::not_closed:
        return {"close directory", errno};
    case files::AtomicSave::DirSync::synced:
        break;
    }
    return {};
}

}  // namespace vantro::calibration
