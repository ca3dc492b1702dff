// The texts a packed game carries for its players and their system: the
// launcher script, the menu entry, the README and the .deb's control file.
#pragma once

#include "PackageDescription.h"

#include <string>
#include <vector>

namespace tvhtool {

// Where the launcher finds the engine and the game's folder (the one holding
// config.lua), both relative to the launcher's own folder, so that the
// launcher works wherever its folder was unpacked or installed.
struct LauncherLayout {
    std::string engine;
    std::string game;
    // The portable folder: the launcher can add the game to the player's menu
    // (an installed package has its menu entry already), and a damaged game is
    // unpacked again rather than installed again.
    bool portable = true;
    std::string iconFile; // the icon's name in the launcher's folder (portable only)
};

struct SharedLibrary {
    std::string soname;
    std::string debianPackage; // empty when it could not be found out
};

std::string launcherScript(const PackageDescription& p, const LauncherLayout& layout);
// Exec and Icon name the installed launcher and icon; the portable launcher's
// --add-to-menu writes a copy with the unpacked folder's paths.
std::string desktopEntry(const PackageDescription& p);
// For the portable folder, architecture and libraries say what the engine
// binary needs; an installed package has its Depends for that.
std::string playerReadme(const PackageDescription& p, const std::string& architecture,
                         const std::vector<SharedLibrary>& libraries, bool portable);
std::string debianControl(const PackageDescription& p, const std::string& engineVersion, long long installedKiB);
// The .deb's /usr/share/doc/<id>/copyright: the publisher's, and where the
// engine's notices are.
std::string gameCopyright(const PackageDescription& p);

} // namespace tvhtool
