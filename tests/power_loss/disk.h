// A disk that can lose power after any step of a save.
//
// Disk serves the saves' file-operation seam (files::FileOps): every call
// goes through to a real directory the test owns, which holds what the
// running process sees (the page cache), and is logged as a step, while a
// durability model beside it keeps, for each file, what has been synced and,
// for the directory, which entries have. Syncs are served by the model
// alone: the real fsync would only make the test slow. Owners are served by
// the model too (a test need not run as root), and stat reports the modelled
// mode and owner.
//
// After each step, crash_states() gives the directories a power cut at that
// instant may leave, for a file system that keeps only what was synced. The
// rules it models:
//   - Data is written back in 512-byte sectors. A file's data written since
//     its last sync is lost entirely, or kept as any sector prefix, or kept
//     up to a sector whose contents are garbage; or the file's new size is
//     kept while its unsynced data is not (zeros from a sector on).
//   - A file's mode and owner set since its last sync are each kept or lost.
//     A file never synced has the mode and owner it was created with.
//   - fsync of a file syncs its data, size, mode and owner, not the
//     directory entry that names it.
//   - Every create, rename and removal since the directory's last sync is
//     kept or lost, each independently of the others, except that an
//     operation is kept only where it applies to the directory the kept
//     earlier ones make: a rename or removal needs its source to name that
//     file, a create needs its name free. A rename is atomic: the target
//     names the old file or the new one, never neither.
//   - fsync of the directory makes every earlier create, rename and removal
//     in it durable.
//
// One Disk serves at a time (the seam is plain function pointers).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files/atomic_save.h"

namespace vantro::power_loss {

struct File {
    std::string data;
    mode_t mode;
    uid_t uid;
    gid_t gid;

    bool operator==(const File &) const = default;
};

// A directory's files by name.
using Files = std::map<std::string, File>;

// A file as this process creates it here: the umask's mode, its own owner.
File created_file(std::string data);

// The model's view of one file (an inode): what is on disk, what is live.
struct Inode {
    File durable;
    File live;

    bool operator==(const Inode &) const = default;
};

// A directory operation not yet made durable by a directory sync.
struct DirOp {
    enum Kind { create, rename, remove } kind;
    std::string from;  // the name created or removed, or the rename's source
    std::string to;    // the rename's target
    int inode;

    bool operator==(const DirOp &) const = default;
    std::string describe() const;
};

// Everything the model knows after a step.
struct Snapshot {
    std::map<std::string, int> durable;  // entries synced with the directory
    std::map<std::string, int> live;     // entries as the process sees them
    std::vector<DirOp> pending;          // unsynced, in order
    std::vector<Inode> inodes;

    bool operator==(const Snapshot &) const = default;
};

struct Step {
    std::string what;
    Snapshot state;
};

// A directory a power cut may leave, and what the cut kept and lost.
struct CrashState {
    Files files;
    std::string how;
};

// The states a cut right after a step may leave. When there are more than
// bound, bound of them are drawn with rng (distinct); *total gets how many
// there are. Garbage sectors are drawn from garbage_seed.
std::vector<CrashState> crash_states(const Snapshot &s, std::size_t bound, std::mt19937_64 &rng,
                                     std::uint64_t garbage_seed, std::size_t *total);

class Disk {
  public:
    // Empties dir (which the test owns) and puts files in it, all durable.
    // Steps are kept only when record is set.
    Disk(std::string dir, const Files &files, bool record);
    ~Disk();
    Disk(const Disk &) = delete;
    Disk &operator=(const Disk &) = delete;

    const files::FileOps &ops() const;
    const std::vector<Step> &steps() const { return steps_; }
    const Snapshot &state() const { return state_; }
    // The directory as the process sees it now.
    Files live() const;
    // Whether the file under name would come back exactly so after any cut.
    bool settled(const std::string &name) const;

    // The seam's calls land here (through the one Disk serving).
    struct Calls;

  private:
    void record(const std::string &what);
    void refresh();
    int inode_of_fd(int fd) const;
    int inode_of_path(const char *path) const;
    std::string name_of(const char *path) const;
    std::string name_of_inode(int inode) const;
    int add_inode(const File &f, const struct stat &st);

    std::string dir_;
    std::string prefix_;  // dir_ + "/"
    dev_t dir_dev_;
    ino_t dir_ino_;
    bool record_;
    Snapshot state_;
    std::map<std::pair<dev_t, ino_t>, int> by_real_inode_;
    std::vector<Step> steps_;
};

}  // namespace vantro::power_loss
