/*
 * Hands the arguments and three streams to run and returns its status.
 */
#include <iostream>

#include "cli.h"

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv, argv + argc);
    vantro::tool::StandardOutput out;
    std::ostream stream(&out);
    return vantro::tool::run(args, std::cin, stream, std::cerr);
}
