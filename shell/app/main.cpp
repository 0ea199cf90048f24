// The entry point of `lumora`.
#include <iostream>
#include <string>
#include <vector>

#include "shell/app/CommandLine.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return lumora::app::RunCommandLine(args, std::cin, std::cout, std::cerr);
}
