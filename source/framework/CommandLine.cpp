/*
 * Parses the command line: leading "--" options fill the CommandLine fields, then at most one
 * further argument is kept as the configuration file. Any error throws lang::Exception.
 */
#include "framework/CommandLine.h"

#include "lang/Throwable.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace framework {

namespace {

const char* valueOf(int& i, int argc, const char* const* argv) {
    if (i + 1 >= argc)
        throw lang::Exception(lang::Format("Option {0} needs a value", argv[i]));
    // Moves i past the value so the option loop does not read it as the next option.
    return argv[++i];
}

} // namespace

const char* CommandLine::usage() {
    return "Usage: tarvenholt [options] [config file]\n"
           "  --frames N          run N frames, then end normally\n"
           "  --fixed-dt S        give every frame a step of S seconds\n"
           "  --screenshot FILE   write the last frame to FILE as PNG\n"
           "  --version           print the version\n"
           "  --help              print this text\n"
           "Without a config file, config.lua beside the program is read.\n";
}

CommandLine CommandLine::parse(int argc, const char* const* argv) {
    CommandLine c;
    // Argument 0 is always present; when argc is 0 it is taken from a built-in name.
    c.arguments.add(argc > 0 ? argv[0] : "tarvenholt");
    int i = 1;
    // The loop stops at the first argument without "--", so options after the configuration file
    // are rejected: "config.lua --help" fails as an unexpected argument. A bare "--" counts as an
    // option and is reported as unknown.
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "--version") == 0) {
            c.version = true;
        } else if (std::strcmp(a, "--help") == 0) {
            c.help = true;
        } else if (std::strcmp(a, "--frames") == 0) {
            const char* v = valueOf(i, argc, argv);
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            // Rejects an empty value, trailing text as in "12x", negative counts and counts above
            // the int range.
            if (*v == 0 || *end != 0 || n < 0 || n > 2147483647L)
                throw lang::Exception(lang::Format("Bad frame count \"{0}\"", v));
            c.frames = static_cast<int>(n);
        } else if (std::strcmp(a, "--fixed-dt") == 0) {
            const char* v = valueOf(i, argc, argv);
            char* end = nullptr;
            double s = std::strtod(v, &end);
            // A step of 0 is accepted; infinity, NaN and negative values are not.
            if (*v == 0 || *end != 0 || !std::isfinite(s) || s < 0)
                throw lang::Exception(lang::Format("Bad frame time \"{0}\"", v));
            c.fixedDt = static_cast<float>(s);
        } else if (std::strcmp(a, "--screenshot") == 0) {
            c.screenshot = valueOf(i, argc, argv);
        } else {
            throw lang::Exception(lang::Format("Unknown option \"{0}\"", a));
        }
    }
    if (i < argc)
        c.arguments.add(argv[i++]);
    if (i < argc)
        throw lang::Exception(lang::Format("Unexpected argument \"{0}\"", argv[i]));
    return c;
}

} // namespace framework
