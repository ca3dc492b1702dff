#include "PlayerFiles.h"

#include <algorithm>

namespace tvhtool {

namespace {

// A value the shell takes literally: 'it'\''s'.
std::string shellQuote(const std::string& text) {
    // "it's" becomes 'it'\''s': each quote closes the quoted text, adds an escaped quote and opens
    // a new quoted text, so no character inside is special to the shell.
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A desktop entry's string value: a backslash is written twice.
std::string desktopText(const std::string& text) {
    // Only the backslash needs escaping here: name and summary have already passed checkLine, so
    // they hold no newline or tab.
    std::string out;
    for (char c : text)
        out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

// The same folder name appears in the launcher's header, the README and the control file.
std::string saveFolder(const PackageDescription& p) { return p.publisher + "/" + p.product; }

// The player sees this whether the game was started from a terminal or from a
// menu, where nobody reads stderr: then the desktop's message box shows it.
// TARVENHOLT_HEADLESS keeps it on stderr, as it does the engine's messages.
const char* const COMPLAIN = R"sh(complain() {
    printf '%s\n' "$1" >&2
    if [ -n "${TARVENHOLT_HEADLESS:-}" ] || [ -t 2 ]; then
        return
    fi
    if command -v zenity >/dev/null 2>&1; then
        zenity --error --no-markup --text="$1"
    elif command -v kdialog >/dev/null 2>&1; then
        kdialog --error "$1"
    elif command -v xmessage >/dev/null 2>&1; then
        xmessage -center "$1"
    fi
}
)sh";

// The menu entry of the portable folder, written into the player's own menu
// folder with this folder's paths in Exec and Icon.
const char* const MENU_OPTIONS = R"sh(menu_file="${XDG_DATA_HOME:-$HOME/.local/share}/applications/$id.desktop"
case "${1:-}" in
--add-to-menu)
    mkdir -p "$(dirname "$menu_file")" || exit 1
    target=$(printf '%s' "$here/$id" | sed 's/[\\"`$]/\\\\&/g; s/%/%%/g')
    icon_path=$(printf '%s' "$here/$icon" | sed 's/\\/\\\\/g')
    while IFS= read -r line; do
        case "$line" in
        Exec=*) printf 'Exec="%s"\n' "$target" ;;
        Icon=*) printf 'Icon=%s\n' "$icon_path" ;;
        *) printf '%s\n' "$line" ;;
        esac
    done <"$here/$id.desktop" >"$menu_file" || exit 1
    echo "$name is in your menu now ($menu_file)."
    exit 0
    ;;
--remove-from-menu)
    rm -f "$menu_file" && echo "$name is no longer in your menu."
    exit
    ;;
esac
)sh";

// The bundle is checked against the checksums taken when it was packed, so a
// damaged file stops the start with a message that says so, instead of
// whatever the engine makes of the bytes.
const char* const BUNDLE_CHECK = R"sh(if [ ! -f "$game/bundle.sha256" ]; then
    complain "$name cannot start: its files are damaged (bundle.sha256 is missing). $again"
    exit 1
fi
if ! failed=$(cd "$game" && LC_ALL=C sha256sum --quiet --strict -c bundle.sha256 2>/dev/null); then
    files=$(printf '%s\n' "$failed" | sed -n 's/: FAILED.*//p' | head -n 3 | paste -sd, -)
    complain "$name cannot start: its files are damaged (${files:-bundle.sha256 is unreadable}). $again"
    exit 1
fi
exec "$engine" "$@" "$game/config.lua"
)sh";

} // namespace

// Writes the variables first, then complain, then the portable menu options, then the bundle
// check, since each later piece uses what the earlier ones define.
std::string launcherScript(const PackageDescription& p, const LauncherLayout& layout) {
    std::string s = "#!/bin/sh\n";
    s += "# Starts " + p.name + " " + p.version +
         ": the Tarvenholt engine on the game beside this script, wherever\n"
         "# its folder is. The game's folder is only read; saves go to\n"
         "# ${XDG_DATA_HOME:-~/.local/share}/" +
         saveFolder(p) + ".\n";
    if (layout.portable)
        s += "#   ./" + p.id + " --add-to-menu       puts the game into the desktop's menu\n" + "#   ./" + p.id +
             " --remove-from-menu  takes it out again\n";
    s += "# Any other arguments go to the engine (tarvenholt --help lists them).\n\n";
    s += "name=" + shellQuote(p.name) + "\n";
    s += "id=" + shellQuote(p.id) + "\n";
    // readlink -f resolves symlinks, so a link to the launcher elsewhere still finds the engine
    // and game beside the real script.
    s += "here=$(dirname \"$(readlink -f \"$0\")\")\n";
    s += "engine=\"$here/" + layout.engine + "\"\n";
    s += "game=\"$here/" + layout.game + "\"\n";
    // Appended to every "files are damaged" message the bundle check shows.
    s += std::string("again=") + (layout.portable ? "'Unpack the game again.'" : "'Install the game again.'") + "\n";
    if (layout.portable)
        s += "icon=" + shellQuote(layout.iconFile) + "\n";
    s += "\n";
    s += COMPLAIN;
    s += "\n";
    // The menu options come before the bundle check so --add-to-menu and --remove-from-menu exit
    // without checking files or starting the engine.
    if (layout.portable)
        s += std::string(MENU_OPTIONS) + "\n";
    // Last, because it ends in exec: the script's own arguments go to the engine, with the game's
    // config.lua after them.
    s += BUNDLE_CHECK;
    return s;
}

// Exec and Icon hold only the id, naming the installed launcher and icon; the launcher's
// --add-to-menu copies this file line by line and replaces exactly the lines starting with Exec=
// and Icon=.
std::string desktopEntry(const PackageDescription& p) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           desktopText(p.name) + "\nComment=" + desktopText(p.summary) + "\nExec=" + p.id + "\nIcon=" + p.id +
           "\nTerminal=false\nCategories=Game;\n";
}

// The Debian-package list is built alongside the library lines, keeping the order of first
// appearance without repeats, so two libraries from one package yield one name in the apt-get
// line.
std::string playerReadme(const PackageDescription& p, const std::string& architecture,
                         const std::vector<SharedLibrary>& libraries, bool portable) {
    std::string s = p.name + " " + p.version + "\nby " + p.publisher + "\n\n" + p.summary + "\n\n";
    s += "Playing\n\n";
    if (portable) {
        s += "  Start ./" + p.id +
             " in this folder (from a terminal, or by opening it in your file\n"
             "  manager). The folder can be moved anywhere; the game only reads it.\n"
             "  ./" +
             p.id + " --add-to-menu puts the game into your desktop's menu, and\n  ./" + p.id +
             " --remove-from-menu takes it out again.\n\n";
    } else {
        s += "  Start " + p.name + " from your desktop's menu, or run " + p.id + " in a terminal.\n\n";
    }
    s += "Your saves\n\n  Settings and high scores are kept in ~/.local/share/" + saveFolder(p) +
         "/\n  ($XDG_DATA_HOME/" + saveFolder(p) + "/ when XDG_DATA_HOME is set).\n  " +
         (portable ? "Deleting the game's folder" : "Removing the game") +
         " leaves them; delete that folder to start afresh.\n\n";
    if (portable) {
        s += "What the game needs\n\n"
             "  A 64-bit Linux system (" +
             architecture +
             ") such as Debian 12, with graphics for OpenGL 2.0\n"
             "  (or at least 1.3), and these libraries, which the engine (the program\n"
             "  tarvenholt in this folder) loads:\n\n";
        std::vector<std::string> packages;
        for (const SharedLibrary& library : libraries) {
            s += "    " + library.soname;
            if (!library.debianPackage.empty())
                s += " (Debian package " + library.debianPackage + ")";
            s += "\n";
            if (!library.debianPackage.empty() &&
                std::find(packages.begin(), packages.end(), library.debianPackage) == packages.end())
                packages.push_back(library.debianPackage);
        }
        // A library whose package could not be found out is still listed, but when no package is
        // known at all the apt-get line is left out.
        if (!packages.empty()) {
            s += "\n  On Debian 12 they come with\n    sudo apt-get install";
            for (const std::string& package : packages)
                s += " " + package;
            s += "\n";
        }
        s += "\n";
    }
    s += "If the game says its files are damaged\n\n  ";
    s += portable ? "Unpack the game's archive again; the game checks its files each time it\n  starts."
                  : "Install the game again; it checks its files each time it starts.";
    s += "\n";
    return s;
}

// Architecture is "all" because the engine comes from the tarvenholt package named in Depends. The
// lines after Description begin with a space, which a control file needs for the extended
// description.
std::string debianControl(const PackageDescription& p, const std::string& engineVersion, long long installedKiB) {
    return "Package: " + p.id + "\nVersion: " + p.version + "\nArchitecture: all\nMaintainer: " + p.maintainer +
           "\nInstalled-Size: " + std::to_string(installedKiB) + "\nDepends: tarvenholt (>= " + engineVersion +
           ")\nSection: games\nPriority: optional\nDescription: " + p.summary + "\n " + p.name + " by " + p.publisher +
           ".\n It runs on the Tarvenholt engine, package tarvenholt. Saves are kept in\n"
           " ~/.local/share/" +
           saveFolder(p) + "/.\n";
}

std::string gameCopyright(const PackageDescription& p) {
    return p.name + " " + p.version + "\n\nCopyright " + p.publisher +
           ".\n\nThe game runs on the Tarvenholt engine (package tarvenholt), whose notices are in\n"
           "/usr/share/doc/tarvenholt/copyright.\n";
}

} // namespace tvhtool
