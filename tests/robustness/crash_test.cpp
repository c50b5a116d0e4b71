// Savers killed with SIGKILL at random moments: whatever instant the kill
// lands on, the remote-camera file and the overview-lens file each read back
// as one whole version, the last committed one or the one being saved, with
// every line of other components intact.
//
// How many kills a run makes follows from how fast saves are here (natively,
// under sanitizers, under qemu-arm): the runs stop after a fixed number of
// kills or a time budget, whichever comes first, but never below a floor.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "children.h"
#include "numbers/numeric.h"
#include "files/scan.h"
#include "versions.h"

namespace vantro::robustness {
namespace {

using clock = std::chrono::steady_clock;

class CrashConsistency : public ::testing::Test {
  protected:
    void SetUp() override
    {
        clear_config_dir();
        test::write_file(paths::remote_config, remote_file_text(0));
        ASSERT_TRUE(save_ovra(0));
    }
    void TearDown() override { clear_config_dir(); }
};

// Seconds one save of each file takes on this machine, from a few saves.
double seconds_per_round(int first, int count)
{
    const auto start = clock::now();
    for (int v = first; v < first + count; ++v)
        if (!save_remote(v) || !save_ovra(v))
            return -1;
    return seconds_since(start) / count;
}

void pause_for(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// What a saver has committed in the current round: none yet, or the index
// of its last save that returned 0.
constexpr int none = -2;

// Old or new: with nothing committed this round, what the file held before
// it or the round's first save (its rename done, its result not yet
// recorded); after that, the last committed save or the next one.
bool old_or_new(int in_file, int before_round, int first_of_round, int committed)
{
    if (committed == none)
        return in_file == before_round || in_file == first_of_round;
    return in_file == committed || in_file == committed + 1;
}

struct SaverState {
    std::atomic<int> remote_committed{none};  // last version whose save returned 0
    std::atomic<int> ovra_committed{none};
    std::atomic<int> failures{0};             // saves that returned -1
};

TEST_F(CrashConsistency, KilledSaverLeavesOneWholeVersionOfEachFile)
{
    Shared<SaverState> state;
    ASSERT_TRUE(state);
    constexpr int probe = 5;
    const double round = seconds_per_round(1, probe);
    ASSERT_GT(round, 0.0);
    int remote = probe, ovra = probe;

    constexpr int wanted_kills = 1000, least_kills = 50;
    constexpr double budget_seconds = 20;
    // A fixed seed: a failure comes back with the same kill pattern.
    std::mt19937 random(20261223);
    // From killing the child before its first save to letting it finish a
    // few: most kills land inside a save, between its open and its rename.
    std::uniform_real_distribution<double> delay(0.0, 3.0 * round);

    int kills = 0, inside_save = 0, advanced = 0;
    const auto begin = clock::now();
    while (kills < wanted_kills && (kills < least_kills || seconds_since(begin) < budget_seconds)) {
        state->remote_committed = none;
        state->ovra_committed = none;
        const int first = std::max(remote, ovra) + 1;
        SaverState *s = &*state;
        Children child;
        ASSERT_TRUE(child.start([s, first] {
            for (int v = first; v < first + 1000000; ++v) {
                if (save_remote(v))
                    s->remote_committed = v;
                else
                    ++s->failures;
                if (save_ovra(v))
                    s->ovra_committed = v;
                else
                    ++s->failures;
            }
            return 0;
        }));
        pause_for(delay(random));
        child.kill_all();
        const int status = child.wait_all()[0];
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ++kills;
        inside_save += temporary_files_left();

        std::string why;
        const int r = check_remote_file(&why);
        ASSERT_GE(r, 0) << "remote file after kill " << kills << ": " << why;
        const int o = check_ovra_file(&why);
        ASSERT_GE(o, 0) << "overview-lens file after kill " << kills << ": " << why;
        const int rc = state->remote_committed, oc = state->ovra_committed;
        ASSERT_TRUE(old_or_new(r, remote, first, rc))
            << "remote version " << r << ", before " << remote << ", first " << first << ", committed " << rc;
        ASSERT_TRUE(old_or_new(o, ovra, first, oc))
            << "overview-lens version " << o << ", before " << ovra << ", first " << first << ", committed " << oc;
        advanced += r > remote;
        remote = r;
        ovra = o;
    }
    EXPECT_EQ(state->failures, 0);
    // Kills that found a temporary file show the kills really hit saves.
    EXPECT_GT(inside_save, 0);
    std::printf("[ robustness ] %d kills of one saver in %.1f s (%.2f ms per round of saves): %d inside a save, "
                "%d after progress; last versions remote %d, overview lens %d\n",
                kills, seconds_since(begin), round * 1000, inside_save, advanced, remote, ovra);
}

// --- several savers at once ----------------------------------------------------

constexpr int saver_processes = 3;
constexpr int threads_per_process = 2;
constexpr int savers = saver_processes * threads_per_process;
constexpr int code_base = 1000000;

// Saver s owns channel 10 + s and writes code s * code_base + i in its i-th
// save of either file.
int channel_of(int s) { return 10 + s; }
int code_of(int s, int i) { return s * code_base + i; }

struct ConcurrentState {
    std::atomic<int> remote_committed[savers];
    std::atomic<int> ovra_committed[savers];
    std::atomic<int> failures{0};
};

// "prefix%d" at byte `at` of text, with the library's "%d", which saturates
// on every target: a torn or foreign number must not turn into a saver's
// channel or code by wrapping on a 64-bit C library.
bool after_prefix_int(const std::string &text, std::size_t at, const char *prefix, int *out)
{
    const std::size_t length = std::strlen(prefix);
    return at != std::string::npos && text.compare(at, length, prefix) == 0 &&
           files::scan_int(text.c_str() + at + length, out);
}

// The remote file from its bytes alone, so that it can be read while savers
// run: the foreign lines and the saved channel at version 0, then one whole
// section per saver that has committed, in the order of their first saves.
// Each saver's index (-1 when absent) goes to seen.
bool parse_concurrent_remote(const std::string &text, int (&seen)[savers], std::string *why)
{
    for (int &s : seen)
        s = -1;
    const std::string prefix = remote_file_text(0);
    if (text.compare(0, prefix.size(), prefix) != 0) {
        *why = "the lines before the savers' sections changed:\n" + text;
        return false;
    }
    std::size_t at = prefix.size();
    while (at < text.size()) {
        int channel = 0, code = 0;
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos || !after_prefix_int(text, at, "[channel_", &channel) ||
            channel < channel_of(0) || channel >= channel_of(savers)) {
            *why = "not a saver's section at byte " + std::to_string(at) + ":\n" + text;
            return false;
        }
        const std::size_t status = text.find("calibration_status = ", at);
        if (!after_prefix_int(text, status, "calibration_status = ", &code)) {
            *why = "no calibration_status for channel " + std::to_string(channel) + ":\n" + text;
            return false;
        }
        const int s = channel - channel_of(0);
        const std::string section = remote_section_text(channel, code);
        if (seen[s] >= 0 || code / code_base != s || text.compare(at, section.size(), section) != 0) {
            *why = "channel " + std::to_string(channel) + " is not one whole version of its saver:\n" + text;
            return false;
        }
        seen[s] = code % code_base;
        at += section.size();
    }
    return true;
}

// The overview-lens file from its bytes alone: pan_comp's A, the first A
// after the group's header, is the code of the version.
int parse_concurrent_ovra(const std::string &text, std::string *why)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && line != "[pan_comp]") {
    }
    while (std::getline(in, line) && line.compare(0, 4, "A = ") != 0 && line.compare(0, 1, "[") != 0) {
    }
    float a = -1;
    // A torn value may be any float: converted as the camera converts it.
    const bool read = line.compare(0, 4, "A = ") == 0 && files::scan_float(line.c_str() + 4, &a);
    if (!read || a < 0 || text != ovra_file_text(to_int_saturating(a))) {
        *why = "the overview-lens file is not one whole version:\n" + text;
        return -1;
    }
    return to_int_saturating(a);
}

// Every saver thread of one process saves both files `count` times from its
// next index on.
int run_saver_process(ConcurrentState *state, int process, const int (&next)[savers], int count)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_per_process; ++t) {
        const int s = process * threads_per_process + t;
        threads.emplace_back([state, s, first = next[s], count] {
            for (int i = first; i < first + count; ++i) {
                if (save_remote_channel(channel_of(s), code_of(s, i)))
                    state->remote_committed[s] = i;
                else
                    ++state->failures;
                if (save_ovra(code_of(s, i)))
                    state->ovra_committed[s] = i;
                else
                    ++state->failures;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    return 0;
}

TEST_F(CrashConsistency, KilledConcurrentSaversLeaveOneWholeVersion)
{
    Shared<ConcurrentState> state;
    ASSERT_TRUE(state);
    const double round = seconds_per_round(1, 5);
    ASSERT_GT(round, 0.0);
    ASSERT_TRUE(save_remote(0));
    ASSERT_TRUE(save_ovra(code_of(0, 0)));

    int next[savers] = {};           // each saver's first index in the next round
    int seen_remote[savers];          // its last index in the remote file, -1 absent
    for (int &s : seen_remote)
        s = -1;

    constexpr int wanted_rounds = 300, least_rounds = 15;
    constexpr double budget_seconds = 12;
    std::mt19937 random(20261224);
    // The savers wait for each other, so a round of all of them takes about
    // savers rounds of one.
    std::uniform_real_distribution<double> delay(0.0, 2.0 * savers * round);

    int rounds = 0, inside_save = 0, reads = 0;
    const auto begin = clock::now();
    while (rounds < wanted_rounds && (rounds < least_rounds || seconds_since(begin) < budget_seconds)) {
        for (int s = 0; s < savers; ++s) {
            state->remote_committed[s] = none;
            state->ovra_committed[s] = none;
        }
        Children children;
        for (int p = 0; p < saver_processes; ++p) {
            ConcurrentState *st = &*state;
            ASSERT_TRUE(children.start([st, p, &next] { return run_saver_process(st, p, next, 1000000); }));
        }
        // Readers during the saves see whole files too.
        const auto kill_at = clock::now() + std::chrono::duration_cast<clock::duration>(
                                                std::chrono::duration<double>(delay(random)));
        do {
            std::string why;
            int seen[savers];
            ASSERT_TRUE(parse_concurrent_remote(test::read_file(paths::remote_config), seen, &why)) << why;
            ASSERT_GE(parse_concurrent_ovra(test::read_file(paths::ovra_config), &why), 0) << why;
            ++reads;
        } while (clock::now() < kill_at);
        children.kill_all();
        for (int status : children.wait_all())
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ++rounds;
        inside_save += temporary_files_left();

        std::string why;
        int seen[savers];
        ASSERT_TRUE(parse_concurrent_remote(test::read_file(paths::remote_config), seen, &why))
            << "after round " << rounds << ": " << why;
        for (int s = 0; s < savers; ++s) {
            const int committed = state->remote_committed[s];
            ASSERT_TRUE(old_or_new(seen[s], seen_remote[s], next[s], committed))
                << "saver " << s << " has " << seen[s] << " in the file, " << seen_remote[s] << " before, first "
                << next[s] << ", committed " << committed;
            if (seen[s] >= 0) {
                int *flags = vantro_get_remote_calibrated(channel_of(s));
                ASSERT_NE(flags, nullptr) << "channel " << channel_of(s);
                EXPECT_EQ(flags[0], code_of(s, seen[s]));
                std::free(flags);
            }
        }
        const int code = check_ovra_file(&why);
        ASSERT_GE(code, 0) << "after round " << rounds << ": " << why;
        const int s = code / code_base, i = code % code_base;
        ASSERT_LT(s, savers);
        // No saver's save beyond the one it has in flight.
        const int oc = state->ovra_committed[s];
        ASSERT_LE(i, oc == none ? next[s] : oc + 1) << "saver " << s;
        for (int k = 0; k < savers; ++k) {
            seen_remote[k] = seen[k];
            const int committed = std::max(state->remote_committed[k].load(), state->ovra_committed[k].load());
            next[k] = std::max(next[k] + 1, committed + 2);
        }
    }

    // A last round runs to its end: every save succeeds, and each channel and
    // the overview-lens file end at some saver's last save.
    constexpr int last_count = 8;
    Children children;
    for (int p = 0; p < saver_processes; ++p) {
        ConcurrentState *st = &*state;
        ASSERT_TRUE(children.start([st, p, &next] { return run_saver_process(st, p, next, last_count); }));
    }
    for (int status : children.wait_all())
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << status << (WEXITSTATUS(status) == leaked_exit_code ? ": memory leaked, see the report above" : "");
    EXPECT_EQ(state->failures, 0);
    std::string why;
    int seen[savers];
    ASSERT_TRUE(parse_concurrent_remote(test::read_file(paths::remote_config), seen, &why)) << why;
    for (int s = 0; s < savers; ++s)
        EXPECT_EQ(seen[s], next[s] + last_count - 1) << "saver " << s;
    const int code = check_ovra_file(&why);
    ASSERT_GE(code, 0) << why;
    EXPECT_EQ(code % code_base, next[code / code_base] + last_count - 1);
    EXPECT_FALSE(temporary_files_left());
    EXPECT_GT(inside_save, 0);

    std::printf("[ robustness ] %d rounds of %d saver threads in %d processes killed in %.1f s, %d inside a save, "
                "%d whole-file reads during the saves, then a round of %d saves each to its end\n",
                rounds, savers, saver_processes, seconds_since(begin), inside_save, reads, last_count);
}

}  // namespace
}  // namespace vantro::robustness
