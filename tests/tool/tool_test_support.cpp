#include "tool_test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "support/test_support.h"
#include "numbers.h"

namespace vantro::test {

namespace {

std::vector<std::string> split_list(const std::string &list)
{
    std::vector<std::string> items;
    std::string item;
    for (char c : list + ";") {
        if (c != ';') {
            item += c;
        } else if (!item.empty()) {
            items.push_back(item);
            item.clear();
        }
    }
    return items;
}

void redirect(const std::string &path, int flags, int fd)
{
    int opened = ::open(path.c_str(), flags, 0644);
    if (opened < 0 || ::dup2(opened, fd) < 0)
        _exit(127);
    ::close(opened);
}

int run_process(const std::vector<std::string> &argv, const std::string &in, const std::string &out,
                const std::string &err)
{
    std::vector<char *> c_argv;
    for (const auto &a : argv)
        c_argv.push_back(const_cast<char *>(a.c_str()));
    c_argv.push_back(nullptr);
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork");
    if (pid == 0) {
        redirect(in, O_RDONLY, 0);
        redirect(out, O_WRONLY | O_CREAT | O_TRUNC, 1);
        redirect(err, O_WRONLY | O_CREAT | O_TRUNC, 2);
        ::execvp(c_argv[0], c_argv.data());
        _exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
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
    static const std::string dir = [] {
        std::string d = std::string(VANTRO_TOOL_SCRATCH) + "/" + std::to_string(::getpid());
        remove_tree(d);
        make_dirs(d);
        return d;
    }();
    return dir;
}

ToolResult vantro_tool_into(const std::string &out_path, std::vector<std::string> args, const std::string &input)
{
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
