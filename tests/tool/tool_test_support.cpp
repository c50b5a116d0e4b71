/*
 * Starts the tool as a child process with its standard streams tied to files, and runs test bodies
 * in a child that has its own mounts. A run writes its input to a scratch file, builds the
 * command, forks, waits, then reads the output files back into a ToolResult. Those scratch files
 * have fixed names shared by the runs of one process, so runs must follow one another, not
 * overlap. The mount helper sends text through a pipe and its verdict through the exit status,
 * because a forked child's test failures would not reach the parent.
 */
#include "tool_test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "support/test_support.h"
#include "numbers.h"

namespace vantro::test {

namespace {

std::vector<std::string> split_list(const std::string &list)
{
    std::vector<std::string> items;
    std::string item;
    // The appended "|" closes the last item, so no flush is needed after the loop. Empty items are
    // dropped: "a||b" gives {a, b}, and an empty list gives no items.
    for (char c : list + "|") {
        if (c != '|') {
            item += c;
        } else if (!item.empty()) {
            items.push_back(item);
            item.clear();
        }
    }
    return items;
}

// Runs only in the forked child, so a failure ends that process with _exit rather than returning
// into a copy of the test program.
void redirect(const std::string &path, int flags, int fd)
{
    int opened = ::open(path.c_str(), flags, 0644);
    if (opened < 0 || ::dup2(opened, fd) < 0)
        _exit(127);
    ::close(opened);
}

int run_process(const std::vector<std::string> &argv, const std::string &in, const std::string &out,
                const std::string &err, const std::string &dir = "")
{
    // The pointers borrow the strings of `argv`, which must stay unchanged until the exec; the
    // closing null is what execvp requires.
    std::vector<char *> c_argv;
    for (const auto &a : argv)
        c_argv.push_back(const_cast<char *>(a.c_str()));
    c_argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        // The streams are opened before the chdir, so relative stream paths refer to the caller's
        // directory, not to `dir`.
        redirect(in, O_RDONLY, 0);
        redirect(out, O_WRONLY | O_CREAT | O_TRUNC, 1);
        redirect(err, O_WRONLY | O_CREAT | O_TRUNC, 2);
        if (!dir.empty() && ::chdir(dir.c_str()) != 0)
            _exit(127);
        ::execvp(c_argv[0], c_argv.data());
        // Reached only when the exec failed. 127 is also the status of a failed redirect or chdir.
        _exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A run ended by signal 9 gives 128 + 9 = 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::vector<std::string> tool_command()
{
    std::vector<std::string> command = split_list(VANTRO_TOOL_EMULATOR);
    command.push_back(VANTRO_TOOL_EXECUTABLE);
    return command;
}

std::string scratch_dir()
{
    // Made once, on the first call. A child forked later inherits the finished string and so keeps
    // its parent's directory, although its own pid differs. Pids are reused, so leftovers under
    // the same number are removed first.
    static const std::string dir = [] {
        std::string d = std::string(VANTRO_TOOL_SCRATCH) + "/" + std::to_string(::getpid());
        remove_tree(d);
        make_dirs(d);
        return d;
    }();
    return dir;
}

namespace {

bool write_text(const char *path, const std::string &text)
{
    int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    // One write for the whole text: the kernel takes an id map in a single write, so a short one
    // counts as failure.
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && ok;
}

// A private mount namespace: with a user namespace where unprivileged
// processes may have one, a mount namespace alone for a privileged process
// (an emulator's process may have threads, which a user namespace refuses).
// The reason when there is none.
std::string enter_mount_namespace()
{
    // Read before the unshare, since in a new user namespace without a map these calls return the
    // overflow ids.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0) {
        // An unprivileged process may write gid_map only after setgroups is denied. Each map has
        // one entry, giving the caller's own id the number 0 inside.
        if (!write_text("/proc/self/setgroups", "deny") ||
            !write_text("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !write_text("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return std::string("no identity mapping in a new user namespace: ") + std::strerror(errno);
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return std::string("no private mount namespace: ") + std::strerror(errno);
    }
    // Mounts copied from a shared tree can pass later mounts on to the original namespace; making
    // the tree private recursively stops that.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts cannot be made private: ") + std::strerror(errno);
    return "";
}

}  // namespace

void in_private_mounts(const std::function<std::vector<std::string>()> &body)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        std::string reason = enter_mount_namespace();
        std::vector<std::string> failures;
        if (reason.empty())
            failures = body();
        // Only a lone entry with this prefix means a skip; beside other entries it is reported as
        // a failure.
        if (failures.size() == 1 && failures[0].rfind("skip: ", 0) == 0)
            reason = failures[0], failures.clear();
        std::string text = reason;
        for (const auto &f : failures)
            text += f + "\n";
        // A pipe may take only part of a long text, so the loop goes on from the first unwritten
        // byte.
        for (size_t at = 0; at < text.size();) {
            ssize_t written = ::write(fds[1], text.data() + at, text.size() - at);
            if (written <= 0)
                break;
            at += static_cast<size_t>(written);
        }
        // 2 means skipped, 1 failed, 0 passed. _exit keeps the child from running the exit
        // handlers and flushing the stdio buffers it inherited.
        _exit(!reason.empty() ? 2 : failures.empty() ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char buffer[512];
    ssize_t n;
    // Reads to the end of file before waiting: a child with more text than the pipe holds would
    // otherwise block while the parent waited for it.
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child died, status " << status;
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << text;
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
}

ToolResult vantro_tool_into(const std::string &out_path, std::vector<std::string> args, const std::string &input)
{
    // An empty `out_path` selects the scratch file, the only case in which the output is read
    // back.
    const std::string in = scratch_dir() + "/stdin", out = scratch_dir() + "/stdout",
                      err = scratch_dir() + "/stderr";
    write_file(in, input);
    std::vector<std::string> argv = tool_command();
    argv.insert(argv.end(), args.begin(), args.end());
    int status = run_process(argv, in, out_path.empty() ? out : out_path, err);
    return {status, out_path.empty() ? read_file(out) : "", read_file(err)};
}

ToolResult vantro_tool(std::vector<std::string> args, const std::string &input)
{
    return vantro_tool_into("", std::move(args), input);
}

ToolResult vantro_tool_in(const std::string &dir, std::vector<std::string> args, const std::string &input)
{
    const std::string in = scratch_dir() + "/stdin", out = scratch_dir() + "/stdout",
                      err = scratch_dir() + "/stderr";
    write_file(in, input);
    std::vector<std::string> argv = tool_command();
    argv.insert(argv.end(), args.begin(), args.end());
    int status = run_process(argv, in, out, err, dir);
    return {status, read_file(out), read_file(err)};
}

std::string f(float v) { return vantro::tool::format_float(v); }

std::string x(q16 v) { return vantro::tool::format_q16(v) + " " + std::to_string(v); }

std::string line(const std::vector<std::string> &values)
{
    std::string s;
    for (const auto &v : values)
        s += (s.empty() ? "" : " ") + v;
    return s + "\n";
}

}  // namespace vantro::test
