// The write commands: remote set-center, ovra save, backup and restore,
// through the library's savers, in a copy of a camera's files. A save that
// fails (a full file system, a read-only mount) exits 1 with the reason and
// leaves the files as they were.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::read_file;
using vantro::test::vantro_tool;
using Args = std::vector<std::string>;

// Built during static initialisation, each from those above it, so their order matters. The bodies
// run in a forked child see the same paths as the parent.
const std::string camera = vantro::test::scratch_dir() + "/camera";
const std::string dir = camera + "/etc/vantro";
const std::string remote = dir + "/remoteptz.conf", conf = dir + "/ovra.conf", backup = dir + "/ovra.bak";

// Puts the option before the subcommand. The list is taken by value, so the caller's copy keeps
// its form and can still label a failure.
Args rooted(Args a)
{
    a.insert(a.begin(), {"--root", camera});
    return a;
}

// The default file (tests/ovra/default.conf) with two of its values
// replaced, as six-decimal text; empty when it lacks either line.
std::string ovra_file(const std::string &field_angle, const std::string &axis_tilt = "-90.000000")
{
    std::string text = read_file(VANTRO_OVRA_DEFAULT_FILE);
    for (const auto &[line, value] : {std::pair<std::string, std::string>{"ovra_center_tilt = ", axis_tilt},
                                      {"field_angle = ", field_angle}}) {
        // The leading newline ties the key to the start of a line, so a longer key with the same
        // ending does not match; a key on the very first line is not found.
        const size_t at = text.find("\n" + line);
        if (at == std::string::npos)
            return "";
        const size_t from = at + 1 + line.size();
        // The count is the length of the old value, up to but not including its newline, so the
        // rest of the file is kept byte for byte.
        text.replace(from, text.find('\n', from) - from, value);
    }
    return text;
}

// The tests share one camera directory, so each starts with an empty configuration directory and
// removes the tree afterwards. None may rely on files from another.
class ToolWrite : public ::testing::Test {
  protected:
    void SetUp() override
    {
        vantro::test::remove_tree(camera);
        vantro::test::make_dirs(dir);
    }
    void TearDown() override { vantro::test::remove_tree(camera); }
};

TEST_F(ToolWrite, SetCenterStoresTheChannelAndKeepsItsFlags)
{
    auto r = vantro_tool(rooted({"remote", "set-center", "2", "12.5", "-3.25", "--status", "7", "--auto", "1"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "saved channel 2 in " + remote + "\n");
    const std::string two = "[channel_2]\ncenter_pan = 12.500000\ncenter_tilt = -3.250000\n"
                            "calibration_status = 7\nauto_calibrated = 1\n";
    EXPECT_EQ(read_file(remote), two);
    // Flags not given keep their stored values; a new channel starts at 0.
    EXPECT_EQ(vantro_tool(rooted({"remote", "set-center", "--", "2", "1", "-2"})).status, 0);
    // Channel 5 is new and gets no --status, so its status is stored as 0, while --auto gives 3.
    // Channel 2 must stay unchanged in front of it.
    EXPECT_EQ(vantro_tool(rooted({"remote", "set-center", "5", "0.5", "0", "--auto", "3"})).status, 0);
    EXPECT_EQ(read_file(remote), "[channel_2]\ncenter_pan = 1.000000\ncenter_tilt = -2.000000\n"
                                 "calibration_status = 7\nauto_calibrated = 1\n"
                                 "[channel_5]\ncenter_pan = 0.500000\ncenter_tilt = 0.000000\n"
                                 "calibration_status = 0\nauto_calibrated = 3\n");
    EXPECT_EQ(vantro_tool(rooted({"remote", "show", "--channel", "5"})).out, "0.5 0 0 3\n");

    // A missing tilt, a channel that is no number and a flag value that is no number: wrong usage
    // exits 2, whereas a failed save exits 1.
    for (Args bad : {Args{"remote", "set-center", "2", "1"}, Args{"remote", "set-center", "x", "1", "2"},
                     Args{"remote", "set-center", "2", "1", "2", "--status", "one"}}) {
        r = vantro_tool(rooted(bad));
        EXPECT_EQ(r.status, 2) << bad.back();
        EXPECT_FALSE(r.err.empty());
    }
}

TEST_F(ToolWrite, SetCenterReportsAFailedSave)
{
    // With the directory gone the save fails with ENOENT, and the message must carry the channel,
    // the path and that reason.
    vantro::test::remove_tree(dir);  // nowhere to write
    auto r = vantro_tool(rooted({"remote", "set-center", "2", "12.5", "-3.25"}));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("vantro remote set-center: channel 2 not saved in " + remote + ": " + std::strerror(ENOENT)),
              std::string::npos)
        << r.err;
}

TEST_F(ToolWrite, OvraSaveBackupAndRestore)
{
    auto r = vantro_tool(rooted({"ovra", "save", "--field-angle", "95"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "saved the overview-lens parameters in " + conf + "\n");
    EXPECT_EQ(read_file(conf), ovra_file("95.000000"));
    // The file with the flags applied.
    EXPECT_EQ(vantro_tool(rooted({"ovra", "save", "--axis-tilt", "-45"})).status, 0);
    // The second save names only the tilt, so the 95 from the first must survive: flags are
    // applied to the stored file, not to the defaults.
    EXPECT_EQ(read_file(conf), ovra_file("95.000000", "-45.000000"));
    EXPECT_EQ(vantro_tool(rooted({"ovra", "backup"})).status, 0);
    EXPECT_EQ(read_file(backup), ovra_file("95.000000", "-45.000000"));
    // Resets the configuration to 99 and -90 while the backup keeps 95 and -45, so the restore
    // below has a visible effect.
    EXPECT_EQ(vantro_tool(rooted({"ovra", "save", "--defaults"})).status, 0);
    EXPECT_EQ(read_file(conf), ovra_file("99.000000"));

    r = vantro_tool(rooted({"ovra", "restore"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "saved the backup " + backup + " in " + conf + "\n");
    EXPECT_EQ(read_file(conf), ovra_file("95.000000", "-45.000000"));

    // Without a backup, restore still succeeds: it stores the defaults and says so, taking the
    // field angle from 95 back to 99.
    vantro::test::remove_file(backup);
    r = vantro_tool(rooted({"ovra", "restore"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("the defaults (there is no backup"), std::string::npos) << r.out;
    EXPECT_EQ(read_file(conf), ovra_file("99.000000"));

    r = vantro_tool(rooted({"ovra", "save", "--mirror", "1"}));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not kept in the file"), std::string::npos) << r.err;
}

// The four saves against files written beforehand; each must fail with
// `reason` and leave every file as it was.
std::vector<std::string> every_save_refused(const std::string &reason)
{
    // Failures are collected as text because this runs in the child of in_private_mounts, which
    // hands them to the parent.
    std::vector<std::string> failures;
    const std::string before_remote = read_file(remote), before_conf = read_file(conf), before_backup = read_file(backup);
    // set-center runs for channel 2, which write_files_before stored, and for channel 9, which it
    // did not, so both changing and adding a section are tried.
    for (Args a : {Args{"remote", "set-center", "2", "1", "2"}, Args{"remote", "set-center", "9", "1", "2"},
                   Args{"ovra", "save", "--field-angle", "70"}, Args{"ovra", "backup", "--field-angle", "71"},
                   Args{"ovra", "restore"}}) {
        auto r = vantro_tool(rooted(a));
        const std::string what = a[0] + " " + a[1];
        if (r.status != 1)
            failures.push_back(what + " exited with " + std::to_string(r.status) + ": " + r.err);
        if (r.err.find("not saved in " + dir) == std::string::npos || r.err.find(reason) == std::string::npos)
            failures.push_back(what + " said: " + r.err);
        // The contents are compared with those read before the first command, so once a file has
        // changed, later commands are reported too.
        if (read_file(remote) != before_remote || read_file(conf) != before_conf || read_file(backup) != before_backup)
            failures.push_back(what + " changed a file");
        if (vantro::test::file_exists(remote + ".new"))
            failures.push_back(what + " left remoteptz.conf.new");
    }
    return failures;
}

// The files a camera has before the saves: written by the tool itself.
std::vector<std::string> write_files_before()
{
    // The values differ on purpose from those tried later: the backup holds 80 and the
    // configuration 90, against 70 and 71 in the refused saves. A restore that got through would
    // turn 90 into 80 and show up as a change.
    std::vector<std::string> failures;
    for (Args a : {Args{"remote", "set-center", "2", "12.5", "-3.25", "--status", "7"},
                   Args{"ovra", "backup", "--field-angle", "80"}, Args{"ovra", "save", "--field-angle", "90"}})
        if (vantro_tool(rooted(a)).status != 0)
            failures.push_back(a[0] + " " + a[1] + " failed beforehand");
    return failures;
}

TEST_F(ToolWrite, FullFileSystemRefusesEverySave)
{
    vantro::test::in_private_mounts([]() -> std::vector<std::string> {
        // The mount covers only the configuration directory. The tool's stream files lie outside
        // it in the scratch directory, so its messages can still be captured when this file system
        // is full.
        if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0)
            return {std::string("skip: no tmpfs: ") + std::strerror(errno)};
        // Must come before the filler, while there is still room for the files.
        std::vector<std::string> failures = write_files_before();
        const std::string filler = dir + "/filler";
        int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        static const std::string page(4096, '#');
        // Whole pages use up most of the 64k quickly; the single bytes after them take whatever
        // space a page-sized write could not. The filler stays in place while the saves are tried.
        while (fd >= 0 && ::write(fd, page.data(), page.size()) > 0) {
        }
        while (fd >= 0 && ::write(fd, "#", 1) > 0) {
        }
        ::close(fd);
        for (const auto &f : every_save_refused(std::strerror(ENOSPC)))
            failures.push_back(f);
        return failures;
    });
}

TEST_F(ToolWrite, ReadOnlyMountRefusesEverySave)
{
    vantro::test::in_private_mounts([]() -> std::vector<std::string> {
        // One megabyte leaves ample room, so a refusal here comes from the read-only state and not
        // from lack of space.
        if (::mount("tmpfs", dir.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0)
            return {std::string("skip: no tmpfs: ") + std::strerror(errno)};
        // The files must exist before the remount, since nothing can be written afterwards.
        std::vector<std::string> failures = write_files_before();
        // A remount sets the flags anew, so nosuid and nodev are repeated to keep them. If it is
        // refused, the lone skip entry is returned in place of the failures gathered so far.
        if (::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) != 0)
            return {std::string("skip: the tmpfs does not become read-only: ") + std::strerror(errno)};
        for (const auto &f : every_save_refused(std::strerror(EROFS)))
            failures.push_back(f);
        return failures;
    });
}

}  // namespace
