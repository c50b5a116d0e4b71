// Shared test helpers: the test root that stands in for the machine's real
// /etc, /var/run and /usr/share, a capture of syslog messages, and a context
// that deletes itself.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vantro.h"

namespace vantro::test {

struct ContextDeleter {
    void operator()(vantro_context *c) const { vantro_context_delete(c); }
};
using Context = std::unique_ptr<vantro_context, ContextDeleter>;

// The compile-time root prefix of this test build; every fixed path of the
// library lies below it.
std::string root();
// root() + path, for a path written as the library's real one ("/etc/...").
std::string rooted(const std::string &path);

void make_dirs(const std::string &path);            // like mkdir -p
void write_file(const std::string &path, const std::string &contents);
std::string read_file(const std::string &path);     // "" when absent
bool file_exists(const std::string &path);
void remove_file(const std::string &path);          // no error when absent
void remove_tree(const std::string &path);          // like rm -rf

struct LogMessage {
    int priority;
    std::string text;
};
// Messages the code under test sent to syslog since the last clear.
std::vector<LogMessage> &syslog_messages();
void clear_syslog();

}  // namespace vantro::test
