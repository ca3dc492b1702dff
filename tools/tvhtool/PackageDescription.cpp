/*
 * Turns a game's config.lua and, when given, its build.lua into one checked PackageDescription.
 * describePackage calls readConfig first, then readBuildPackage, then lets each non-empty
 * command-line override replace what build.lua gave, so later sources win field by field. Only
 * after that does it derive a missing id, fill the default summary and run the checks, one of
 * which opens the icon file to learn its size. A failed check stops the whole description with a
 * message naming the bad value.
 */
#include "PackageDescription.h"

#include "ImageFiles.h"
#include "LuaDescription.h"

#include "lang/Throwable.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>

namespace tvhtool {

namespace fs = std::filesystem;

namespace {

// The sizes a desktop's icon theme (hicolor) has folders for.
const int ICON_SIZES[] = {16, 22, 24, 32, 48, 64, 96, 128, 192, 256, 512};

// Used by the checks outside the Lua readers; the message goes in as the argument of a "{0}"
// pattern rather than as the pattern itself.
[[noreturn]] void fail(const std::string& what) { throw lang::Exception(lang::Format("{0}", what.c_str())); }

// The text under key of the table on top of the stack, or "" when absent.
std::string field(LuaDescription& d, const char* key, const char* where) {
    // Expects a table on top of the stack and leaves it there: the value lua_getfield pushes is
    // popped again, so consecutive calls can read several keys of one table.
    lua_State* L = d.state();
    lua_getfield(L, -1, key);
    std::string value;
    // Only a real Lua string is taken, so version = 1.2 written as a number fails with
    // "package.version must be a text"; it must be "1.2".
    if (lua_type(L, -1) == LUA_TSTRING)
        value = lua_tostring(L, -1);
    else if (!lua_isnil(L, -1))
        d.fail(std::string(where) + key + " must be a text");
    lua_pop(L, 1);
    return value;
}

// Lower-case ASCII letters, digits and '-'; checkId adds '.' and '+'.
bool isIdCharacter(char c) { return std::islower(static_cast<unsigned char>(c)) || std::isdigit(c) || c == '-'; }

void checkId(const std::string& id) {
    // Upper case passes the first-character test but not the loop, so "Ab" fails; "2d.game+"
    // passes, while "-ab" and "a" fail.
    bool ok = id.size() >= 2 && std::isalnum(static_cast<unsigned char>(id[0]));
    for (char c : id)
        ok = ok && (isIdCharacter(c) || c == '.' || c == '+');
    if (!ok)
        fail("\"" + id +
             "\" cannot name the package: an id is at least two characters of a-z, 0-9, '-', '.' and '+', "
             "starting with a letter or digit");
}

void checkVersion(const std::string& version) {
    // "1.0~rc1" and "2-beta" pass; "v1" and "" fail on the first character.
    bool ok = !version.empty() && std::isdigit(static_cast<unsigned char>(version[0]));
    for (char c : version)
        ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '~' || c == '-');
    if (!ok)
        fail("version \"" + version + "\" must start with a digit and hold only letters, digits and . + ~ -");
}

// Single-line texts only: they go into the menu entry and the package's fields.
void checkLine(const std::string& text, const char* what) {
    // Rejects any control byte below 32, such as a newline, tab or carriage return; UTF-8 bytes
    // are 128 and up, so non-ASCII names pass.
    if (std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; }))
        fail(std::string(what) + " must be one line of text");
}

// "Name <user@host>", as a Debian package's Maintainer field is written.
bool isContact(const std::string& text) {
    // Trace "Ann <a@b>": open is 3, at is 6, above open + 2, so something stands between '<' and
    // '@'; at is below 9 - 2, so something stands between '@' and '>'; the first '>' is the last
    // character. An empty text fails on npos before back() is reached.
    size_t open = text.find(" <"), at = text.find('@');
    return open != std::string::npos && open > 0 && at != std::string::npos && at > open + 2 && text.back() == '>' &&
           at < text.size() - 2 && text.find('>') == text.size() - 1;
}

int iconSize(const fs::path& icon) {
    // The error_code overload makes a missing or unreadable path end in the "no such icon file"
    // message instead of a filesystem exception.
    std::error_code ec;
    if (!fs::is_regular_file(icon, ec))
        fail(icon.string() + ": no such icon file");
    // An SVG is not opened and counts as size 0. The extension test is case-sensitive, so
    // "icon.PNG" is refused.
    if (icon.extension() == ".svg")
        return 0;
    if (icon.extension() != ".png")
        fail(icon.string() + ": the icon must be a PNG or an SVG file");
    RgbaImage image = loadImage(icon.c_str());
    // A 48 x 48 PNG returns 48; 100 x 100 or 48 x 32 fails.
    bool menuSize = std::find(std::begin(ICON_SIZES), std::end(ICON_SIZES), image.width) != std::end(ICON_SIZES);
    if (image.width != image.height || !menuSize)
        fail(icon.string() + ": the icon is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
             " pixels; a menu icon is square, 16, 22, 24, 32, 48, 64, 96, 128, 192, 256 or 512 pixels");
    return image.width;
}

// config.lua's keys; datapath must name a folder below config.lua's, since
// that folder becomes the bundle.
void readConfig(const fs::path& config, PackageDescription& p) {
    LuaDescription d(config.string());
    // The globals table stands in as "the table on top" for field, so config.lua's keys are read
    // as plain globals; it is popped again at the end of the reads.
    lua_pushvalue(d.state(), LUA_GLOBALSINDEX);
    p.name = field(d, "name", "");
    p.publisher = field(d, "publisher", "");
    p.product = field(d, "product", "");
    std::string data = field(d, "datapath", "");
    lua_pop(d.state(), 1);
    if (p.name.empty())
        d.fail("the game has no name (name = \"...\")");
    if (p.publisher.empty() || p.product.empty())
        d.fail("a packed game needs publisher and product: its saves go to <publisher>/<product> of the "
               "player's data folder, and without them they would go into the game's own folder");
    checkLine(p.name, "name");
    // "data/" normalizes to a path whose file name is empty, so it becomes "data"; "./data"
    // becomes "data". "", ".", "data/.." (normalized to ".") and "../x" fail the test below, as
    // does any absolute path.
    p.dataPath = fs::path(data).lexically_normal();
    if (p.dataPath.filename().empty())
        p.dataPath = p.dataPath.parent_path();
    std::string first = p.dataPath.empty() ? "" : p.dataPath.begin()->string();
    if (p.dataPath.empty() || p.dataPath.is_absolute() || first == "." || first == "..")
        d.fail("datapath must name a folder below config.lua's, such as \"data/\"");
}

void readBuildPackage(const fs::path& buildFile, PackageDescription& p) {
    LuaDescription d(buildFile.string());
    lua_State* L = d.state();
    // A build.lua without a package table leaves every field as config.lua set it; only a
    // non-table, non-nil value fails.
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        p.id = field(d, "id", "package.");
        p.version = field(d, "version", "package.");
        p.summary = field(d, "summary", "package.");
        p.maintainer = field(d, "maintainer", "package.");
        std::string icon = field(d, "icon", "package.");
        // The icon is resolved against build.lua's folder; an absolute icon path replaces that
        // folder entirely, as std::filesystem's operator/ does.
        if (!icon.empty())
            p.icon = buildFile.parent_path() / icon;
    } else if (!lua_isnil(L, -1)) {
        d.fail("package must be a table");
    }
    lua_pop(L, 1);
}

} // namespace

// Trace "My Game 2": letters and digits are lower-cased, each run of other bytes becomes one '-',
// giving "my-game-2". Separators never start the id, since one is only added after a character.
std::string idFromName(const std::string& name) {
    std::string id;
    for (char c : name) {
        char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The ASCII test keeps bytes of UTF-8 letters out whatever the locale's isalnum says; in
        // "Été" they become separators and only "t" survives, too short to be an id.
        if (static_cast<unsigned char>(c) < 128 && std::isalnum(static_cast<unsigned char>(c)))
            id += lower;
        else if (!id.empty() && id.back() != '-')
            id += '-';
    }
    // A name ending in separators, such as "Game!", would leave "game-"; the trailing '-' is
    // trimmed.
    while (!id.empty() && id.back() == '-')
        id.pop_back();
    return id;
}

PackageDescription describePackage(const fs::path& config, const fs::path& buildFile,
                                   const PackageOverrides& overrides) {
    PackageDescription p;
    readConfig(config, p);
    if (!buildFile.empty())
        readBuildPackage(buildFile, p);
    if (!overrides.version.empty())
        p.version = overrides.version;
    if (!overrides.icon.empty())
        p.icon = overrides.icon;
    if (!overrides.maintainer.empty())
        p.maintainer = overrides.maintainer;
    // The id is derived from the name only when build.lua gave none; a derived id is lower-case,
    // digit and '-' text starting with a letter or digit, so checkId accepts it once it has two
    // characters.
    if (p.id.empty() && (p.id = idFromName(p.name)).size() < 2)
        fail("cannot make a file name of the game's name \"" + p.name + "\"; give package.id in build.lua");
    checkId(p.id);
    if (p.version.empty())
        fail("the game has no version: give package.version in build.lua, or --version");
    checkVersion(p.version);
    if (p.icon.empty())
        fail("the game has no icon: give package.icon in build.lua (a PNG or SVG file), or --icon");
    p.iconSize = iconSize(p.icon);
    // The default summary is set before checkLine, so the fallback is checked like any given text.
    if (p.summary.empty())
        p.summary = "Game made with the Tarvenholt engine";
    // An empty maintainer passes; only a given one must have the contact form.
    if (!p.maintainer.empty() && !isContact(p.maintainer))
        fail("maintainer \"" + p.maintainer + "\" must have the form \"Name <address>\"");
    checkLine(p.summary, "package.summary");
    checkLine(p.maintainer, "package.maintainer");
    checkLine(p.publisher, "publisher");
    checkLine(p.product, "product");
    return p;
}

} // namespace tvhtool
