// The desktop program: start-up, main loop, error handling and shutdown.
#pragma once

#include "framework/CommandLine.h"

namespace framework {

// Runs the program and returns its exit code: the quit code (0) after a normal
// end, 1 after an error was shown.
int runProgram(const CommandLine& commandLine);

} // namespace framework
