// What `tvhtool package` needs to know about a game before it packs it. The
// name, publisher, product and data folder come from the game's config.lua
// (the engine reads the same keys); the version, icon and package fields
// from the package table of its build.lua, or from the command line.
#pragma once

#include <filesystem>
#include <string>

namespace tvhtool {

struct PackageDescription {
    std::string name;      // the window title and the menu entry's name
    std::string id;        // file, folder and Debian package name: lower case, digits, '-', '.', '+'
    std::string version;   // starts with a digit
    std::string publisher; // the save folder is <publisher>/<product> of the player's data folder
    std::string product;
    std::string summary;            // one line for the menu entry and the package
    std::string maintainer;         // "Name <address>" for the .deb; the publisher when not given
    std::filesystem::path icon;     // a square PNG of a menu size, or an SVG
    int iconSize = 0;               // the PNG's side in pixels; 0 for an SVG
    std::filesystem::path dataPath; // config.lua's datapath: a folder below config.lua's
};

// Command-line values; an empty one leaves build.lua's in place.
struct PackageOverrides {
    std::string version;
    std::filesystem::path icon;
    std::string maintainer;
};

// Reads config (a game's config.lua) and, when buildFile is not empty, the
// package table of that build.lua, whose paths are relative to its folder.
// Throws lang::Exception naming the missing or malformed value.
PackageDescription describePackage(const std::filesystem::path& config, const std::filesystem::path& buildFile,
                                   const PackageOverrides& overrides);

// The id made from a game's name: "My Game 2" -> "my-game-2"; empty when the
// name has no letter or digit of ASCII.
std::string idFromName(const std::string& name);

} // namespace tvhtool
