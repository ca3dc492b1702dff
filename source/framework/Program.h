// The program's entry into the framework: start-up, main loop, error handling
// and shutdown (sdl/Program.cpp on the desktop).
#pragma once

#include "framework/CommandLine.h"

#include <functional>
#include <memory>

namespace gr {
class Context;
}

namespace framework {

class App;
class OSInterface;
struct StartupConfig;

// Creates the application once the window and the context exist; config is
// what config.lua said, for the application to take its paths from.
using AppFactory =
    std::function<std::unique_ptr<App>(OSInterface* os, gr::Context* context, const StartupConfig& config)>;

// Runs the program and returns its exit code: the quit code (0) after a normal
// end, 1 after an error was shown. Without a factory the application is LogApp.
int runProgram(const CommandLine& commandLine, const AppFactory& createApp = AppFactory());

} // namespace framework
