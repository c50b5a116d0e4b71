// Runs the vantro tool in-process and captures what it prints.
#pragma once

#include <string>
#include <vector>

#include "vantro.h"

namespace vantro::test {

struct ToolResult {
    int status;
    std::string out;
    std::string err;
};

// vantro ARGS... with `input` as standard input.
ToolResult vantro_tool(std::vector<std::string> args, const std::string &input = "");

// How the tool prints a float and a q16 value (two columns: degrees, raw).
std::string f(float v);
std::string x(q16 v);

// Joins values with blanks and ends the line.
std::string line(const std::vector<std::string> &values);

}  // namespace vantro::test
