// The fixed files of the library, each named once here.
//
// The shared library opens exactly these paths, fixed at compile time. Test
// builds put them under a root prefix given at compile time
// (VANTRO_ROOT_PREFIX), so tests never touch the machine's real files.
//
// Programs that work on a copy of a camera's files away from the camera (the
// vantro tool, and a language binding) link the library's sources a second
// time, as the static library vantro_rooted, compiled with
// VANTRO_RUNTIME_ROOT. There each path is a root directory chosen at run time
// followed by the camera's path, and the root starts out as
// VANTRO_ROOT_PREFIX ("" outside test builds: the camera's own paths).
#pragma once

#ifndef VANTRO_ROOT_PREFIX
#define VANTRO_ROOT_PREFIX ""
#endif

// X(name, path on the camera)
#define VANTRO_FIXED_PATHS(X)                                                \
    X(projection_marker, "/usr/share/vantro/vantro_projection.conf")         \
    X(misalignment_data, "/var/run/ptz/mo_data_file")                        \
    X(config_dir, "/etc/vantro")                                              \
    X(remote_config, "/etc/vantro/remoteptz.conf")                           \
    X(remote_config_new, "/etc/vantro/remoteptz.conf.new")                   \
    X(ovra_config, "/etc/vantro/ovra.conf")                                   \
    X(ovra_backup, "/etc/vantro/ovra.bak")

#ifndef VANTRO_RUNTIME_ROOT

namespace vantro::paths {

#define VANTRO_FIXED_PATH(name, path) inline constexpr const char name[] = VANTRO_ROOT_PREFIX path;
VANTRO_FIXED_PATHS(VANTRO_FIXED_PATH)
#undef VANTRO_FIXED_PATH

}  // namespace vantro::paths

#else  // VANTRO_RUNTIME_ROOT: the root is chosen at run time

#include <string_view>

namespace vantro::paths {

// Puts `dir` in front of every fixed path, exactly as given: "/srv/cam"
// makes "/srv/cam/etc/vantro/ovra.conf", "" the camera's own paths. Call it
// while no other thread is inside the library: the path strings handed out
// before are replaced.
void set_root(std::string_view dir);
// The root in use.
std::string_view root();

#define VANTRO_FIXED_PATH(name, path) name,
enum class Id : unsigned char { VANTRO_FIXED_PATHS(VANTRO_FIXED_PATH) count };
#undef VANTRO_FIXED_PATH

// One fixed path. It reads as a C string, the root followed by the path on
// the camera, so that the library's sources use it as they use the fixed
// paths of the shared library.
class Path {
  public:
    constexpr Path(Id id, const char *on_camera) : id_(id), on_camera_(on_camera) {}
    const char *c_str() const;  // valid until the next set_root
    operator const char *() const { return c_str(); }
    constexpr const char *on_camera() const { return on_camera_; }

  private:
    Id id_;
    const char *on_camera_;
};

#define VANTRO_FIXED_PATH(name, path) inline constexpr Path name{Id::name, path};
VANTRO_FIXED_PATHS(VANTRO_FIXED_PATH)
#undef VANTRO_FIXED_PATH

}  // namespace vantro::paths

#endif  // VANTRO_RUNTIME_ROOT
