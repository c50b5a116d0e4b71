// An exclusive advisory lock on a directory, held for as long as the object
// lives. The configuration savers take turns through it: each file is saved
// through a temporary file of fixed name, so two saves of one path must not
// overlap. The lock sits on the directory because it stays the same object
// throughout, while a temporary file's inode becomes the live file at the
// rename (a saver waiting on it would then truncate the live configuration).
// flock rather than fcntl locks: they exclude threads of one process too, and
// closing some other descriptor of the directory does not drop them.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace vantro {

class DirectoryLock {
  public:
    // Waits for the lock; held() tells whether it was taken. A failure keeps
    // the errno of the step that failed.
    explicit DirectoryLock(const char *dir) : fd_(::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd_ < 0)
            return;
        int r;
        do
            r = ::flock(fd_, LOCK_EX);
        while (r != 0 && errno == EINTR);
        if (r != 0) {
            int error = errno;
            ::close(fd_);
            fd_ = -1;
            errno = error;
        }
    }
    ~DirectoryLock()
    {
        if (fd_ >= 0) {
            int error = errno;
            ::close(fd_);  // releases the lock
            errno = error;
        }
    }
    DirectoryLock(const DirectoryLock &) = delete;
    DirectoryLock &operator=(const DirectoryLock &) = delete;

    bool held() const { return fd_ >= 0; }
    // The locked directory, open read-only, e.g. to fsync it.
    int fd() const { return fd_; }
    // Closes the directory now, releasing the lock; returns what close returned.
    int release()
    {
        int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

  private:
    int fd_ = -1;
};

}  // namespace vantro
