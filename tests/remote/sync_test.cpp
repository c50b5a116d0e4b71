// What reaches the disk when a configuration file is saved, seen through
// wrappers of the real fsync and rename (the test is linked with --wrap for
// both): the new file is synced before it is renamed over the old one (once
// more after taking the old file's mode and owner), and the directory after,
// so that neither a crash nor a power cut can leave a renamed file whose
// contents or permissions are not yet on disk. The save tests replace
// these steps to make them fail, so only the real calls show that they run.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "vantro.h"

namespace {

struct Event {
    std::string what;  // "sync file", "sync directory" or "rename"
    ino_t inode;       // of the synced descriptor
    std::string from, to;

    bool operator==(const Event &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Event &e)
{
    return out << e.what << " " << e.inode << " " << e.from << " " << e.to;
}

std::atomic<bool> watching{false};
std::mutex events_lock;
std::vector<Event> events;

void record(Event e)
{
    if (!watching)
        return;
    std::lock_guard<std::mutex> hold(events_lock);
    events.push_back(std::move(e));
}

}  // namespace

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd)
{
    struct stat st;
    if (fstat(fd, &st) == 0)
        record({S_ISDIR(st.st_mode) ? "sync directory" : "sync file", st.st_ino, "", ""});
    return __real_fsync(fd);
}

extern "C" int __real_rename(const char *from, const char *to);
extern "C" int __wrap_rename(const char *from, const char *to)
{
    record({"rename", 0, from, to});
    return __real_rename(from, to);
}

namespace vantro {
namespace {

ino_t inode_of(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(SavesReachTheDisk, NewFileSyncedBeforeTheRenameDirectoryAfter)
{
    const std::string dir = test::rooted("/etc/vantro");
    const std::string remote = dir + "/remoteptz.conf";
    const std::string ovra = dir + "/ovra.conf";
    struct Case {
        const char *what;
        std::string file;
        std::string temporary;
        const char *old;  // null: no old file
        bool takes_mode;  // the new file gets the old one's mode and owner by path
        std::function<int()> save;
    } cases[] = {
        {"remote channel, old file", remote, remote + ".new", "[lens_fov]\nvfov = 50\n", true,
         [] { return vantro_set_remote_center(2, 12.5f, -3.25f, 7, 1); }},
        {"remote channel, no old file", remote, remote + ".new", nullptr, false,
         [] { return vantro_set_remote_center(2, 12.5f, -3.25f, 7, 1); }},
        {"overview lens", ovra, ovra + ".tmp", "[common]\novra_center_tilt = -45\n", false, [] {
             vantro_ovra_context c{};
             set_context_to_default(&c);
             return vantro_ovra_context_save(&c);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::remove_tree(test::root());
        test::make_dirs(dir);
        if (c.old != nullptr)
            test::write_file(c.file, c.old);
        events.clear();
        watching = true;
        ASSERT_EQ(c.save(), 0);
        watching = false;
        std::vector<Event> want = {{"sync file", inode_of(c.file), "", ""}};
        if (c.takes_mode)
            want.push_back({"sync file", inode_of(c.file), "", ""});
        want.push_back({"rename", 0, c.temporary, c.file});
        want.push_back({"sync directory", inode_of(dir), "", ""});
        EXPECT_EQ(events, want);
    }
    test::remove_tree(test::root());
}

}  // namespace
}  // namespace vantro
