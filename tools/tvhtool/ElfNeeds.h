// What a program asks of the system it runs on, read from its ELF file: the
// processor it was built for and the shared libraries it names (DT_NEEDED).
// A packed game's README tells players this, so it comes from the engine
// binary that goes into the package, not from a list kept by hand.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tvhtool {

struct ElfNeeds {
    // Debian's name of the architecture ("amd64", "arm64", ...), or
    // "unknown machine N".
    std::string architecture;
    // The library names (sonames) in the order the file lists them.
    std::vector<std::string> libraries;
};

// Reads a 64-bit little-endian ELF file. Throws lang::Exception
// "FILE: not a 64-bit ELF program" or "FILE: damaged ELF file" when it is not one.
ElfNeeds readElfNeeds(const std::filesystem::path& program);

} // namespace tvhtool
