/*
 * Runs the scenario's saves once on a recording Disk, keeping a snapshot after each step and the
 * target's content after each save, then expands the snapshots into crash states and checks the
 * ones not met before. A check has three stages, each reached only if the one before passed: file
 * contents against the allowed versions, the readers against a directory of known files alone, and
 * the next save from both directories. The last two stages rewrite the same real directory, so
 * they run in turn, after the recording Disk is gone. Failures collect in Checker and are reported
 * at the end.
 */
#include "power_loss/power_cut.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "support/test_support.h"

namespace vantro::power_loss {

namespace {

// Failures shown in full per scenario and kind; the rest are counted.
constexpr std::size_t failures_shown = 2;

// The kinds of failure, the most basic first: a state that breaks the first
// also fails the later ones for the same reason.
enum Kind { wrong_file, wrong_reading, wrong_next_save, kinds };
// Indexed by Kind, so the order must follow the enum.
constexpr const char *kind_names[kinds] = {"files that are neither version", "readings that differ",
                                           "next saves that go wrong"};

using Maybe = std::optional<File>;

// Gives equal strings only for equal directories: the map fixes the order of names, a NUL ends
// each name, and the size ahead of the data keeps a ':' or newline inside it from passing for a
// separator. A file a holding "xy" with mode 0640 and owner 0:0 becomes a, NUL, "2:xy:416:0:0" and
// a newline.
std::string key_of(const Files &files)
{
    std::string k;
    for (const auto &[name, f] : files) {
        k += name + '\0' + std::to_string(f.data.size()) + ':' + f.data + ':' + std::to_string(f.mode) + ':' +
             std::to_string(f.uid) + ':' + std::to_string(f.gid) + '\n';
    }
    return k;
}

// Leaves dir holding just these names and their data. Mode and owner are not applied, so the
// readers run after this are compared on names and contents.
void put(const std::string &dir, const Files &files)
{
    test::remove_tree(dir);
    test::make_dirs(dir);
    for (const auto &[name, f] : files)
        test::write_file(dir + "/" + name, f.data);
}

std::string describe(const Maybe &f)
{
    if (!f)
        return "missing";
    char meta[64];
    std::snprintf(meta, sizeof meta, "mode %04o, owner %u:%u", static_cast<unsigned>(f->mode),
                  static_cast<unsigned>(f->uid), static_cast<unsigned>(f->gid));
    return std::to_string(f->data.size()) + " bytes, " + meta;
}

// How got differs from want, for a message.
std::string difference(const Maybe &got, const Maybe &want)
{
    if (!got || !want || got->data.size() != want->data.size() || got->data != want->data) {
        std::string d = describe(got) + " where the new version is " + describe(want);
        if (got && want) {
            // Stops at the end of the shorter data too: "abc" against "abcdef" gives byte 3.
            std::size_t i = 0;
            while (i < got->data.size() && i < want->data.size() && got->data[i] == want->data[i])
                ++i;
            d += ", first differing at byte " + std::to_string(i);
        }
        return d;
    }
    // The data is equal here, so a difference shows in the mode or owner.
    return describe(got) + " where the new version is " + describe(want);
}

// Carries what is shared between crash states. dir and scenario are references and must outlive
// it. views and next_results are caches keyed by key_of, which relies on the readers and the next
// save giving the same answer for the same directory.
struct Checker {
    const std::string &dir;
    const Scenario &scenario;
    std::set<std::string> known;  // files that are not temporary
    std::set<std::string> seen;   // crash states checked
    std::map<std::string, std::string> views;
    std::map<std::string, std::pair<int, Maybe>> next_results;
    std::vector<std::string> failures[kinds];

    void fail(Kind kind, const std::string &where, const std::string &how, const std::string &what)
    {
        failures[kind].push_back(scenario.what + ", " + where + ": the power cut " + how + ". " + what);
    }

    void report() const
    {
        for (int k = 0; k < kinds; ++k) {
            for (std::size_t i = 0; i < failures[k].size() && i < failures_shown; ++i)
                ADD_FAILURE() << failures[k][i];
            // With 5 failures of one kind, two are printed and this adds "3 more".
            if (failures[k].size() > failures_shown)
                ADD_FAILURE() << scenario.what << ": " << failures[k].size() - failures_shown << " more crash states with "
                              << kind_names[k];
        }
    }

    std::string view_of(const Files &files)
    {
        const std::string k = key_of(files);
        const auto it = views.find(k);
        if (it != views.end())
            return it->second;
        // read takes no directory argument, so the files must be in place before it runs.
        put(dir, files);
        return views[k] = scenario.read();
    }

    // The Disk starts with files all durable, as a machine would find them after the cut. The
    // target's content and its settled flag are taken while that Disk still exists.
    std::pair<int, Maybe> next_from(const Files &files, bool *settled)
    {
        Disk disk(dir, files, false);
        const int r = scenario.next.run(disk.ops());
        const Files live = disk.live();
        const auto it = live.find(scenario.next.target);
        *settled = disk.settled(scenario.next.target);
        return {r, it == live.end() ? Maybe() : Maybe(it->second)};
    }

    std::pair<int, Maybe> reference_next(const Files &files)
    {
        const std::string k = key_of(files);
        const auto it = next_results.find(k);
        if (it != next_results.end())
            return it->second;
        // Dropped, because the reference run only supplies the return value and file to compare
        // with.
        bool settled;
        return next_results[k] = next_from(files, &settled);
    }

    // allowed: for every known file, the versions it may hold.
    void check(const CrashState &state, const std::map<std::string, std::vector<Maybe>> &allowed,
               const std::string &where)
    {
        // Gets the known files alone. A leftover temporary file is in state but not here, so any
        // influence it has shows up as a difference in the two later comparisons.
        Files reference;
        for (const auto &[name, versions] : allowed) {
            const auto it = state.files.find(name);
            const Maybe got = it == state.files.end() ? Maybe() : Maybe(it->second);
            bool found = false;
            // Two empty Maybes are equal, so a missing file passes only where absence is an
            // allowed version.
            for (const Maybe &v : versions)
                found = found || got == v;
            if (!found) {
                std::string what = name + " is neither whole version: it is " + difference(got, versions.back());
                if (versions.size() > 1)
                    what += "; the version before: " + describe(versions.front());
                fail(wrong_file, where, state.how, what);
                return;
            }
            if (got)
                reference[name] = *got;
        }
        const std::string view = view_of(state.files);
        const std::string want = view_of(reference);
        if (view != want) {
            fail(wrong_reading, where, state.how,
                 "the library reads\n" + view + "\nwhere the files alone read\n" + want);
            return;
        }
        bool settled = false;
        const auto [r, result] = next_from(state.files, &settled);
        const auto [want_r, want_result] = reference_next(reference);
        // Returning 0 is not enough: the reference run must return 0 too and leave the same data,
        // mode and owner.
        if (r != 0 || r != want_r || result != want_result)
            fail(wrong_next_save, where, state.how,
                 scenario.next.what + " from this state returns " + std::to_string(r) + " and leaves " +
                     scenario.next.target + " with " + difference(result, want_result));
        else if (!settled)
            fail(wrong_next_save, where, state.how,
                 scenario.next.what + " from this state returns 0 but leaves " + scenario.next.target +
                     " not wholly on disk");
    }
};

}  // namespace

Counts check_power_cuts(const std::string &dir, const Scenario &scenario, std::uint64_t seed, std::size_t bound)
{
    Checker c{dir, scenario, {}, {}, {}, {}, {}};
    for (const auto &[name, f] : scenario.before)
        c.known.insert(name);
    for (const Save &s : scenario.saves)
        c.known.insert(s.target);
    // Erased after all the inserts, so a temporary name stays out even when the starting directory
    // already holds it, as with a torn file left behind.
    for (const Save &s : scenario.saves)
        c.known.erase(s.temporary);
    c.known.erase(scenario.next.temporary);

    // The saves, one after the other, on one disk that keeps every step.
    struct Phase {
        std::size_t end;  // one past its last step
        std::map<std::string, Maybe> before;
        Maybe result;
    };
    std::vector<Phase> phases;
    std::vector<Step> steps;
    {
        std::map<std::string, Maybe> committed;
        for (const std::string &name : c.known) {
            const auto it = scenario.before.find(name);
            committed[name] = it == scenario.before.end() ? Maybe() : Maybe(it->second);
        }
        Disk disk(dir, scenario.before, true);
        for (const Save &s : scenario.saves) {
            const int r = s.run(disk.ops());
            if (r != 0) {
                ADD_FAILURE() << scenario.what << ": " << s.what << " returns " << r << " on a sound disk";
                return {};
            }
            const Files live = disk.live();
            const auto it = live.find(s.target);
            const Maybe result = it == live.end() ? Maybe() : Maybe(it->second);
            // before is copied ahead of the update below, so the phase keeps the versions its save
            // started from. Saves of 6 and 5 steps give ends 6 and 11.
            phases.push_back({disk.steps().size(), committed, result});
            committed[s.target] = result;
        }
        steps = disk.steps();
    }

    Counts counts;
    counts.steps = steps.size();
    std::mt19937_64 rng(seed);
    std::size_t phase = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        // A loop, since a save that logs no step has the same end as the one before it. There is
        // one phase per save, in order, so phase also indexes scenario.saves.
        while (k >= phases[phase].end)
            ++phase;
        const Save &save = scenario.saves[phase];
        // The save returns right after its last step: from there on only
        // what it left counts.
        const bool returned = k + 1 == phases[phase].end;
        const bool phase_start = k == 0 || (phase > 0 && k == phases[phase - 1].end);
        // An unchanged snapshot can leave only the same directories, so it is skipped, except
        // where the allowed versions change: at a save's first step and at its return.
        if (k > 0 && !returned && !phase_start && steps[k].state == steps[k - 1].state)
            continue;
        std::map<std::string, std::vector<Maybe>> allowed;
        // The old version goes first and the new one last, the order in which check words its
        // message.
        for (const auto &[name, v] : phases[phase].before) {
            if (name != save.target)
                allowed[name] = {v};
            else if (returned)
                allowed[name] = {phases[phase].result};
            else
                allowed[name] = {v, phases[phase].result};
        }
        std::size_t total = 0;
        // Mixing in k gives each step its own garbage seed while the same seed still repeats the
        // whole run.
        const std::vector<CrashState> states = crash_states(steps[k].state, bound, rng, seed ^ (k * 0x9E3779B97F4A7C15u), &total);
        counts.possible += total;
        counts.sampled_steps += total > states.size();
        const std::string where = save.what + ", after step " + std::to_string(k) + " (" + steps[k].what + ")" +
                                  (returned ? ", when the save has returned 0" : "");
        for (const CrashState &state : states) {
            // The phase and return marker are part of the key because they decide what is allowed:
            // a directory with the old file passes under "0-" but has to be checked again under
            // "0r", where only the new version counts.
            if (!c.seen.insert(std::to_string(phase) + (returned ? "r" : "-") + key_of(state.files)).second)
                continue;
            ++counts.states;
            c.check(state, allowed, where);
        }
    }
    c.report();
    test::remove_tree(dir);
    return counts;
}

}  // namespace vantro::power_loss
