/*
 * Models what a power cut may leave of a directory of files while code under test saves into it.
 * The operations handed out by Disk work on a real directory and mirror each effect into a model
 * with two sides, the live state and the durable one; a sync copies live to durable, and directory
 * changes wait in a pending list until the directory is synced. After each operation a recording
 * Disk stores a snapshot of the model. crash_states then expands a snapshot into the file sets a
 * cut at that moment could leave, all of them or a random sample.
 */
#include "power_loss/disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "files/directory_lock.h"
#include "support/test_support.h"

namespace vantro::power_loss {

namespace {

constexpr std::size_t sector = 512;

// The operations are plain static functions without a context argument, so they find their Disk
// here. The constructor sets it and the destructor clears it; the operations may be called only in
// between.
Disk *serving = nullptr;

// Keeps the errno of the call a step stands for across its recording.
struct KeepErrno {
    // Taken at construction, so the object must be declared right after the real call. Its
    // destructor runs after the recording, whose own file reads may change errno, and puts the
    // value back for the caller.
    int error = errno;
    ~KeepErrno() { errno = error; }
};

std::string octal(mode_t mode)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode));
    return text;
}

}  // namespace

File created_file(std::string data)
{
    // The mask can be read only by setting it, hence the second call that restores it. With a mask
    // of 022 a new file gets 0666 & ~022 = 0644, as fopen creates it.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return {std::move(data), static_cast<mode_t>(0666 & ~mask), ::geteuid(), ::getegid()};
}

std::string DirOp::describe() const
{
    switch (kind) {
    case create:
        return "create " + from;
    case rename:
        return "rename " + from + " to " + to;
    case remove:
        return "remove " + from;
    }
    return "?";
}

// --- crash states -----------------------------------------------------------

namespace {

struct Version {
    // data_versions fills in only the data and leaves mode and owner at zero; versions() sets
    // those.
    File file;
    std::string how;
};

std::string garbage(std::size_t size, std::uint64_t seed)
{
    // The bytes depend on the seed alone, so a failing state can be built again.
    std::mt19937_64 g(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(g() & 0xFF);
    return bytes;
}

// What a cut may leave of one file's data: its last synced data, or the
// unsynced data written back up to a sector, or to a garbage sector, or the
// new size with zeros from a sector on.
std::vector<Version> data_versions(const Inode &n, std::uint64_t garbage_seed)
{
    const std::string &old_data = n.durable.data;
    const std::string &data = n.live.data;
    std::vector<std::pair<std::string, std::string>> out;
    // Different cuts can leave the same bytes. Only the first is kept, with its description, so
    // that no state is counted twice for its data.
    auto add = [&](std::string d, std::string how) {
        for (const auto &o : out)
            if (o.first == d)
                return;
        out.emplace_back(std::move(d), std::move(how));
    };
    if (old_data == data) {
        add(data, "");
        return {{File{data, 0, 0, 0}, ""}};
    }
    const std::string sizes = " of " + std::to_string(data.size()) + " bytes";
    add(old_data, "data lost (" + std::to_string(old_data.size()) + " synced bytes kept" + sizes + ")");
    std::size_t same = 0;
    while (same < old_data.size() && same < data.size() && old_data[same] == data[same])
        ++same;
    // Whole sectors before the first difference are equal in both versions and need no cut of
    // their own. Example: 1000 synced bytes, 1300 new ones, first difference at byte 600. Then
    // first = 1 and sectors = 3, and the result is the old data, 1024 bytes, 512 or 1024 bytes
    // followed by garbage, 512 or 1024 bytes followed by zeros, and the whole: seven versions.
    const std::size_t first = same / sector;  // the first sector that may differ
    const std::size_t sectors = (data.size() + sector - 1) / sector;
    for (std::size_t k = first + 1; k <= sectors; ++k) {
        const std::size_t end = std::min(k * sector, data.size());
        // A cut at the very end is the complete data, which is added last under its own
        // description.
        if (end < data.size())
            add(data.substr(0, end), "first " + std::to_string(end) + sizes + " kept");
        // Adding k to the seed gives each sector different garbage. The garbage stops at the end
        // of the data, so a last partial sector stays partial.
        add(data.substr(0, (k - 1) * sector) + garbage(end - (k - 1) * sector, garbage_seed + k),
            "first " + std::to_string((k - 1) * sector) + sizes + " kept, then a garbage sector");
    }
    // Here the new size has reached the disk but the blocks from sector k on have not, and they
    // read as zeros.
    for (std::size_t k = first; k < sectors; ++k)
        add(data.substr(0, k * sector) + std::string(data.size() - k * sector, '\0'),
            "size kept, zeros from byte " + std::to_string(k * sector) + sizes);
    add(data, "all " + std::to_string(data.size()) + " bytes kept");
    std::vector<Version> v;
    for (auto &o : out)
        v.push_back({File{std::move(o.first), 0, 0, 0}, std::move(o.second)});
    return v;
}

std::vector<Version> versions(const Inode &n, std::uint64_t garbage_seed)
{
    struct Meta {
        mode_t mode;
        uid_t uid;
        gid_t gid;
        std::string how;
    };
    // Mode and owner are set by separate calls, so either may survive without the other; uid and
    // gid count as one change. If both changed there are four combinations, if one changed two,
    // otherwise just this first entry.
    std::vector<Meta> metas = {{n.durable.mode, n.durable.uid, n.durable.gid, ""}};
    const bool mode_changed = n.durable.mode != n.live.mode;
    const bool owner_changed = n.durable.uid != n.live.uid || n.durable.gid != n.live.gid;
    if (mode_changed || owner_changed)
        metas[0].how = "mode and owner lost";
    if (mode_changed && owner_changed) {
        metas.push_back({n.live.mode, n.durable.uid, n.durable.gid, "mode " + octal(n.live.mode) + " kept, owner lost"});
        metas.push_back({n.durable.mode, n.live.uid, n.live.gid, "mode lost, owner kept"});
    }
    if (mode_changed || owner_changed)
        metas.push_back({n.live.mode, n.live.uid, n.live.gid, "mode and owner kept"});
    std::vector<Version> out;
    // Data and metadata reach the disk independently, so each version of one is paired with each
    // of the other: seven data versions and four of mode and owner make 28.
    for (const Version &d : data_versions(n, garbage_seed))
        for (const Meta &m : metas) {
            std::string how = d.how;
            if (!m.how.empty())
                how += (how.empty() ? "" : ", ") + m.how;
            out.push_back({File{d.file.data, m.mode, m.uid, m.gid}, how});
        }
    return out;
}

// One choice of kept directory operations and the files it leaves named.
struct Layout {
    std::map<std::string, int> entries;
    std::string how;
    std::vector<std::pair<std::string, std::vector<Version>>> files;  // by name
    // The product of the files' version counts. It starts at 1 because an empty directory is one
    // state too.
    std::size_t count = 1;
};

// Returns false when the operation cannot follow from those kept before it, such as a rename whose
// create was lost. The inode is compared as well as the name, since a name may meanwhile stand for
// another file. A rename onto an existing name replaces its entry, as on a real file system.
bool apply(std::map<std::string, int> &entries, const DirOp &op)
{
    switch (op.kind) {
    case DirOp::create:
        if (entries.count(op.from) != 0)
            return false;
        entries[op.from] = op.inode;
        return true;
    case DirOp::rename: {
        const auto it = entries.find(op.from);
        if (it == entries.end() || it->second != op.inode)
            return false;
        entries.erase(it);
        entries[op.to] = op.inode;
        return true;
    }
    case DirOp::remove: {
        const auto it = entries.find(op.from);
        if (it == entries.end() || it->second != op.inode)
            return false;
        entries.erase(it);
        return true;
    }
    }
    return false;
}

std::string list(const std::vector<std::string> &items)
{
    if (items.empty())
        return "nothing";
    std::string s;
    for (const std::string &i : items)
        s += (s.empty() ? "" : ", ") + i;
    return s;
}

}  // namespace

// Gives at most bound states, while *total receives the number that exist, so a caller can tell a
// full enumeration from a sample. The states come in the order of their layouts, and rng is used
// only when sampling.
std::vector<CrashState> crash_states(const Snapshot &s, std::size_t bound, std::mt19937_64 &rng,
                                     std::uint64_t garbage_seed, std::size_t *total)
{
    // The loop below visits 2^n subsets of the pending operations, 65536 for 16.
    if (s.pending.size() > 16)
        throw std::runtime_error("too many unsynced directory operations to enumerate");
    std::vector<Layout> layouts;
    std::map<int, std::vector<Version>> by_inode;
    // Bit i of kept says whether pending operation i reached the disk. Any subset is tried, not
    // just the earliest ones, because without a directory sync nothing fixes their order; subsets
    // that contradict themselves are dropped. The empty subset applies to any snapshot, so there
    // is at least one layout.
    for (unsigned kept = 0; kept < (1u << s.pending.size()); ++kept) {
        Layout l;
        l.entries = s.durable;
        std::vector<std::string> yes, no;
        bool applies = true;
        for (std::size_t i = 0; i < s.pending.size() && applies; ++i) {
            if (kept & (1u << i)) {
                applies = apply(l.entries, s.pending[i]);
                yes.push_back(s.pending[i].describe());
            } else {
                no.push_back(s.pending[i].describe());
            }
        }
        if (!applies)
            continue;
        if (!s.pending.empty())
            l.how = "kept " + list(yes) + "; lost " + list(no);
        for (const auto &[name, inode] : l.entries) {
            // A file's versions do not depend on the layout, so they are built once per inode. The
            // large multiplier keeps the seeds of different inodes apart from the small per-sector
            // steps in data_versions.
            auto it = by_inode.find(inode);
            if (it == by_inode.end())
                it = by_inode.emplace(inode, versions(s.inodes[inode], garbage_seed + 1000003u * inode)).first;
            l.files.emplace_back(name, it->second);
            l.count *= it->second.size();
        }
        layouts.push_back(std::move(l));
    }
    std::size_t all = 0;
    for (const Layout &l : layouts)
        all += l.count;
    *total = all;

    std::vector<std::size_t> picks;
    if (all <= bound) {
        for (std::size_t i = 0; i < all; ++i)
            picks.push_back(i);
    } else {
        // A set, so that no state is drawn twice. The loop ends because there are more states than
        // bound.
        std::set<std::size_t> chosen;
        std::uniform_int_distribution<std::size_t> any(0, all - 1);
        while (chosen.size() < bound)
            chosen.insert(any(rng));
        picks.assign(chosen.begin(), chosen.end());
    }

    std::vector<CrashState> states;
    for (std::size_t pick : picks) {
        // A pick numbers the states of all layouts in a row. With layouts of 3 and 8 states, pick
        // 7 is state 4 of the second.
        std::size_t i = pick;
        std::size_t li = 0;
        while (i >= layouts[li].count)
            i -= layouts[li++].count;
        const Layout &l = layouts[li];
        CrashState c;
        std::vector<std::string> hows;
        if (!l.how.empty())
            hows.push_back(l.how);
        for (const auto &[name, vs] : l.files) {
            // Within the layout the number is read as digits, one per file, each in the base of
            // that file's version count. State 4 with files of 2 and 4 versions gives 4 % 2 = 0,
            // then 4 / 2 = 2 and 2 % 4 = 2.
            const Version &v = vs[i % vs.size()];
            i /= vs.size();
            c.files[name] = v.file;
            if (!v.how.empty())
                hows.push_back(name + ": " + v.how);
        }
        c.how = hows.empty() ? "nothing unsynced" : list(hows);
        states.push_back(std::move(c));
    }
    return states;
}

// --- the seam -----------------------------------------------------------------

struct Disk::Calls {
    static Disk &d() { return *serving; }

    static int lock_dir(const char *dir)
    {
        const int fd = files::lock_directory(dir);
        KeepErrno keep;
        d().record("lock the directory");
        return fd;
    }

    static int unlock_dir(int fd)
    {
        const int r = ::close(fd);
        KeepErrno keep;
        d().record("unlock the directory");
        return r;
    }

    static FILE *open_temp(const char *path)
    {
        struct stat before;
        // Asked before fopen, which creates the file and so hides the answer. An existing file is
        // truncated in place: it keeps its inode and adds no directory operation.
        const bool existed = ::stat(path, &before) == 0;
        FILE *f = std::fopen(path, "w");
        KeepErrno keep;
        const std::string name = d().name_of(path);
        if (f != nullptr && !existed) {
            struct stat st;
            ::fstat(fileno(f), &st);
            // The durable side starts as an empty file with the creation mode, which is what a cut
            // leaves if the name survives but nothing else was synced.
            const int inode = d().add_inode(created_file(""), st);
            d().state_.live[name] = inode;
            // Until the directory is synced, a cut may still lose the name.
            d().state_.pending.push_back({DirOp::create, name, "", inode});
        }
        d().record((existed ? "truncate " : "create ") + name);
        return f;
    }

    static bool write(FILE *out, const char *data, std::size_t size)
    {
        // The bytes may stay in the stdio buffer. The model reads the real file, so it sees them
        // only once they have been flushed.
        const bool ok = std::fwrite(data, 1, size, out) == size;
        KeepErrno keep;
        d().record("write " + std::to_string(size) + " bytes to " + d().name_of_inode(d().inode_of_fd(fileno(out))));
        return ok;
    }

    static int chmod_file(int fd, mode_t mode)
    {
        const int r = ::fchmod(fd, mode);
        KeepErrno keep;
        const int inode = d().inode_of_fd(fd);
        // Only the live side changes; the mode is durable after a sync of the file.
        if (r == 0 && inode >= 0)
            d().state_.inodes[inode].live.mode = mode & 07777;
        d().record("set mode " + octal(mode) + " of " + d().name_of_inode(inode) + " (open file)");
        return r;
    }

    static int flush(FILE *out)
    {
        const int r = std::fflush(out);
        KeepErrno keep;
        // Recording rereads the files, which is how the flushed bytes enter the live side. They
        // can still be lost until a sync.
        d().record("flush " + d().name_of_inode(d().inode_of_fd(fileno(out))));
        return r;
    }

    // fsync of a file or of the directory, as the model sees it.
    static int sync_fd(int fd, const char *what)
    {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return -1;
        // The real files are read first, otherwise the durable side would receive the data of the
        // last refresh. No real fsync is made, as only the model has to know of it.
        d().refresh();
        std::string step;
        if (S_ISDIR(st.st_mode)) {
            // Syncing the watched directory makes its names durable but not the contents behind
            // them; syncing a file, below, does the reverse. Another directory leaves the model as
            // it is.
            if (st.st_dev == d().dir_dev_ && st.st_ino == d().dir_ino_) {
                d().state_.durable = d().state_.live;
                d().state_.pending.clear();
            }
            step = "sync the directory";
        } else {
            const int inode = d().inode_of_fd(fd);
            if (inode >= 0)
                d().state_.inodes[inode].durable = d().state_.inodes[inode].live;
            step = std::string("sync ") + d().name_of_inode(inode) + what;
        }
        d().record(step);
        return 0;
    }

    static int sync_file(int fd) { return sync_fd(fd, ""); }
    static int sync_dir(int fd) { return sync_fd(fd, ""); }

    static int close_file(FILE *out)
    {
        // Looked up before fclose, after which the descriptor no longer leads to the file.
        const std::string name = d().name_of_inode(d().inode_of_fd(fileno(out)));
        const int r = std::fclose(out);
        KeepErrno keep;
        d().record("close " + name);
        return r;
    }

    static int remove_file(const char *path)
    {
        // The last chance to read the contents: a cut that loses the removal brings the file back
        // with them. The inode too must be found while the path still exists.
        d().refresh();
        const int inode = d().inode_of_path(path);
        struct stat st;
        const bool known = ::stat(path, &st) == 0;
        const int r = ::unlink(path);
        KeepErrno keep;
        const std::string name = d().name_of(path);
        if (r == 0 && inode >= 0) {
            d().state_.live.erase(name);
            d().state_.pending.push_back({DirOp::remove, name, "", inode});
            // The file system may give this number to another file, so it must no longer lead
            // here. The model's inode stays, since the durable names and pending operations refer
            // to it.
            if (known)
                d().by_real_inode_.erase({st.st_dev, st.st_ino});
        }
        d().record("remove " + name);
        return r;
    }

    static int chmod_path(const char *path, mode_t mode)
    {
        const int r = ::chmod(path, mode);
        KeepErrno keep;
        const int inode = d().inode_of_path(path);
        if (r == 0 && inode >= 0)
            d().state_.inodes[inode].live.mode = mode & 07777;
        d().record("set mode " + octal(mode) + " of " + d().name_of(path) + " by path");
        return r;
    }

    static int chown_path(const char *path, uid_t owner, gid_t group)
    {
        const int inode = d().inode_of_path(path);
        if (inode < 0) {
            errno = ENOENT;
            return -1;
        }
        // The owner changes in the model only, so no privilege is needed to run this. As in chown,
        // -1 leaves that id alone.
        File &f = d().state_.inodes[inode].live;
        if (owner != static_cast<uid_t>(-1))
            f.uid = owner;
        if (group != static_cast<gid_t>(-1))
            f.gid = group;
        d().record("set owner " + std::to_string(owner) + ":" + std::to_string(group) + " of " + d().name_of(path) +
                   " by path");
        return 0;
    }

    static int rename_file(const char *from, const char *to)
    {
        // Contents are read by name, so a file about to be replaced at the target must be read
        // now; a cut that loses the rename still shows it. The source's inode is looked up first
        // for the same reason.
        d().refresh();
        const int inode = d().inode_of_path(from);
        const int r = std::rename(from, to);
        KeepErrno keep;
        const std::string a = d().name_of(from), b = d().name_of(to);
        if (r == 0 && inode >= 0) {
            d().state_.live.erase(a);
            d().state_.live[b] = inode;
            d().state_.pending.push_back({DirOp::rename, a, b, inode});
        }
        d().record("rename " + a + " to " + b);
        return r;
    }

    static int open_dir(const char *path)
    {
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        KeepErrno keep;
        d().record("open the directory");
        return fd;
    }

    static int close_dir(int fd)
    {
        const int r = ::close(fd);
        KeepErrno keep;
        d().record("close the directory");
        return r;
    }

    static FILE *open_old(const char *path)
    {
        FILE *f = std::fopen(path, "r");
        KeepErrno keep;
        d().record("open " + d().name_of(path) + " to read");
        return f;
    }

    static int stat_path(const char *path, struct stat *st)
    {
        const int r = ::stat(path, st);
        KeepErrno keep;
        if (r == 0) {
            const auto it = d().by_real_inode_.find({st->st_dev, st->st_ino});
            if (it != d().by_real_inode_.end()) {
                const File &f = d().state_.inodes[it->second].live;
                // The caller must see the modelled owner, which the real file does not have,
                // together with the modelled mode. The file type bits, the size and the times stay
                // real, and a file the model does not know is reported unchanged.
                st->st_mode = (st->st_mode & ~static_cast<mode_t>(07777)) | f.mode;
                st->st_uid = f.uid;
                st->st_gid = f.gid;
            }
        }
        d().record("stat " + d().name_of(path));
        return r;
    }

    static int sync_path(const char *path)
    {
        // Read-only, because a directory cannot be opened for writing and this serves files and
        // directories alike.
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        sync_fd(fd, " by path");
        return ::close(fd);
    }
};

namespace {

// Filled by position, so the order must be that of the members of files::FileOps. Several entries
// share a signature, such as sync_file and sync_dir, and the compiler would accept them swapped.
const files::FileOps disk_ops = {
    Disk::Calls::lock_dir,   Disk::Calls::unlock_dir, Disk::Calls::open_temp,  Disk::Calls::write,
    Disk::Calls::chmod_file, Disk::Calls::flush,      Disk::Calls::sync_file,  Disk::Calls::close_file,
    Disk::Calls::remove_file, Disk::Calls::chmod_path, Disk::Calls::chown_path, Disk::Calls::rename_file,
    Disk::Calls::open_dir,   Disk::Calls::sync_dir,   Disk::Calls::close_dir,  Disk::Calls::open_old,
    Disk::Calls::stat_path,  Disk::Calls::sync_path,
};

}  // namespace

// --- the disk ---------------------------------------------------------------

Disk::Disk(std::string dir, const Files &files, bool record)
    : dir_(std::move(dir)), prefix_(dir_ + "/"), record_(record)
{
    if (serving != nullptr)
        throw std::logic_error("one Disk at a time");
    // Whatever the directory held before is deleted, so it must be one that belongs to the test.
    test::remove_tree(dir_);
    test::make_dirs(dir_);
    struct stat st;
    if (::stat(dir_.c_str(), &st) != 0)
        throw std::runtime_error("stat " + dir_);
    dir_dev_ = st.st_dev;
    dir_ino_ = st.st_ino;
    for (const auto &[name, f] : files) {
        const std::string path = prefix_ + name;
        // The mode is set explicitly because a newly created file's mode also depends on the
        // umask. The owner given in files goes into the model only.
        test::write_file(path, f.data);
        ::chmod(path.c_str(), f.mode);
        struct stat fst;
        ::stat(path.c_str(), &fst);
        const int inode = add_inode(f, fst);
        state_.live[name] = inode;
    }
    // The files given at the start count as synced, names and contents.
    state_.durable = state_.live;
    // Set only after the steps above that may throw: the destructor does not run for a failed
    // constructor and could not clear it.
    serving = this;
    if (record_)
        steps_.push_back({"before the save", state_});
}

Disk::~Disk() { serving = nullptr; }

const files::FileOps &Disk::ops() const { return disk_ops; }

int Disk::add_inode(const File &f, const struct stat &st)
{
    // The index is the position in a vector that only grows here, so names, pending operations and
    // snapshots can keep it after the file is gone. Both sides start equal.
    const int inode = static_cast<int>(state_.inodes.size());
    state_.inodes.push_back({f, f});
    by_real_inode_[{st.st_dev, st.st_ino}] = inode;
    return inode;
}

void Disk::refresh()
{
    // Only data comes from the real files; mode and owner are kept up to date by the operations
    // themselves. A file without a live name keeps the data last read.
    for (const auto &[name, inode] : state_.live)
        state_.inodes[inode].live.data = test::read_file(prefix_ + name);
}

void Disk::record(const std::string &what)
{
    if (!record_)
        return;
    refresh();
    // A full copy of the model after the operation, so later steps do not alter it.
    steps_.push_back({what, state_});
}

int Disk::inode_of_fd(int fd) const
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    // Device and inode number identify the file even after a rename, when the name it was opened
    // under no longer fits. -1 means the model does not know it.
    const auto it = by_real_inode_.find({st.st_dev, st.st_ino});
    return it == by_real_inode_.end() ? -1 : it->second;
}

int Disk::inode_of_path(const char *path) const
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return -1;
    const auto it = by_real_inode_.find({st.st_dev, st.st_ino});
    return it == by_real_inode_.end() ? -1 : it->second;
}

std::string Disk::name_of(const char *path) const
{
    const std::string p = path;
    // With the directory "/d", "/d/a.conf" becomes "a.conf"; a path outside it stays whole.
    return p.compare(0, prefix_.size(), prefix_) == 0 ? p.substr(prefix_.size()) : p;
}

std::string Disk::name_of_inode(int inode) const
{
    for (const auto &[name, i] : state_.live)
        if (i == inode)
            return name;
    return "an unnamed file";
}

Files Disk::live() const
{
    Files out;
    for (const auto &[name, inode] : state_.live) {
        File f = state_.inodes[inode].live;
        // Read afresh, since without recording the model's data may lag behind the real file.
        f.data = test::read_file(prefix_ + name);
        out[name] = f;
    }
    return out;
}

// Compares the live side with the last synced one for a single name: both must lack it, or both
// must lead to the same inode with equal data, mode and owner. A file with synced contents is not
// settled while its name still waits for a directory sync.
bool Disk::settled(const std::string &name) const
{
    const auto live = state_.live.find(name);
    const auto durable = state_.durable.find(name);
    if (live == state_.live.end())
        return durable == state_.durable.end();
    if (durable == state_.durable.end() || durable->second != live->second)
        return false;
    const Inode &n = state_.inodes[live->second];
    File now = n.live;
    now.data = test::read_file(prefix_ + name);
    return n.durable == now;
}

}  // namespace vantro::power_loss
