/*
 * Passes the arguments after the program name to Tool::run.
 */
#include "velmarch/Tool.h"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char *argv[])
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    return Tool::run(args, std::cout, std::cerr);
}
