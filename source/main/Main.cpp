// Tarvenholt entry point.
#include "framework/CommandLine.h"
#include "framework/sdl/Program.h"
#include "gamelayer/GameApp.h"
#include "lang/Throwable.h"

#include <cstdio>

int main(int argc, char** argv) {
    framework::CommandLine commandLine;
    try {
        commandLine = framework::CommandLine::parse(argc, argv);
    } catch (const lang::Throwable& e) {
        std::fprintf(stderr, "%s\n%s", e.getMessage().c_str(), framework::CommandLine::usage());
        return 2;
    }
    if (commandLine.version) {
        std::printf("tarvenholt %s\n", TVH_VERSION);
        return 0;
    }
    if (commandLine.help) {
        std::printf("tarvenholt %s\n%s", TVH_VERSION, framework::CommandLine::usage());
        return 0;
    }
    return framework::runProgram(
        commandLine, [](framework::OSInterface* os, gr::Context* context, const framework::StartupConfig& config) {
            return std::unique_ptr<framework::App>(new GameApp(os, context, config));
        });
}
