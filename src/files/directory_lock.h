// An exclusive advisory lock on a directory. The configuration savers take
// turns through it: each file is saved through a temporary file of fixed
// name, so two saves of one path must not overlap. The lock sits on the
// directory because it stays the same object throughout, while a temporary
// file's inode becomes the live file at the rename (a saver waiting on it
// would then truncate the live configuration). flock rather than fcntl
// locks: they exclude threads of one process too, and closing some other
// descriptor of the directory does not drop them.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vantro::files {

// Opens dir read-only and waits for the lock on it. Returns the descriptor,
// which holds the lock until it is closed, or -1 with the errno of the step
// that failed.
inline int lock_directory(const char *dir)
{
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int r;
    do
        r = ::flock(fd, LOCK_EX);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace vantro::files
