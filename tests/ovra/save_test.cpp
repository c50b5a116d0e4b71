/*
 * Drives the saving of a lens context through success, injected failures and competition between
 * threads, and checks what is left on disk, in the log and in the descriptor table. A save locks
 * the directory, writes a temporary file beside the target, renames it over the target and syncs
 * the directory. Most failures are injected by replacing one entry in a copy of the system file
 * operations; others come from real directories and locks. The rename is the dividing line: before
 * it the old text must survive, after it the new text is in place even though the save reports -1.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <syslog.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ovra/config.h"
#include "ovra_test_support.h"

namespace vantro::test {
namespace {

// Shorter than any saved context and with a pan the tests do not save, so an untouched file cannot
// be taken for a new one.
const std::string old_text = "[common]\novra_center_pan = 1.000000\n";

// What a successful save of c writes.
std::string saved_text(const vantro_ovra_context &c)
{
    // The reference goes to another directory, so making it neither replaces the configuration
    // file nor takes part in the locking of its directory.
    const std::string path = rooted("/tmp/reference.conf");
    make_dirs(rooted("/tmp"));
    EXPECT_EQ(save_conf(&c, path.c_str()), 0);
    return read_file(path);
}

// The message ends in errno and then the code of the step or the negated count of failed lines:
// ENOSPC with one failed line ends in "28/-1" on Linux.
std::string save_failure(const std::string &path, int error, int code)
{
    return "Failed to save vantro_ovra_context at " + path + ", error code: " + std::to_string(error) + "/" +
           std::to_string(code);
}

// The lowest free descriptor: a failure path that forgets to close the
// stream or the directory moves it up.
int lowest_free_fd()
{
    // POSIX has open return the lowest unused number, so equal results before and after a save
    // mean that no descriptor below it was left open.
    int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

class OvraSave : public OvraFiles {
  protected:
    void SetUp() override
    {
        // The base class has to run first: it wipes the tree and creates the directory that the
        // old file is written to.
        OvraFiles::SetUp();
        write_file(conf(), old_text);
    }
    vantro_ovra_context lens = ovra_defaults();
};

// One row per step of a save. The inject function replaces a single operation, and the two flags
// describe the disk afterwards.
struct StepFailure {
    const char *step;
    void (*inject)(files::FileOps &);
    int error;
    int code;
    bool renamed;    // the new file is in place
    bool temp_left;  // the temporary file stays behind
};

TEST_F(OvraSave, EachFailingStepHasItsCodeAndTheFileFollowsTheRename)
{
    // The stubs use the comma operator to set errno and then return the failure value in one
    // statement. The codes run from -2 for the lock to -10 for closing the directory.
    const StepFailure cases[] = {
        {"lock", [](files::FileOps &o) { o.lock_dir = [](const char *) { return errno = ENOLCK, -1; }; }, ENOLCK, -2,
         false, false},
        {"fchmod", [](files::FileOps &o) { o.chmod_file = [](int, mode_t) { return errno = EPERM, -1; }; }, EPERM, -3,
         false, false},
        {"fflush", [](files::FileOps &o) { o.flush = [](FILE *) { return errno = EIO, EOF; }; }, EIO, -4, false, false},
        {"fsync", [](files::FileOps &o) { o.sync_file = [](int) { return errno = EIO, -1; }; }, EIO, -5, false, false},
        {"fclose",
         [](files::FileOps &o) {
             o.close_file = [](FILE *f) {
                 // The stream is really closed before the failure is reported, otherwise the stub
                 // itself would leak a descriptor and upset the check below. Setting errno comes
                 // last because fclose may change it.
                 std::fclose(f);
                 return errno = ENOSPC, EOF;
             };
         },
         ENOSPC, -6, false, false},
        {"rename", [](files::FileOps &o) { o.rename_file = [](const char *, const char *) { return errno = EXDEV, -1; }; },
         EXDEV, -7, false, true},
        {"open directory", [](files::FileOps &o) { o.open_dir = [](const char *) { return errno = EMFILE, -1; }; },
         EMFILE, -8, true, false},
        {"fsync directory", [](files::FileOps &o) { o.sync_dir = [](int) { return errno = EINVAL, -1; }; }, EINVAL, -9,
         true, false},
        {"close directory",
         [](files::FileOps &o) {
             o.close_dir = [](int fd) {
                 // As with the stream, the descriptor is released first, so a leak seen by the
                 // test belongs to the save.
                 close(fd);
                 return errno = EIO, -1;
             };
         },
         EIO, -10, true, false},
    };
    // Angles other than the old file's make the new text distinguishable from it.
    vantro_set_ovra_angles(&lens, 2.0f, 3.0f);
    const std::string new_text = saved_text(lens);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        // Rows must not depend on one another: the directory rows leave the new text in place and
        // the rename row leaves a temporary file.
        write_file(conf(), old_text);
        remove_file(temp());
        clear_syslog();
        // A fresh copy per row keeps the previous row's injected failure out of this one.
        files::FileOps ops = files::system_file_ops;
        c.inject(ops);
        // Taken directly before the save, after the files of the setup are closed, so the two
        // numbers are comparable.
        const int free_fd = lowest_free_fd();
        EXPECT_EQ(ovra::save(lens, conf().c_str(), ops), -1);
        EXPECT_EQ(lowest_free_fd(), free_fd);
        // Stops the test here if there is no message, since the next lines index the first one.
        ASSERT_EQ(syslog_messages().size(), 1u);
        EXPECT_EQ(syslog_messages()[0].priority, LOG_ERR);
        EXPECT_EQ(syslog_messages()[0].text, save_failure(conf(), c.error, c.code));
        EXPECT_EQ(read_file(conf()), c.renamed ? new_text : old_text);
        // A file that may be incomplete is removed; a complete one that did
        // not rename stays, and the next save overwrites it.
        EXPECT_EQ(file_exists(temp()), c.temp_left);
    }
}

// Opens the temporary file, then hands back a stream that refuses every
// write: each line fails, every later step succeeds.
FILE *refusing_stream(const char *path)
{
    if (FILE *f = std::fopen(path, "w"))
        std::fclose(f);
    // Writing to a stream opened for reading fails with EBADF, the error the final message must
    // carry.
    return std::fopen(path, "r");
}

TEST_F(OvraSave, FailedLinesNeverReplaceTheFile)
{
    files::FileOps ops = files::system_file_ops;
    ops.open_temp = refusing_stream;
    const int free_fd = lowest_free_fd();
    // Although the later steps would succeed, failed lines alone must keep the temporary file from
    // being renamed.
    EXPECT_EQ(ovra::save(lens, conf().c_str(), ops), -1);
    EXPECT_EQ(lowest_free_fd(), free_fd);
    EXPECT_EQ(read_file(conf()), old_text);
    EXPECT_FALSE(file_exists(temp()));

    // One message per failed line (33, the compensators' header and type
    // counting once each), then the failure with minus that count: 3 + 6 + 4 * 5.
    const auto &messages = syslog_messages();
    ASSERT_EQ(messages.size(), 34u);
    EXPECT_EQ(messages[0].text, "Failed to print common group header to config.");
    EXPECT_EQ(messages[1].text, "Failed to print ovra_center_pan to config.");
    EXPECT_EQ(messages[3].text, "Failed to print lens group header to config.");
    EXPECT_EQ(messages[8].text, "Failed to print field_angle to config.");
    // The first compensator fills messages 9 to 14 and the other three fill 15 to 32 in blocks of
    // six, which leaves 33 for the summary.
    EXPECT_EQ(messages[9].text, "Failed to print compensator group header to config.");
    EXPECT_EQ(messages[10].text, "Failed to print compensator type to config.");
    EXPECT_EQ(messages[14].text, "Failed to print D to config.");
    EXPECT_EQ(messages[33].text, save_failure(conf(), EBADF, -29));
    for (const auto &m : messages)
        EXPECT_EQ(m.priority, LOG_ERR);
}

// The seam sees every line: one refused header is one failed line.
TEST_F(OvraSave, LineWritesGoThroughTheSeam)
{
    files::FileOps ops = files::system_file_ops;
    // The data comes with a length, so the comparison uses that instead of relying on a
    // terminator. Other lines go on to the real write, which leaves one refused line in an
    // otherwise normal save.
    ops.write = [](FILE *out, const char *data, std::size_t size) {
        if (std::string(data, size) == "[lens_charac]\n")
            return errno = ENOSPC, false;
        return files::system_file_ops.write(out, data, size);
    };
    EXPECT_EQ(ovra::save(lens, conf().c_str(), ops), -1);
    EXPECT_EQ(read_file(conf()), old_text);
    EXPECT_FALSE(file_exists(temp()));
    const auto &messages = syslog_messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "Failed to print lens group header to config.");
    // The code is the negated number of failed lines, here one.
    EXPECT_EQ(messages[1].text, save_failure(conf(), ENOSPC, -1));
}

// A writer returns 0 or the negated count of failed lines. The failures list its messages in the
// order of the lines, so it also fixes that order.
struct GroupWriter {
    const char *name;
    int (*write)(const vantro_ovra_context &, FILE *);
    const char *text;
    std::vector<std::string> failures;
};

TEST_F(OvraSave, GroupWritersCountFailedLines)
{
    // Values at the edges of the format: an unknown type is saved as it stands, and 1e10 prints in
    // full without an exponent. As a float, 0.0000005 lies just below the halfway point and prints
    // as 0.000000, while -0.0000004 rounds to zero but keeps its sign.
    vantro_set_ovra_compensator(&lens, 1, -3, -1.5f, 1e10f, 0.0000005f, -0.0000004f);
    const GroupWriter writers[] = {
        {"common", [](const vantro_ovra_context &c, FILE *f) { return save_common_group(&c, f); },
         "[common]\novra_center_pan = 0.000000\novra_center_tilt = -90.000000\n",
         {"Failed to print common group header to config.", "Failed to print ovra_center_pan to config.",
          "Failed to print ovra_center_tilt to config."}},
        {"lens", [](const vantro_ovra_context &c, FILE *f) { return save_lens_group(&c, f); },
         "[lens_charac]\ncenter_x = 0.500000\ncenter_y = 0.500000\nradius_x = 0.304688\nradius_y = 0.541667\n"
         "field_angle = 99.000000\n",
         {"Failed to print lens group header to config.", "Failed to print center_x to config.",
          "Failed to print center_y to config.", "Failed to print radius_x to config.",
          "Failed to print radius_y to config.", "Failed to print field_angle to config."}},
        {"compensator", [](const vantro_ovra_context &c, FILE *f) { return save_compensator(&c.tilt_comp, "tilt_comp", f); },
         "[tilt_comp]\ntype = -3\nA = -1.500000\nB = 10000000000.000000\nC = 0.000000\nD = -0.000000\n",
         {"Failed to print compensator group header to config.", "Failed to print compensator type to config.",
          "Failed to print A to config.", "Failed to print B to config.", "Failed to print C to config.",
          "Failed to print D to config."}},
        {"float", [](const vantro_ovra_context &c, FILE *f) { return save_float(f, "field_angle", c.field_angle); },
         "field_angle = 99.000000\n", {"Failed to print field_angle to config."}},
    };
    // An empty file opened for reading serves as a stream that refuses writes.
    const std::string refusing = rooted("/tmp/refusing");
    write_file(refusing, "");
    for (const auto &w : writers) {
        SCOPED_TRACE(w.name);
        clear_syslog();
        char *text = nullptr;
        size_t size = 0;
        FILE *good = open_memstream(&text, &size);
        ASSERT_NE(good, nullptr);
        EXPECT_EQ(w.write(lens, good), 0);
        // The memory stream sets the buffer and its size when it is flushed or closed, so they may
        // be read only after this. The buffer then belongs to the test, which frees it once it is
        // compared.
        std::fclose(good);
        EXPECT_EQ(std::string(text, size), w.text);
        std::free(text);
        EXPECT_TRUE(syslog_messages().empty());

        FILE *bad = std::fopen(refusing.c_str(), "r");
        ASSERT_NE(bad, nullptr);
        // The header and the type line of a compensator count once together.
        const int lines = static_cast<int>(w.failures.size());
        // Six messages mean -6 for the lens group but -5 for a compensator.
        EXPECT_EQ(w.write(lens, bad), std::string(w.name) == "compensator" ? -(lines - 1) : -lines);
        std::fclose(bad);
        std::vector<std::string> logged;
        for (const auto &m : syslog_messages())
            logged.push_back(m.text);
        EXPECT_EQ(logged, w.failures);
    }
}

// Root writes into any directory; without CAP_DAC_OVERRIDE it obeys the
// directory's mode like everybody else. Effective capabilities belong to the
// calling thread and come back from the permitted set afterwards.
class WithoutDacOverride {
  public:
    WithoutDacOverride()
    {
        // A process that is not root already obeys the mode, so nothing is dropped; the same holds
        // if the current sets cannot be read, as there would be nothing to restore.
        if (geteuid() != 0 || syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Version 3 of the interface takes two 32-bit halves. CAP_DAC_OVERRIDE has a low number
        // and sits in the first one, so the second is passed back unchanged.
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // Clearing the effective bit and leaving the permitted one is what allows the destructor
        // to raise it again.
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutDacOverride()
    {
        // Restores nothing unless the drop succeeded, so the saved sets are not applied when they
        // were not read.
        if (dropped_)
            syscall(SYS_capset, &header_, saved_);
    }

  private:
    // Process id 0 selects the calling thread, so the guard must be destroyed on the thread that
    // created it.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

TEST_F(OvraSave, UnwritableDirectoryKeepsTheOldFile)
{
    ASSERT_EQ(chmod(paths::config_dir, 0555), 0);
    {
        // The inner scope ends the guard before the mode is put back and the results are read.
        WithoutDacOverride no_override;
        const std::string probe = std::string(paths::config_dir) + "/probe";
        // Tries a real file, because some environments ignore the mode for other reasons. If the
        // probe succeeds, the save would too and the test has nothing to show. The mode is
        // restored before the skip, since GTEST_SKIP returns from here.
        int fd = open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0) {
            close(fd);
            unlink(probe.c_str());
            chmod(paths::config_dir, 0755);
            GTEST_SKIP() << "this process writes into read-only directories";
        }
        EXPECT_EQ(vantro_ovra_context_save(&lens), -1);
    }
    // Without write permission on the directory, an ordinary user could not delete its files in
    // TearDown.
    chmod(paths::config_dir, 0755);
    EXPECT_EQ(read_file(conf()), old_text);
    EXPECT_FALSE(file_exists(temp()));
    ASSERT_EQ(syslog_messages().size(), 1u);
    EXPECT_EQ(syslog_messages()[0].priority, LOG_ERR);
    // Mode 0555 still lets the directory be opened and locked; creating the temporary file is what
    // gets EACCES, and it shares code -2 with the lock.
    EXPECT_EQ(syslog_messages()[0].text, save_failure(conf(), EACCES, -2));
}

TEST_F(OvraSave, MissingDirectoryFailsOnTheTemporaryFile)
{
    remove_tree(paths::config_dir);
    EXPECT_EQ(vantro_ovra_context_backup(&lens), -1);
    ASSERT_EQ(syslog_messages().size(), 1u);
    // A backup reports like a save but names the backup path.
    EXPECT_EQ(syslog_messages()[0].text, save_failure(backup(), ENOENT, -2));
}

// A save waits while another holds the directory: it does not even create
// the temporary file before its turn.
TEST_F(OvraSave, SavesOfOneDirectoryTakeTurns)
{
    // A flock belongs to the open file description, so this one blocks the saver's own opening of
    // the directory even inside the same process.
    int dir = open(paths::config_dir, O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dir, 0);
    ASSERT_EQ(flock(dir, LOCK_EX), 0);
    std::atomic<bool> done{false};
    // Neither 0 nor -1, so a result that was not assigned cannot pass as an outcome of the save.
    int result = 1;
    std::thread saver([&] {
        result = vantro_ovra_context_save(&lens);
        done = true;
    });
    // Gives a saver that ignores the lock time to finish. A thread that starts late cannot fail
    // the checks, as nothing has been written then either.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(done);
    EXPECT_FALSE(file_exists(temp()));
    EXPECT_EQ(read_file(conf()), old_text);
    // Has to come before the join, which would otherwise wait for a saver that waits for this
    // lock.
    flock(dir, LOCK_UN);
    saver.join();
    close(dir);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(read_file(conf()), default_file_text);
}

// Two writers of one path at once: every save succeeds and the file is
// always one of the two complete texts, never a mixture.
TEST_F(OvraSave, ConcurrentSavesOfOnePathStayWhole)
{
    vantro_ovra_context other = ovra_defaults();
    vantro_set_ovra_angles(&other, 123.0f, 45.0f);
    std::atomic<int> failures{0};
    // Both threads go through the same temporary name, so without the turns one could truncate or
    // rename the file the other is still writing.
    auto run = [&](const vantro_ovra_context *c) {
        for (int i = 0; i < 40; ++i)
            if (vantro_ovra_context_save(c) != 0)
                ++failures;
    };
    const std::string other_text = saved_text(other);
    std::thread a(run, &lens), b(run, &other);
    std::string torn;
    for (int i = 0; i < 200; ++i) {
        std::string now = read_file(conf());
        // The old text is still valid until the first rename. After that a reader opens one
        // complete file or the other, because rename swaps the name in a single step.
        if (now != old_text && now != default_file_text && now != other_text)
            torn = now;
    }
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(torn, "");
    const std::string last = read_file(conf());
    // Which thread saves last is not fixed, so either text will do, but the old one no longer
    // counts.
    EXPECT_TRUE(last == default_file_text || last == other_text) << last;
    EXPECT_FALSE(file_exists(temp()));
    EXPECT_TRUE(syslog_messages().empty());
}

}  // namespace
}  // namespace vantro::test
