/*
 * Gives the tests their file helpers and records syslog calls in memory. Setup helpers throw when
 * they cannot create or open what a test needs, while the removers ignore failure so that cleanup
 * can run at any time. Both syslog entry points pass through record into one list, which grows
 * until clear_syslog empties it.
 */
#include "support/test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "files/paths.h"

namespace vantro::test {

std::string root() { return VANTRO_ROOT_PREFIX; }

std::string rooted(const std::string &path) { return root() + path; }

// Takes absolute paths: "/a//b" creates /a, then /a/b, and a path without a leading slash would
// still be created from the root. Directories that exist already are accepted.
void make_dirs(const std::string &path)
{
    std::string partial;
    std::stringstream in(path);
    std::string part;
    while (std::getline(in, part, '/')) {
        if (part.empty())
            continue;
        partial += "/" + part;
        if (mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            throw std::runtime_error("mkdir " + partial);
    }
}

// The path needs a slash, since what precedes the last one is created as the directory.
void write_file(const std::string &path, const std::string &contents)
{
    make_dirs(path.substr(0, path.rfind('/')));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out)
        throw std::runtime_error("write " + path);
}

// An absent, an unreadable and an empty file all give "", so use file_exists where the difference
// matters.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool file_exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

void remove_file(const std::string &path) { unlink(path.c_str()); }

void remove_tree(const std::string &path)
{
    // lstat does not follow links, so a symbolic link to a directory is unlinked and its target
    // keeps its contents.
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR *d = opendir(path.c_str())) {
            while (dirent *e = readdir(d)) {
                std::string name = e->d_name;
                if (name != "." && name != "..")
                    remove_tree(path + "/" + name);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

std::vector<LogMessage> &syslog_messages()
{
    // Constructed on first use, so a message logged during static initialization already finds the
    // list.
    static std::vector<LogMessage> messages;
    return messages;
}

void clear_syslog() { syslog_messages().clear(); }

namespace {
void record(int priority, const char *format, va_list args)
{
    // Messages longer than 1023 characters are recorded cut short.
    char buffer[1024];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    syslog_messages().push_back({priority, buffer});
}
}  // namespace

}  // namespace vantro::test

// The test program's own syslog takes the place of the C library's, so that
// messages are checked instead of sent to the machine's log.
extern "C" void syslog(int priority, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vantro::test::record(priority, format, args);
    va_end(args);
}

// With fortified headers glibc turns syslog calls into this function, which has an extra flag
// argument; without it those messages would miss the record.
extern "C" void __syslog_chk(int priority, int, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vantro::test::record(priority, format, args);
    va_end(args);
}
