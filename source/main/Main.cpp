// Tarvenholt entry point.
#include "framework/CommandLine.h"
#include "framework/Program.h"
#include "gamelayer/app/GameApp.h"
#include "gamelayer/app/EngineCallbacks.h"
#include "gamelayer/app/ScriptCheck.h"
#include "lang/Throwable.h"

#include <cstdio>
#include <filesystem>

namespace {

// Without a configuration file the program reads config.lua beside itself. An
// installed program has none there; it starts the demo installed with it.
void useInstalledDemo(framework::CommandLine& commandLine) {
    // With more than one argument the command line is left as given.
    if (commandLine.arguments.size() > 1)
        return;
    std::error_code error;
    // /proc/self/exe links to the running executable. The error_code overloads report a failure
    // instead of throwing, and any failure leaves the command line unchanged.
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    // A config.lua beside the executable wins over the demo, and an error from exists also
    // returns.
    if (error || std::filesystem::exists(folder / "config.lua", error))
        return;
    // TVH_DEMO_FROM_BIN is taken relative to the executable's folder, and lexically_normal removes
    // . and .. steps without touching the file system. The demo is added only if that path exists.
    std::filesystem::path demo = (folder / TVH_DEMO_FROM_BIN).lexically_normal();
    if (std::filesystem::exists(demo, error))
        commandLine.arguments.add(demo.c_str());
}

// Problems and notes go to stderr and the summary to stdout, where one problem prints "1 problem"
// and two print "2 problems". The exit status is 0 only when there are no problems.
int checkGame(const char* folder) {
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

// Exits with 2 for a command line that does not parse (message and usage on stderr) and with 0 for
// version or help. Version is checked before help, and a check run returns before the demo is
// looked for or the program started.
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
    if (!commandLine.check.empty())
        return checkGame(commandLine.check.c_str());
    useInstalledDemo(commandLine);
    // runProgram receives a factory that builds the GameApp from what the framework passes in.
    return framework::runProgram(
        commandLine, [](framework::OSInterface* os, gr::Context* context, const framework::StartupConfig& config) {
            return std::unique_ptr<framework::App>(new GameApp(os, context, config));
        });
}
