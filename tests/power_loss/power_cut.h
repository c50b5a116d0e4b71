// Power cuts at every step of a save, checked through the library's readers.
//
// To put a save under test, describe it as a Scenario: the directory before
// (Files), the saves in the order they run (each a Save: the file it
// replaces, its temporary file, and a call that runs it through the seam it
// is given), the save
// to run from every crash state, and the library's readers as a function
// that tells what they make of the directory. check_power_cuts does the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "power_loss/disk.h"

namespace vantro::power_loss {

struct Save {
    std::string what;
    std::string target;  // the file's name in the directory
    std::string temporary;  // the name it writes through
    std::function<int(const files::FileOps &)> run;
};

struct Scenario {
    std::string what;
    Files before;
    std::vector<Save> saves;  // each must return 0 on a disk that does not fail
    Save next;
    // What the library's readers read from the directory now, as text in
    // which a missing or unreadable file shows as such.
    std::function<std::string()> read;
};

struct Counts {
    std::size_t steps = 0;          // steps of the saves
    std::size_t states = 0;         // distinct crash states checked
    std::size_t possible = 0;       // crash states after all steps, before sampling
    std::size_t sampled_steps = 0;  // steps with more than the bound, sampled
};

// Runs the scenario's saves on a Disk in dir, and after every step checks
// every crash state (or bound of them, drawn from seed, where there are
// more) for:
//   - every file other than temporary ones is, byte for byte and with its
//     mode and owner, as it was before the save or as the save leaves it
//     (the latter only for the file the save replaces); where none was,
//     it may be missing. After a save's last step, and during every later
//     save, only what the save left counts;
//   - the readers read the state as they read that pair of versions alone,
//     so a temporary file left behind is never read as the configuration;
//   - the next save from the state succeeds, leaves its file on disk, and
//     gives what it gives from that pair of versions alone.
// Each failure names the save, the step, and what the cut kept and lost.
Counts check_power_cuts(const std::string &dir, const Scenario &scenario, std::uint64_t seed, std::size_t bound);

}  // namespace vantro::power_loss
