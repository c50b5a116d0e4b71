#include <iostream>

#include "cli.h"

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv, argv + argc);
    return vantro::tool::run(args, std::cin, std::cout, std::cerr);
}
