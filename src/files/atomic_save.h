// The atomic replacement of a configuration file: a temporary file beside
// it, taken under the directory's lock, written, flushed and synced, given
// its permissions, renamed over the file, and the directory synced so that
// the rename is on disk. A reader sees the old file or the new one, never a
// mixture.
//
// Each step is written once here; each saver calls them in its own order
// and gives each failure its own code, since the files' formats and callers
// differ in both (the overview-lens file sets its mode on the open file
// before the flush, the remote file copies the old file's mode by path after
// the close and then syncs the file once more).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>

namespace vantro::files {

// Every operation a save performs on files, line writes included, so that
// tests can make any one step fail the way a full disk, a failing medium or
// a read-only directory would, or follow what each step leaves on disk if the
// power fails right after it. Each has the contract of the call it stands
// for. The old file a save copies is opened through the seam and then read
// from its stream with the C library.
struct FileOps {
    int (*lock_dir)(const char *dir);                               // lock_directory
    int (*unlock_dir)(int fd);                                      // close
    FILE *(*open_temp)(const char *path);                           // fopen(path, "w")
    bool (*write)(FILE *out, const char *data, std::size_t size);   // fwrite of every byte
    int (*chmod_file)(int fd, mode_t mode);                         // fchmod
    int (*flush)(FILE *out);                                        // fflush
    int (*sync_file)(int fd);                                       // fsync
    int (*close_file)(FILE *out);                                   // fclose
    int (*remove_file)(const char *path);                           // unlink
    int (*chmod_path)(const char *path, mode_t mode);               // chmod
    int (*chown_path)(const char *path, uid_t owner, gid_t group);  // chown
    int (*rename_file)(const char *from, const char *to);           // rename
    int (*open_dir)(const char *path);                              // open read-only
    int (*sync_dir)(int fd);                                        // fsync
    int (*close_dir)(int fd);                                       // close
    FILE *(*open_old)(const char *path);                            // fopen(path, "r")
    int (*stat_path)(const char *path, struct stat *st);            // stat
    // open read-only, fsync, close; -1 with the errno of the call that failed
    int (*sync_path)(const char *path);
};

// The real calls.
extern const FileOps system_file_ops;

// Lines written to a stream through the seam. Each returns whether every
// byte was written.
class Output {
  public:
    Output(const FileOps &ops, FILE *stream) : ops_(ops), stream_(stream) {}

    bool write(const char *data, std::size_t size) const { return ops_.write(stream_, data, size); }
    // fputs
    bool text(const char *s) const;

    // fprintf, for formats whose result fits in line_size bytes with its
    // NUL (a float with six decimals has at most 47 characters); a longer
    // result writes nothing and fails.
    template <typename... Args>
    bool format(const char *format, Args... args) const
    {
        char line[line_size];
        const int n = std::snprintf(line, sizeof line, format, args...);
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof line)
            return false;
        return write(line, static_cast<std::size_t>(n));
    }

    static constexpr std::size_t line_size = 128;

  private:
    const FileOps &ops_;
    FILE *stream_;
};

// One save's lock and temporary file. Every step returns true on success
// and leaves the errno of the call that failed.
class AtomicSave {
  public:
    // temp_path is the temporary file beside the target; it must outlive
    // the save.
    AtomicSave(const FileOps &ops, const char *temp_path) : ops_(ops), temp_path_(temp_path) {}
    // A temporary file still open is incomplete: it is closed and removed.
    // Then the lock is released. errno is kept.
    ~AtomicSave();
    AtomicSave(const AtomicSave &) = delete;
    AtomicSave &operator=(const AtomicSave &) = delete;

    // Waits for the exclusive lock on dir (the temporary file's directory).
    bool lock(const char *dir);
    // Releases the lock now; returns what closing the directory returned.
    int unlock();

    // Creates or truncates the temporary file.
    bool create_temp();
    // The temporary file's lines; valid until close or discard.
    Output output() const { return Output(ops_, temp_); }

    // Steps on the open temporary file.
    bool set_mode(mode_t mode);  // of the open file
    bool flush();
    bool sync();
    // The stream is gone whether or not closing succeeds.
    bool close();
    // Closes the temporary file if it is still open and removes it; for a
    // file that may be incomplete. errno is kept.
    void discard();

    // Steps on the closed temporary file, by its path.
    bool set_mode_by_path(mode_t mode);
    bool set_owner_by_path(uid_t owner, gid_t group);
    // Syncs the closed temporary file again, so that a mode or owner given
    // by path is on disk with its contents before the rename publishes it.
    bool sync_by_path();
    bool rename_to(const char *path);

    // Syncs the locked directory through the lock's descriptor.
    bool sync_locked_dir();
    // Opens dir, syncs it and closes it, the step that failed named.
    enum class DirSync { synced, not_opened, not_synced, not_closed };
    DirSync sync_dir(const char *dir);

  private:
    const FileOps &ops_;
    const char *temp_path_;
    FILE *temp_ = nullptr;
    int lock_fd_ = -1;
};

}  // namespace vantro::files
