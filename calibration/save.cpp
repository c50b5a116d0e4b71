// The calibration file's save: the steps of the library's own saves, each
// through the file-operation seam, so that the power-loss tests follow it
// step by step. It needs nothing but the seam, so those tests, which link the
// library with its compile-time paths, compile it as it is.
#include <libgen.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "calibration.h"

namespace vantro::calibration {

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
