// Helpers of the fuzz targets: the test root and a silent system log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantro::fuzz {

// The compile-time root of this build followed by a path written as the
// library's real one ("/etc/vantro/...").
std::string rooted(const std::string &path);
void make_dirs(const std::string &path);
void write_file(const std::string &path, const uint8_t *data, size_t size);
void write_file(const std::string &path, const std::string &text);
std::string read_file(const std::string &path);
void remove_file(const std::string &path);
// How many messages went to the system log since the last call.
int take_log_count();

}  // namespace vantro::fuzz
