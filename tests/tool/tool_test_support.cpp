#include "tool_test_support.h"

#include <sstream>

#include "cli.h"
#include "tool.h"

namespace vantro::test {

ToolResult vantro_tool(std::vector<std::string> args, const std::string &input)
{
    args.insert(args.begin(), "vantro");
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = vantro::tool::run(args, in, out, err);
    return {status, out.str(), err.str()};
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
