// Entry point of the vantro command-line tool, callable in-process (the tests
// run it on string streams).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace vantro::tool {

// Runs the tool on the arguments (args[0] is the program name) and returns the
// exit status: 0 success, 1 when the library gave no result for some point,
// 2 for bad arguments or bad input.
int run(const std::vector<std::string> &args, std::istream &in, std::ostream &out, std::ostream &err);

}  // namespace vantro::tool
