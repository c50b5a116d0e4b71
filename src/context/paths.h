// The fixed files of the library. Test builds put them under a root prefix
// given at compile time, so tests never touch the machine's real files.
#pragma once

#ifndef VANTRO_ROOT_PREFIX
#define VANTRO_ROOT_PREFIX ""
#endif

namespace vantro::paths {

inline constexpr const char projection_marker[] = VANTRO_ROOT_PREFIX "/usr/share/vantro/vantro_projection.conf";
inline constexpr const char misalignment_data[] = VANTRO_ROOT_PREFIX "/var/run/ptz/mo_data_file";
inline constexpr const char config_dir[] = VANTRO_ROOT_PREFIX "/etc/vantro";
inline constexpr const char remote_config[] = VANTRO_ROOT_PREFIX "/etc/vantro/remoteptz.conf";
inline constexpr const char remote_config_new[] = VANTRO_ROOT_PREFIX "/etc/vantro/remoteptz.conf.new";
inline constexpr const char ovra_config[] = VANTRO_ROOT_PREFIX "/etc/vantro/ovra.conf";
inline constexpr const char ovra_backup[] = VANTRO_ROOT_PREFIX "/etc/vantro/ovra.bak";

}  // namespace vantro::paths
