/*
 * Carries out the steps of replacing a file through a temporary one, each through the FileOps
 * table, with system_file_ops making the real calls. AtomicSave tracks two resources, the open
 * stream and the lock descriptor, and marks each as gone once released. A saver locks, creates the
 * temporary file, writes, closes and renames; whatever is still held when the object dies is
 * released by the destructor.
 */
#include "files/atomic_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/directory_lock.h"

namespace vantro::files {

// Entries match FileOps by position, and several share a signature, so a swapped pair would still
// compile.
const FileOps system_file_ops = {
    [](const char *dir) { return lock_directory(dir); },
    [](int fd) { return ::close(fd); },
    [](const char *path) { return std::fopen(path, "w"); },
    [](FILE *out, const char *data, std::size_t size) { return std::fwrite(data, 1, size, out) == size; },
    [](int fd, mode_t mode) { return ::fchmod(fd, mode); },
    [](FILE *out) { return std::fflush(out); },
    [](int fd) { return ::fsync(fd); },
    [](FILE *out) { return std::fclose(out); },
    [](const char *path) { return ::unlink(path); },
    [](const char *path, mode_t mode) { return ::chmod(path, mode); },
    [](const char *path, uid_t owner, gid_t group) { return ::chown(path, owner, group); },
    [](const char *from, const char *to) { return std::rename(from, to); },
    [](const char *path) { return ::open(path, O_RDONLY | O_CLOEXEC); },
    [](int fd) { return ::fsync(fd); },
    [](int fd) { return ::close(fd); },
    [](const char *path) { return std::fopen(path, "r"); },
    [](const char *path, struct stat *st) { return ::stat(path, st); },
    [](const char *path) {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (::fsync(fd) != 0) {
            // close may overwrite errno, and the caller needs the one from fsync.
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        return ::close(fd);
    },
};

bool Output::text(const char *s) const { return write(s, std::strlen(s)); }

AtomicSave::~AtomicSave()
{
    const int error = errno;
    // temp_ is null after close, so a closed temporary file stays on disk unless discard is
    // called.
    if (temp_ != nullptr)
        discard();
    // Unlocking comes last: the temporary name is fixed, so a removal after it could delete the
    // next saver's file.
    if (lock_fd_ >= 0)
        unlock();
    errno = error;
}

bool AtomicSave::lock(const char *dir)
{
    lock_fd_ = ops_.lock_dir(dir);
    return lock_fd_ >= 0;
}

int AtomicSave::unlock()
{
    const int r = ops_.unlock_dir(lock_fd_);
    // Keeps the destructor from closing the descriptor a second time.
    lock_fd_ = -1;
    return r;
}

bool AtomicSave::create_temp()
{
    temp_ = ops_.open_temp(temp_path_);
    return temp_ != nullptr;
}

bool AtomicSave::set_mode(mode_t mode) { return ops_.chmod_file(fileno(temp_), mode) == 0; }
bool AtomicSave::flush() { return ops_.flush(temp_) == 0; }
bool AtomicSave::sync() { return ops_.sync_file(fileno(temp_)) == 0; }

bool AtomicSave::close()
{
    FILE *out = temp_;
    // Cleared first because fclose ends the stream even when it fails; a later discard must not
    // close it again.
    temp_ = nullptr;
    return ops_.close_file(out) == 0;
}

void AtomicSave::discard()
{
    const int error = errno;
    // After close this step is skipped and only the removal by path remains.
    if (temp_ != nullptr)
        close();
    ops_.remove_file(temp_path_);
    errno = error;
}

bool AtomicSave::set_mode_by_path(mode_t mode) { return ops_.chmod_path(temp_path_, mode) == 0; }

bool AtomicSave::set_owner_by_path(uid_t owner, gid_t group)
{
    return ops_.chown_path(temp_path_, owner, group) == 0;
}

bool AtomicSave::sync_by_path() { return ops_.sync_path(temp_path_) == 0; }

bool AtomicSave::rename_to(const char *path) { return ops_.rename_file(temp_path_, path) == 0; }

// Needs the lock still held, since unlock resets the descriptor to -1.
bool AtomicSave::sync_locked_dir() { return ops_.sync_dir(lock_fd_) == 0; }

AtomicSave::DirSync AtomicSave::sync_dir(const char *dir)
{
    const int fd = ops_.open_dir(dir);
    if (fd < 0)
        return DirSync::not_opened;
    if (ops_.sync_dir(fd) != 0) {
        const int error = errno;
        ops_.close_dir(fd);
        errno = error;
        return DirSync::not_synced;
    }
    return ops_.close_dir(fd) == 0 ? DirSync::synced : DirSync::not_closed;
}

}  // namespace vantro::files
