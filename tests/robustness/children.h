// Forked children and memory shared with them, for tests that kill savers or
// run them in other processes.
#pragma once

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "files/paths.h"
#include "support/test_support.h"

namespace vantro::robustness {

// A T in anonymous shared memory: what a child stores there, the parent sees,
// also after the child was killed. T holds lock-free atomics only.
template <class T>
class Shared {
  public:
    Shared()
    {
        void *p = mmap(nullptr, sizeof(T), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        value_ = p == MAP_FAILED ? nullptr : new (p) T();
    }
    ~Shared()
    {
        if (value_ != nullptr) {
            value_->~T();
            munmap(value_, sizeof(T));
        }
    }
    Shared(const Shared &) = delete;
    Shared &operator=(const Shared &) = delete;
    explicit operator bool() const { return value_ != nullptr; }
    T *operator->() const { return value_; }
    T &operator*() const { return *value_; }

  private:
    T *value_;
};

// The exit code of a child that leaked memory.
inline constexpr int leaked_exit_code = 99;

// Runs body in a child process that ends with _exit(body()), never returning
// into the test framework. Returns the child's id, or -1. _exit skips the
// leak check at exit, so under AddressSanitizer the child runs it first: a
// leak on a path only children take (a full disk, say) fails the test too.
template <class Body>
pid_t start_child(Body body)
{
    pid_t pid = fork();
    if (pid == 0) {
        int code = body();
#if defined(__SANITIZE_ADDRESS__)
        if (__lsan_do_recoverable_leak_check() != 0)
            code = leaked_exit_code;
#endif
        _exit(code);
    }
    return pid;
}

// Waits for a child; its wait status, or -1.
inline int wait_child(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return status;
}

// Children that are killed and reaped when the test leaves the scope early,
// on a failed assertion: a saver must not outlive its test and write into the
// next one's files.
class Children {
  public:
    Children() = default;
    Children(const Children &) = delete;
    Children &operator=(const Children &) = delete;
    ~Children()
    {
        kill_all();
        wait_all();
    }

    template <class Body>
    bool start(Body body)
    {
        const pid_t pid = start_child(body);
        if (pid > 0)
            pids_.push_back(pid);
        return pid > 0;
    }
    void kill_all()
    {
        for (pid_t pid : pids_)
            kill(pid, SIGKILL);
    }
    // The wait status of each child, in the order they were started.
    std::vector<int> wait_all()
    {
        std::vector<int> statuses;
        for (pid_t pid : pids_)
            statuses.push_back(wait_child(pid));
        pids_.clear();
        return statuses;
    }

  private:
    std::vector<pid_t> pids_;
};

inline double seconds_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The library's files in the configuration directory, removed by name: under
// qemu-arm a 32-bit directory listing can fail on this host.
inline void clear_config_dir()
{
    for (const char *path : {paths::remote_config, paths::remote_config_new, paths::ovra_config, paths::ovra_backup})
        for (const char *suffix : {"", ".tmp"})
            test::remove_file(std::string(path) + suffix);
    test::make_dirs(paths::config_dir);
}

inline bool temporary_files_left()
{
    return test::file_exists(paths::remote_config_new) || test::file_exists(std::string(paths::ovra_config) + ".tmp") ||
           test::file_exists(std::string(paths::ovra_backup) + ".tmp");
}

}  // namespace vantro::robustness
