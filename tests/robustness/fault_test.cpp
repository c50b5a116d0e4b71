// Saves into places that refuse them: a full file system (out of space, and
// out of inodes), a read-only mount, a directory without write permission,
// and files the library cannot read. Every save reports -1, the previous
// files stay exactly as they were, and no temporary file is left behind.
//
// Each case runs in a forked child, so that what it changes for itself (a
// private mount namespace with a small tmpfs over the configuration
// directory, capabilities given up) ends with it. A machine that allows none
// of that skips the case and says why.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "children.h"
#include "versions.h"

namespace vantro::robustness {
namespace {

const std::string ovra_temp = std::string(paths::ovra_config) + ".tmp";
const std::string backup_temp = std::string(paths::ovra_backup) + ".tmp";

// What a child found, sent to the parent through a pipe: failures, or the
// reason to skip.
class Report {
  public:
    explicit Report(int fd) : fd_(fd) {}
    void fail(const std::string &what)
    {
        failed_ = true;
        send("FAIL " + what + "\n");
    }
    void expect(bool ok, const std::string &what)
    {
        if (!ok)
            fail(what);
    }
    [[noreturn]] void skip(const std::string &why)
    {
        send("SKIP " + why + "\n");
        _exit(skipped);
    }
    bool failed() const { return failed_; }

    static constexpr int passed = 0, failed_code = 1, skipped = 2;

  private:
    void send(const std::string &text)
    {
        for (std::size_t at = 0; at < text.size();) {
            const ssize_t n = write(fd_, text.data() + at, text.size() - at);
            if (n <= 0)
                return;
            at += static_cast<std::size_t>(n);
        }
    }
    int fd_;
    bool failed_ = false;
};

// Runs a case in a child and turns its report into the test's result.
void run_case(void (*body)(Report &))
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Children child;
    ASSERT_TRUE(child.start([&] {
        close(fds[0]);
        Report report(fds[1]);
        body(report);
        return report.failed() ? Report::failed_code : Report::passed;
    }));
    close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    const int status = child.wait_all()[0];
    ASSERT_TRUE(WIFEXITED(status)) << "the case died, status " << status << "\n" << text;
    if (WEXITSTATUS(status) == Report::skipped)
        GTEST_SKIP() << text;
    EXPECT_EQ(WEXITSTATUS(status), Report::passed)
        << (WEXITSTATUS(status) == leaked_exit_code ? "memory leaked, see the report above\n" : "") << text;
}

bool write_text(const char *path, const std::string &text)
{
    const int fd = open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return close(fd) == 0 && ok;
}

// A private mount namespace: a user namespace with it where unprivileged
// processes may have one, a mount namespace alone for a privileged process
// (a user namespace needs a single-threaded process, which an emulator's
// process may not be).
void enter_mount_namespace(Report &report)
{
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        if (!write_text("/proc/self/setgroups", "deny") ||
            !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            report.skip(std::string("no identity mapping in a new user namespace: ") + std::strerror(errno));
    } else {
        const int user_error = errno;
        if (unshare(CLONE_NEWNS) != 0)
            report.skip(std::string("this machine gives no private mount namespace (user and mount namespace: ") +
                        std::strerror(user_error) + "; mount namespace alone: " + std::strerror(errno) + ")");
    }
    // Nothing mounted here may reach the machine's own mount table.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        report.skip(std::string("mounts cannot be made private: ") + std::strerror(errno));
}

// A small tmpfs over the configuration directory, in a private namespace.
void mount_small_config_dir(Report &report, const std::string &options)
{
    enter_mount_namespace(report);
    if (mount("tmpfs", paths::config_dir, "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        report.skip("no tmpfs (" + options + ") over the configuration directory: " + std::strerror(errno));
}

// Each file the library keeps, at a known version.
struct Previous {
    int remote = 7;
    int ovra = 7;
    std::string backup;
};

Previous write_previous_files(Report &report)
{
    Previous p;
    test::write_file(paths::remote_config, remote_file_text(p.remote));
    report.expect(save_ovra(p.ovra), "the overview-lens file could not be written beforehand");
    const vantro_ovra_context b = ovra_version(8);
    report.expect(vantro_ovra_context_backup(&b) == 0, "the backup could not be written beforehand");
    p.backup = test::read_file(paths::ovra_backup);
    return p;
}

void expect_unchanged(Report &report, const Previous &p, const char *where)
{
    std::string why;
    report.expect(check_remote_file(&why) == p.remote, std::string(where) + ": remote file: " + why);
    report.expect(check_ovra_file(&why) == p.ovra, std::string(where) + ": overview-lens file: " + why);
    report.expect(test::read_file(paths::ovra_backup) == p.backup, std::string(where) + ": backup changed");
    report.expect(!test::file_exists(paths::remote_config_new), std::string(where) + ": remoteptz.conf.new left");
    report.expect(!test::file_exists(ovra_temp), std::string(where) + ": ovra.conf.tmp left");
    report.expect(!test::file_exists(backup_temp), std::string(where) + ": ovra.bak.tmp left");
}

// Every save the library offers, each refused; the files checked after each.
void expect_every_save_refused(Report &report, const Previous &p)
{
    report.expect(!save_remote(p.remote + 1), "remote save returned 0");
    expect_unchanged(report, p, "after the remote save");
    report.expect(!save_remote_channel(99, 1), "remote save of a new channel returned 0");
    expect_unchanged(report, p, "after the remote save of a new channel");

    report.expect(!save_ovra(p.ovra + 1), "overview-lens save returned 0");
    expect_unchanged(report, p, "after the overview-lens save");
    const vantro_ovra_context b = ovra_version(9);
    report.expect(vantro_ovra_context_backup(&b) != 0, "backup returned 0");
    expect_unchanged(report, p, "after the backup");

    // The backup loads, its save is refused: the caller gets the backup's
    // values all the same, and the configuration stays as it was.
    vantro_ovra_context *c = vantro_ovra_context_create();
    report.expect(c != nullptr, "the overview-lens file does not load");
    report.expect(vantro_ovra_context_restore(&c) != 0, "restore returned 0");
    report.expect(c != nullptr && c->pan_comp.A == 8.0f, "restore did not hand over the backup");
    vantro_ovra_context_delete(c);
    expect_unchanged(report, p, "after the restore");
}

std::size_t free_bytes(const char *path)
{
    struct statvfs s;
    return statvfs(path, &s) == 0 ? static_cast<std::size_t>(s.f_bavail) * s.f_frsize : SIZE_MAX;
}

// Fills the file system at the configuration directory with one file, page
// by page and then byte by byte. Returns its descriptor.
int fill_file_system(Report &report)
{
    const std::string filler = std::string(paths::config_dir) + "/filler";
    const int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        report.skip("no filler file: " + std::string(std::strerror(errno)));
    static const std::string page(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), '#');
    while (write(fd, page.data(), page.size()) > 0) {
    }
    while (write(fd, "#", 1) > 0) {
    }
    if (free_bytes(paths::config_dir) != 0)
        report.skip("the tmpfs does not fill up");
    return fd;
}

class FaultFiles : public ::testing::Test {
  protected:
    void SetUp() override { clear_config_dir(); }
    void TearDown() override
    {
        chmod(paths::config_dir, 0755);
        for (const char *path : {paths::remote_config, paths::ovra_config, paths::ovra_backup})
            chmod(path, 0644);
        test::remove_file(std::string(paths::config_dir) + "/probe");
        clear_config_dir();
    }
};

// Gives the last page of the filler back: exactly one page is free then.
void free_one_page(Report &report, int filler)
{
    struct stat st;
    const long page = sysconf(_SC_PAGESIZE);
    if (fstat(filler, &st) != 0 || ftruncate(filler, ((st.st_size + page - 1) / page - 1) * page) != 0)
        report.skip("the filler cannot give back a page");
    close(filler);
    if (free_bytes(paths::config_dir) != static_cast<std::size_t>(page))
        report.skip("giving back one page does not leave exactly one page free");
}

void full_file_system(Report &report)
{
    mount_small_config_dir(report, "size=64k,mode=0755");
    const Previous p = write_previous_files(report);
    const int filler = fill_file_system(report);
    expect_every_save_refused(report, p);
    close(filler);

    // One page free, and a remote file of several pages: the new file runs
    // out of space part way through.
    test::remove_file(std::string(paths::config_dir) + "/filler");
    const std::string long_file =
        "# " + std::string(static_cast<std::size_t>(3 * sysconf(_SC_PAGESIZE)), '=') + "\n" + remote_file_text(7);
    test::write_file(paths::remote_config, long_file);
    free_one_page(report, fill_file_system(report));
    report.expect(!save_remote(8), "remote save into one free page returned 0");
    report.expect(test::read_file(paths::remote_config) == long_file, "the long remote file changed");
    report.expect(!test::file_exists(paths::remote_config_new), "remoteptz.conf.new left after a partial write");
    // The overview-lens file fits into that page.
    report.expect(save_ovra(8), "an overview-lens save that fits returned -1");
    std::string why;
    report.expect(check_ovra_file(&why) == 8, "overview-lens file after a save that fits: " + why);
    report.expect(!test::file_exists(ovra_temp), "ovra.conf.tmp left after a save that fits");
}

TEST_F(FaultFiles, FullFileSystemRefusesEverySaveAndKeepsTheFiles) { run_case(full_file_system); }

void no_inodes_left(Report &report)
{
    // The root of the tmpfs and the three files, nothing more.
    mount_small_config_dir(report, "size=1m,nr_inodes=4,mode=0755");
    const Previous p = write_previous_files(report);
    const std::string probe = std::string(paths::config_dir) + "/probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) {
        close(fd);
        report.skip("the tmpfs does not limit its inodes");
    }
    expect_every_save_refused(report, p);
}

TEST_F(FaultFiles, FileSystemWithoutInodesRefusesEverySaveAndKeepsTheFiles) { run_case(no_inodes_left); }

void read_only_mount(Report &report)
{
    mount_small_config_dir(report, "size=1m,mode=0755");
    const Previous p = write_previous_files(report);
    if (mount(nullptr, paths::config_dir, nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
        report.skip(std::string("the tmpfs cannot be made read-only: ") + std::strerror(errno));
    expect_every_save_refused(report, p);
}

TEST_F(FaultFiles, ReadOnlyFileSystemRefusesEverySaveAndKeepsTheFiles) { run_case(read_only_mount); }

// Gives up, for the whole (single-threaded) child, what lets a privileged
// process write into any directory and read any file.
void obey_file_permissions(Report &report)
{
    if (geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct caps[2] = {};
    if (syscall(SYS_capget, &header, caps) != 0)
        report.skip(std::string("capabilities cannot be read: ") + std::strerror(errno));
    const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    for (auto &c : caps) {
        c.effective &= ~bits;
        c.permitted &= ~bits;
        c.inheritable &= ~bits;
    }
    if (syscall(SYS_capset, &header, caps) != 0)
        report.skip(std::string("root here cannot give up CAP_DAC_OVERRIDE: ") + std::strerror(errno));
}

void read_only_directory(Report &report)
{
    const Previous p = write_previous_files(report);
    if (chmod(paths::config_dir, 0555) != 0)
        report.skip(std::string("no chmod of the configuration directory: ") + std::strerror(errno));
    obey_file_permissions(report);
    const std::string probe = std::string(paths::config_dir) + "/probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
        chmod(paths::config_dir, 0755);
        report.skip("this process writes into a directory of mode 0555 (privileges it cannot give up)");
    }
    expect_every_save_refused(report, p);
    chmod(paths::config_dir, 0755);
}

TEST_F(FaultFiles, ReadOnlyDirectoryRefusesEverySaveAndKeepsTheFiles) { run_case(read_only_directory); }

void unreadable_files(Report &report)
{
    const Previous p = write_previous_files(report);
    obey_file_permissions(report);
    for (const char *path : {paths::remote_config, paths::ovra_config, paths::ovra_backup})
        if (chmod(path, 0) != 0)
            report.skip(std::string("no chmod of ") + path + ": " + std::strerror(errno));
    const int fd = open(paths::remote_config, O_RDONLY);
    if (fd >= 0) {
        close(fd);
        report.skip("this process reads files of mode 0000 (privileges it cannot give up)");
    }

    // The remote file holds other components' lines: a save that cannot read
    // them must not replace them with this channel alone.
    report.expect(!save_remote(p.remote + 1), "remote save over an unreadable file returned 0");
    report.expect(!test::file_exists(paths::remote_config_new), "remoteptz.conf.new left");
    vantro_context *c = vantro_context_create_f();
    vantro_set_pantilt_f(c, 1.0f, 2.0f);
    report.expect(vantro_get_remote_center(c, saved_channel) == -1, "an unreadable channel read");
    float pan, tilt;
    vantro_get_pantilt_f(c, &pan, &tilt);
    report.expect(pan == 1.0f && tilt == 2.0f, "a failed read changed the context");
    vantro_context_delete(c);
    report.expect(vantro_get_remote_calibrated(saved_channel) == nullptr, "unreadable calibration flags read");

    // The overview-lens file and its backup: no context comes from them, and
    // a restore leaves the caller's context and the configuration alone.
    report.expect(vantro_ovra_context_create() == nullptr, "a context from an unreadable file");
    vantro_ovra_context mine = ovra_version(3);
    vantro_ovra_context *slot = &mine;
    report.expect(vantro_ovra_context_restore(&slot) == -1, "restore from an unreadable backup did not fail");
    report.expect(slot == &mine, "restore from an unreadable backup replaced the caller's context");

    for (const char *path : {paths::remote_config, paths::ovra_config, paths::ovra_backup})
        chmod(path, 0644);
    expect_unchanged(report, p, "once readable again");
}

TEST_F(FaultFiles, UnreadableFilesAreNeitherReplacedNorLoaded) { run_case(unreadable_files); }

}  // namespace
}  // namespace vantro::robustness
