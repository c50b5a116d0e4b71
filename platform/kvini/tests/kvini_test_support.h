// Helpers shared by the kvini tests: a scratch directory and readers that
// collect a file's entries through either family.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "kvini.h"

namespace kvini_test {

struct Entry {
    std::string group, key, value;
    bool operator==(const Entry &) const = default;
};

inline void PrintTo(const Entry &e, std::ostream *os)
{
    *os << '{' << testing::PrintToString(e.group) << ", " << testing::PrintToString(e.key) << ", "
        << testing::PrintToString(e.value) << '}';
}

// A directory made with mkdtemp under $TMPDIR (or /tmp), removed with
// everything in it when the object goes away.
class ScratchDir {
public:
    ScratchDir()
    {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kvini-test-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()))
            path_ = name.data();
    }
    ~ScratchDir()
    {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string &path() const { return path_; }

    // Writes the bytes exactly as given (embedded NULs included).
    std::string write(const std::string &name, const std::string &bytes) const
    {
        std::string file = path_ + "/" + name;
        std::FILE *f = std::fopen(file.c_str(), "wb");
        EXPECT_NE(f, nullptr) << file;
        if (f) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
            EXPECT_EQ(std::fclose(f), 0);
        }
        return file;
    }

private:
    std::string path_;
};

// Converts one entry, reporting (not crashing on) a null string.
inline Entry to_entry(const kvini_entry *e)
{
    EXPECT_NE(e->group, nullptr);
    EXPECT_NE(e->key, nullptr);
    EXPECT_NE(e->value, nullptr);
    return {e->group ? e->group : "<null>", e->key ? e->key : "<null>", e->value ? e->value : "<null>"};
}

// Reads every entry left in the current file of this thread.
inline std::vector<Entry> drain_current()
{
    std::vector<Entry> entries;
    while (const kvini_entry *e = kvini_getcfg())
        entries.push_back(to_entry(e));
    return entries;
}

inline std::vector<Entry> drain(kvini *reader)
{
    std::vector<Entry> entries;
    while (const kvini_entry *e = kvini_get_next_cfg(reader))
        entries.push_back(to_entry(e));
    return entries;
}

}  // namespace kvini_test
