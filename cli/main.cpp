#include "cli/CliArgs.h"
#include "cli/LinkCommands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PrintUsage(std::FILE* out)
{
    std::fputs("usage: tavoctl COMMAND [ARGS...]\n"
               "  ports                        list the COM ports found\n"
               "  frame SLAVE TYPE [BYTE...]   print the stuffed request frame\n",
               out);
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tavo::cli;
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "ports")
        return RunPorts(args);
    if (command == "frame")
        return RunFrame(args);
    if (command == "-h" || command == "--help" || command == "help") {
        PrintUsage(stdout);
        return kExitOk;
    }
    std::fprintf(stderr, "tavoctl: unknown command '%s'\n", command.c_str());
    PrintUsage(stderr);
    return kExitUsage;
}
