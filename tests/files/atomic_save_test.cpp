// The pieces of a save that neither configuration file shows on its own: a
// saver that returns with its temporary file still open leaves nothing
// behind and no lock held.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "files/atomic_save.h"
#include "support/test_support.h"

namespace vantro::files {
namespace {

TEST(AtomicSave, AnUnfinishedTemporaryFileIsRemovedAndTheLockReleased)
{
    const std::string dir = test::rooted("/tmp/atomic_save");
    const std::string temp = dir + "/file.tmp";
    test::remove_tree(dir);
    test::make_dirs(dir);
    {
        AtomicSave save(system_file_ops, temp.c_str());
        ASSERT_TRUE(save.lock(dir.c_str()));
        ASSERT_TRUE(save.create_temp());
        ASSERT_TRUE(save.output().text("half a line"));
        EXPECT_TRUE(test::file_exists(temp));
        errno = EROFS;  // what a saver would report after returning
    }
    EXPECT_EQ(errno, EROFS);
    EXPECT_FALSE(test::file_exists(temp));
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
    test::remove_tree(dir);
}

}  // namespace
}  // namespace vantro::files
