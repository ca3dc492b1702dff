// tvhtool: builds and inspects the engine's data files.
#include "Command.h"

#include "lang/Throwable.h"

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

void printUsage(FILE* out) {
    std::fprintf(out, "usage: tvhtool COMMAND [ARGS]\n       tvhtool COMMAND --help\n\ncommands:\n");
    for (const tvhtool::Command* c = tvhtool::commands; c->name; ++c)
        std::fprintf(out, "  %-10s %s\n  %-10s   %s\n", c->name, c->usage, "", c->summary);
}

int usage() {
    printUsage(stderr);
    return 2;
}

bool isHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    if (isHelp(argv[1]) || (std::strcmp(argv[1], "help") == 0 && argc == 2)) {
        printUsage(stdout);
        return 0;
    }
    // "help COMMAND" reads as "COMMAND --help".
    bool helpFirst = std::strcmp(argv[1], "help") == 0;
    const tvhtool::Command* command = tvhtool::findCommand(argv[helpFirst ? 2 : 1]);
    if (!command) {
        std::fprintf(stderr, "tvhtool: unknown command '%s'\n", argv[helpFirst ? 2 : 1]);
        return usage();
    }
    if (helpFirst || (argc >= 3 && isHelp(argv[2]))) {
        tvhtool::printHelp(*command);
        return 0;
    }
    try {
        return command->run(argc - 2, argv + 2);
    } catch (const lang::Throwable& e) {
        std::fprintf(stderr, "tvhtool %s: %s\n", command->name, e.getMessage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvhtool %s: %s\n", command->name, e.what());
    }
    return 1;
}
