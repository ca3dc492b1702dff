// The program's command line: options, then the configuration file.
#pragma once

#include "lang/Array.h"
#include "lang/String.h"

namespace framework {

struct CommandLine {
    // Argument 0 and, when given, the configuration file: what the program
    // keeps as its arguments once the options are taken out.
    lang::Array<lang::String> arguments;
    int frames = -1;
    float fixedDt = -1;
    lang::String screenshot;
    // The game folder to check instead of running (--check DIR).
    lang::String check;
    bool version = false;
    bool help = false;

    // Options start with "--" and come before the configuration file.
    // Throws lang::Exception for an unknown option or a bad value.
    static CommandLine parse(int argc, const char* const* argv);
    static const char* usage();
};

} // namespace framework
