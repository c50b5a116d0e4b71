// The fixed paths under a root chosen at run time (vantro_rooted only; the
// shared library's paths are compile-time constants and this file is empty
// there).
#include "files/paths.h"

#ifdef VANTRO_RUNTIME_ROOT

#include <string>

namespace vantro::paths {

namespace {

constexpr unsigned path_count = static_cast<unsigned>(Id::count);

#define VANTRO_FIXED_PATH(name, path) path,
constexpr const char *on_camera_paths[path_count] = {VANTRO_FIXED_PATHS(VANTRO_FIXED_PATH)};
#undef VANTRO_FIXED_PATH

struct Rooted {
    std::string root = VANTRO_ROOT_PREFIX;
    std::string full[path_count];

    Rooted() { join(); }
    void join()
    {
        for (unsigned k = 0; k < path_count; ++k)
            full[k] = root + on_camera_paths[k];
    }
};

Rooted &rooted()
{
    static Rooted r;
    return r;
}

}  // namespace

void set_root(std::string_view dir)
{
    Rooted &r = rooted();
    r.root.assign(dir.data(), dir.size());
    r.join();
}

std::string_view root() { return rooted().root; }

const char *Path::c_str() const { return rooted().full[static_cast<unsigned>(id_)].c_str(); }

}  // namespace vantro::paths

#endif  // VANTRO_RUNTIME_ROOT
