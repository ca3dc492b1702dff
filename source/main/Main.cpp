// Tarvenholt entry point.
#include "framework/CommandLine.h"
#include "framework/sdl/Program.h"
#include "gamelayer/GameApp.h"
#include "gamelayer/EngineCallbacks.h"
#include "gamelayer/ScriptCheck.h"
#include "lang/Throwable.h"

#include <cstdio>

namespace {

int checkGame(const char* folder)
{
    ScriptCheckResult result = ScriptCheck::run(folder);
    for (const std::string& problem : result.problems)
        std::fprintf(stderr, "error: %s\n", problem.c_str());
    for (const std::string& note : result.notes)
        std::fprintf(stderr, "note: %s\n", note.c_str());
    std::printf("%s: %d scripts compiled, %d of %d engine callbacks defined, %d problem%s\n", folder,
                result.scriptsCompiled, result.callbacksDefined, ENGINE_CALLBACK_COUNT,
                static_cast<int>(result.problems.size()), result.problems.size() == 1 ? "" : "s");
    return result.problems.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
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
    if (!commandLine.check.empty())
        return checkGame(commandLine.check.c_str());
    return framework::runProgram(commandLine, [](framework::OSInterface* os, gr::Context* context) {
        return std::unique_ptr<framework::App>(new GameApp(os, context));
    });
}
