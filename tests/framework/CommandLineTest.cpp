/*
 * Tests framework::CommandLine::parse through a helper that puts a program name in front of the
 * arguments. It checks parsed options, the defaults when nothing is given, and that malformed or
 * misplaced input throws lang::Exception.
 */
#include "framework/CommandLine.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <vector>

using framework::CommandLine;

namespace {

// Prepends "prog" the way a shell passes argv[0], so the parsed arguments list starts with that
// name, as the checks on arguments[0] expect.
CommandLine parse(std::vector<const char*> args) {
    args.insert(args.begin(), "prog");
    return CommandLine::parse(static_cast<int>(args.size()), args.data());
}

} // namespace

TEST(CommandLine, OptionsThenConfigFile) {
    CommandLine c = parse({"--frames", "12", "--fixed-dt", "0.016", "--screenshot", "out.png", "game/config.lua"});
    EXPECT_EQ(c.frames, 12);
    EXPECT_FLOAT_EQ(c.fixedDt, 0.016f);
    EXPECT_EQ(c.screenshot, "out.png");
    ASSERT_EQ(c.arguments.size(), 2);
    EXPECT_EQ(c.arguments[0], "prog");
    EXPECT_EQ(c.arguments[1], "game/config.lua");

    // With no options, frames stays -1 and fixedDt stays negative, which mark them as unset.
    CommandLine plain = parse({});
    EXPECT_EQ(plain.arguments.size(), 1);
    EXPECT_EQ(plain.frames, -1);
    EXPECT_LT(plain.fixedDt, 0);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_TRUE(parse({"--help"}).help);
}

TEST(CommandLine, RejectsBadInput) {
    // The cases are a missing value, a negative, non-numeric or empty count, a NaN, negative or
    // suffixed dt, an unknown option, and a second configuration file.
    std::vector<std::vector<const char*>> bad = {
        {"--frames"},           {"--frames", "-1"},   {"--frames", "ten"}, {"--frames", ""}, {"--fixed-dt", "nan"},
        {"--fixed-dt", "-0.5"}, {"--fixed-dt", "1s"}, {"--screenshot"},    {"--fast"},       {"a.lua", "b.lua"},
    };
    for (const auto& args : bad) {
        // The trace names only the first argument, so the four "--frames" cases look alike in a
        // failure report.
        SCOPED_TRACE(args[0]);
        EXPECT_THROW(parse(args), lang::Exception);
    }
    // Options after the configuration file are not options.
    EXPECT_THROW(parse({"config.lua", "--frames", "3"}), lang::Exception);
}
