/*
 * Gives the fuzz targets file access under the build's root prefix, and takes over the system
 * log's entry points so that a logged message only raises a counter. A directory or write that
 * fails aborts the process, whereas a file that cannot be opened reads as empty text.
 */
#include "fuzz_support.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace vantro::fuzz {

namespace {
int log_count = 0;
}

std::string rooted(const std::string &path) { return std::string(VANTRO_ROOT_PREFIX) + path; }

void make_dirs(const std::string &path)
{
    // Starting at 1 skips the empty prefix before a leading slash; "/a/b" then makes "/a" first
    // and "/a/b" second.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            // EEXIST is accepted so that the call can be repeated on the same path.
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                std::perror(part.c_str());
                std::abort();
            }
        }
    }
}

void write_file(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::abort();
    }
    // With size 0 the write is skipped, and opening with "wb" has already left an empty file.
    if (size && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
}

void write_file(const std::string &path, const std::string &text)
{
    write_file(path, reinterpret_cast<const uint8_t *>(text.data()), text.size());
}

std::string read_file(const std::string &path)
{
    std::string out;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

void remove_file(const std::string &path) { unlink(path.c_str()); }

int take_log_count()
{
    int n = log_count;
    log_count = 0;
    return n;
}

}  // namespace vantro::fuzz

// The library reports some failures to the system log; a fuzzer makes
// millions of them, which belong in a counter, not in the machine's journal.
extern "C" void syslog(int, const char *fmt, ...)
{
    (void)fmt;
    ++vantro::fuzz::log_count;
}

// Fortified glibc builds call this name in place of syslog, so both need a definition.
extern "C" void __syslog_chk(int, int, const char *fmt, ...)
{
    (void)fmt;
    ++vantro::fuzz::log_count;
}
