// Runs the built vantro executable as a process (under the emulator of a
// cross build) and captures what it prints.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vantro.h"

namespace vantro::test {

struct ToolResult {
    int status;  // the exit status; 128 + N when signal N ended it
    std::string out;
    std::string err;
};

// vantro ARGS... with `input` as standard input.
ToolResult vantro_tool(std::vector<std::string> args, const std::string &input = "");

// The same run in the directory `dir`.
ToolResult vantro_tool_in(const std::string &dir, std::vector<std::string> args, const std::string &input = "");

// The same with standard output going to `out_path` (for example /dev/full);
// `out` of the result is then empty.
ToolResult vantro_tool_into(const std::string &out_path, std::vector<std::string> args,
                            const std::string &input = "");

// The command line that runs the tool: the emulator, if any, and the
// executable, for tests that start it themselves.
std::vector<std::string> tool_command();

// A directory of this test program's own for files it hands to the tool.
std::string scratch_dir();

// Runs `body` in a child process with a private mount namespace, so that what
// it mounts ends with it. The body returns what failed; the test fails with
// that, or is skipped where the machine gives no private mount namespace (or
// the body returns the one entry "skip: WHY").
void in_private_mounts(const std::function<std::vector<std::string>()> &body);

// How the tool prints a float and a q16 value (two columns: degrees, raw).
std::string f(float v);
std::string x(q16 v);

// Joins values with blanks and ends the line.
std::string line(const std::vector<std::string> &values);

}  // namespace vantro::test
