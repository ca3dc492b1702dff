// tvhtool: builds and inspects the engine's data files.
#include "Command.h"

#include "lang/Throwable.h"

#include <cstdio>
#include <exception>

namespace {

// Lists every command up to the entry with a null name, with its usage and summary on two lines.
// It returns 2, apart from the 1 that a failed command gives.
int usage() {
    std::fprintf(stderr, "usage: tvhtool COMMAND [ARGS]\n\ncommands:\n");
    for (const tvhtool::Command* c = tvhtool::commands; c->name; ++c)
        std::fprintf(stderr, "  %-10s %s\n  %-10s   %s\n", c->name, c->usage, "", c->summary);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage();
    const tvhtool::Command* command = tvhtool::findCommand(argv[1]);
    if (!command) {
        std::fprintf(stderr, "tvhtool: unknown command '%s'\n", argv[1]);
        return usage();
    }
    try {
        // The command sees only the arguments after its name. "tvhtool texts a.lua out" passes
        // argc 2 and {"a.lua", "out"}.
        return command->run(argc - 2, argv + 2);
    } catch (const lang::Throwable& e) {
        std::fprintf(stderr, "tvhtool %s: %s\n", command->name, e.getMessage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tvhtool %s: %s\n", command->name, e.what());
    }
    return 1;
}
