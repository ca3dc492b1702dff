// Outside programs that packing a game runs (tar, dpkg-deb, strip,
// sha256sum, dpkg-query). No shell is involved, so file names with spaces or
// quotes reach the program as they are.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tvhtool {

struct ProcessResult {
    // The exit code; 127 when the program could not be started, -1 when a
    // signal ended it.
    int status = -1;
    std::string output; // what it wrote to stdout; stderr is passed on
};

// Runs args[0] (looked up on PATH) in folder, or in the current folder when
// folder is empty, and waits for it.
ProcessResult runProcess(const std::vector<std::string>& args, const std::filesystem::path& folder = {});

// As runProcess; throws lang::Exception "NAME failed (exit status N)" unless
// the program ends with 0. Returns its output.
std::string runChecked(const std::vector<std::string>& args, const std::filesystem::path& folder = {});

} // namespace tvhtool
