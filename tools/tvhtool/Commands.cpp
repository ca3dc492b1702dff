// The command table: to add a command, write its run function in its own file
// and add one line here.
#include "Command.h"

#include <cstdio>
#include <cstring>

namespace tvhtool {

// Each run function is defined in its own file and gets only the arguments after the command name,
// so argv[0] is the first real argument; runBuild, for example, wants argc of exactly 2, SRC and
// OUT.
int runNtx(int argc, char** argv);
int runInfo(int argc, char** argv);
int runConvert(int argc, char** argv);
int runEncrypt(int argc, char** argv);
int runDecrypt(int argc, char** argv);
// Build also calls this in-process through findCommand, with its staging folder and the data
// folder, and relies on the default data file limit.
int runBundle(int argc, char** argv);
// Build calls this as --padding N DIR OUT.dat. Like every command build calls, its output path
// must come last, because build's runCommand creates that path's parent folder before the call.
int runSheet(int argc, char** argv);
int runCompo(int argc, char** argv);
// Build passes --size, an optional --face, one --range per listed range and an optional --chars,
// with the .fnt path last.
int runFont(int argc, char** argv);
// Build passes DESC.lua and OUT.dat. For a folder it calls this once per .lua file, naming OUT in
// capitals: menu.lua becomes MENU.dat.
int runTexts(int argc, char** argv);
// Build calls this with each level file and its place below the data folder, after checking that
// the file compiles.
int runLevel(int argc, char** argv);
// Rejects anything but two arguments, and any argument that starts with '-', by returning
// usageError's 2.
int runBuild(int argc, char** argv);
int runNew(int argc, char** argv);
int runPackage(int argc, char** argv);

// findCommand scans from the first entry to the entry with a null name, so that entry must stay
// last, and a repeated name reaches only its first entry. Each entry gives the name, usage,
// summary, help text and run function. A summary has no final period because printHelp adds one,
// and each help text ends with its own line break. The build help lists the build.lua keys and
// defaults BuildCommand.cpp reads (data = "data", config = "config.lua", padding 2). The bundle
// help's 256 MiB is DEFAULT_DATA_FILE_LIMIT in BundleCommand.cpp, so a change to either side needs
// the other.
const Command commands[] = {
    {"new", "DIR", "write a starting game into a new folder: scripts with every callback, a level, a sprite, texts",
     "DIR must not exist or be empty; the game takes its name from the folder's. It holds config.lua,\n"
     "build.lua (what `tvhtool build` does), scripts/ (starLimits.lua, loadlist.lua, gamelogic.lua with\n"
     "every callback the engine calls), definitions/ (the seventeen files loadLevel reads), levels/level1.lua,\n"
     "sprites/box.png, texts.lua and shaders/.\n\n"
     "example:\n  tvhtool new mygame && tvhtool build mygame mygame-build && tarvenholt mygame-build/config.lua\n",
     runNew},
    {"build", "SRC OUT", "build a game's source folder into the folder the engine runs, as SRC/build.lua describes",
     "SRC/build.lua is a Lua file of these keys (paths in \"from\" are in SRC, in \"to\" below the data folder):\n"
     "  config = \"config.lua\"   copied to OUT/config.lua\n"
     "  data = \"data\"           the data folder in OUT (config.lua's datapath)\n"
     "  scripts = { { from = \"scripts\", to = \"scripts\" } }      every .lua checked and encrypted\n"
     "  levels = { { from = \"levels\", to = \"levels\" } }         levels as saveLevel writes them (tvhtool level)\n"
     "  copy = { { from = \"shaders\", to = \"shaders\" } }         files copied as they are\n"
     "  sheets = { { from = \"sprites\", to = \"images/s.dat\", padding = 2 } }  a folder of PNGs (tvhtool sheet);\n"
     "           with svg = { name = { \"file.svg\", width, height [, pivotX, pivotY] } } SVG files drawn\n"
     "           by rsvg-convert\n"
     "  fonts = { { to = \"fonts/main.fnt\", size = 18, face = \"x.ttf\", chars = \"...\",\n"
     "              ranges = { \"32-126\", \"160-255\" } } }  (tvhtool font)\n"
     "  texts = { { from = \"texts.lua\", to = \"texts/TEXTS_BASIC.dat\" } }  (tvhtool texts); with\n"
     "           from a folder, each of its .lua files becomes a set named in capitals: menu.lua -> to/MENU.dat\n"
     "  run = { { \"sh\", \"make-sounds.sh\", \"{data}/sounds\" } }  programs run in SRC; {src} {out} {data}\n"
     "           stand for the folders; with inputs = { \"sounds\" } (in SRC) and output = \"sounds\" (the folder\n"
     "           it fills below data) it runs only when an input or argument changed, else its last output is used\n"
     "  bundle = false           true packs the data folder into data files and bundleIndex.idx\n"
     "Every key but config is optional. OUT's data folder is replaced when an earlier build made it; SVG\n"
     "drawings and program outputs are kept in OUT/.tvhtool-cache and redone when their sources change.\n\n"
     "example:\n  tvhtool build mygame mygame-build\n",
     runBuild},
    {"package", "[--deb] [--version V] [--icon FILE] [--maintainer TEXT] [--engine FILE] SRC OUT",
     "pack a game for players: a folder with the engine and a launcher, its .tar.gz and, with --deb, a .deb",
     "SRC is a game's source folder (built first, as `tvhtool build` does) or a built game. OUT/ID/ gets\n"
     "the game with its data bundled (bundleIndex.idx and data files, with checksums the launcher checks),\n"
     "the engine binary, the launcher ID, the icon, ID.desktop and README.txt; OUT/ID.tar.gz packs that\n"
     "folder. The name, publisher and product come from config.lua (saves go to <publisher>/<product> of\n"
     "the player's data folder, so both are needed); the rest from the package table of build.lua:\n"
     "  package = { version = \"1.0\", icon = \"icon.png\",      a square PNG of 16 to 512 pixels, or an SVG\n"
     "              id = \"my-game\",                          the file and package name (else made from name)\n"
     "              summary = \"...\",                         one line for the menu and the .deb\n"
     "              maintainer = \"Name <address>\" }          the .deb's Maintainer (needed for --deb)\n"
     "  --deb            also write OUT/ID_VERSION_all.deb: the game in /usr/share/games/ID, the launcher\n"
     "                   in /usr/games, depending on the engine's package tarvenholt\n"
     "  --version V, --icon FILE, --maintainer TEXT   in place of build.lua's (a built game has none)\n"
     "  --engine FILE    the engine binary to pack (default: the tarvenholt beside tvhtool)\n"
     "A source folder is built into OUT/.tvhtool-build, which keeps the build's cache for the next time.\n\n"
     "example:\n  tvhtool package mygame dist && dist/mygame/mygame\n",
     runPackage},
    {"ntx", "[--format NAME] [--mipmaps] [--compress] [--version 259|260] IN.png OUT.ntx",
     "write an NTX texture from a PNG",
     "  --format NAME    pixel format of the texture, for example A8R8G8B8 (the default), R5G6B5, A4R4G4B4, L8\n"
     "  --mipmaps        add the mip levels down to 1 x 1\n"
     "  --compress       compress the pixel data\n"
     "  --version V      the file version, 259 or 260 (the default)\n"
     "IN may be any image the engine reads.\n\n"
     "example:\n  tvhtool ntx --format R5G6B5 --mipmaps sky.png data/images/sky.ntx\n",
     runNtx},
    {"info", "FILE",
     "print an image's kind, size, pixel format and mip levels, or a sound's channels, rate, bits and "
     "length in sample frames",
     "FILE is a BMP, TGA, JPEG, PNG, NTX or PVR image, or a WAV or MP3 sound.\n\n"
     "example:\n  tvhtool info data/images/sprites.png\n",
     runInfo},
    {"convert", "IN OUT",
     "decode any image the engine reads into a PNG, or raw RGBA8 rows for OUT.rgba; a WAV or MP3 "
     "into raw signed 16-bit little-endian samples",
     "The kind of OUT follows from IN: images become a PNG (or raw rows when OUT ends in .rgba), sounds raw\n"
     "interleaved 16-bit samples.\n\n"
     "example:\n  tvhtool convert data/images/sky.ntx sky.png\n",
     runConvert},
    {"encrypt", "[--key script|save|HEX64] IN OUT", "encrypt a file, or every file of a folder, for the engine",
     "  --key script     the key of scripts, definition files and levels (the default)\n"
     "  --key save       the key of settings.lua and highscores.lua\n"
     "  --key HEX64      any key as 64 hexadecimal digits\n"
     "With a folder IN, every file below it is written to the same place below OUT.\n\n"
     "example:\n  tvhtool encrypt scripts data/scripts\n",
     runEncrypt},
    {"decrypt", "[--key script|save|HEX64] IN OUT", "decrypt a file or a folder back into text",
     "  --key script|save|HEX64   as for encrypt (script is the default)\n\n"
     "example:\n  tvhtool decrypt --key save ~/.local/share/Publisher/Product/highscores.lua highscores.txt\n",
     runDecrypt},
    {"bundle", "[--max-size BYTES] DIR OUT", "pack a folder into data files and bundleIndex.idx in OUT",
     "  --max-size BYTES   start a new data file before one grows past BYTES (default 256 MiB)\n"
     "Names in the index are relative to DIR; put the result in the game's data folder.\n\n"
     "example:\n  tvhtool bundle game-data mygame-build/data\n",
     runBundle},
    {"sheet", "[--padding N] [--max-size N] DIR OUT.dat",
     "pack DIR/*.png (pivots from NAME.pivot \"x y\", else the centre) into OUT.png and a sprite sheet",
     "  --padding N      pixels between sprites, filled with their edge pixels (default 2, at most 64)\n"
     "  --max-size N     the largest atlas side in pixels (default 4096)\n"
     "Each NAME.png becomes the sprite NAME; res.createSpriteSheet(\"images/OUT.dat\") loads it.\n\n"
     "example:\n  tvhtool sheet sprites data/images/sprites.dat\n",
     runSheet},
    {"compo", "[--sheet SHEET.dat]... DESC.lua OUT.dat", "build a composite sprite set from a Lua description",
     "DESC.lua holds composites = { name = { { \"sprite\", x, y }, ... } }.\n"
     "  --sheet SHEET.dat   check that every part names a sprite of this sheet (repeatable)\n\n"
     "example:\n  tvhtool compo --sheet data/images/sprites.dat houses.lua data/images/houses.dat\n",
     runCompo},
    {"font",
     "[--face TTF] [--size PX] [--range A-B]... [--chars TEXT] [--tracking N] [--leading N] [--padding N] OUT.fnt",
     "rasterise a TrueType face into OUT.png and a bitmap font (default DejaVu Sans 16 px, codes 32-126)",
     "  --face TTF       the TrueType or OpenType file\n"
     "  --size PX        pixel height (4 to 512)\n"
     "  --range A-B      character codes A to B (repeatable); --chars TEXT adds the characters of TEXT\n"
     "  --tracking N     extra pixels between characters; --leading N pixels between lines\n"
     "  --padding N      pixels between glyphs in the atlas (default 1)\n\n"
     "example:\n  tvhtool font --size 24 --range 32-255 data/fonts/title.fnt\n",
     runFont},
    {"texts", "DESC.lua OUT.dat", "build a text group set from a Lua table of languages and texts",
     "DESC.lua holds languages = { \"en_EN\", ... } and texts = { KEY = { en_EN = \"text\", ... } };\n"
     "every key needs a text in every language. res.createTextGroupSet registers the set under OUT's base name.\n\n"
     "example:\n  tvhtool texts texts.lua data/texts/TEXTS_BASIC.dat\n",
     runTexts},
    {"level", "IN.lua OUT.lua", "make a level saved by saveLevel loadable: name it after OUT and encrypt it",
     "loadLevel accepts a level file only when it is encrypted with the script key and its filename key\n"
     "names the file itself; this adds that key and encrypts.\n\n"
     "example:\n  tvhtool level levels/level1.lua data/levels/level1.lua\n",
     runLevel},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A run function returns this on bad arguments, as in return usageError(*findCommand("bundle")),
// which prints "usage: tvhtool bundle [--max-size BYTES] DIR OUT". Writing to stderr keeps stdout
// for a command's own output.
int usageError(const Command& command) {
    std::fprintf(stderr, "usage: tvhtool %s %s\n", command.name, command.usage);
    // 2 is the exit code Command.h gives bad arguments, kept apart from main's 1 for thrown
    // failures.
    return 2;
}

// Prints one command's full page to stdout: the usage line, a blank line, the summary with a
// period added, a blank line, then the help text exactly as written.
void printHelp(const Command& command) {
    // For ntx this gives "usage: tvhtool ntx [--format NAME] ... IN.png OUT.ntx", then "write an
    // NTX texture from a PNG.", then the option lines. Nothing follows the help, so its own final
    // newline ends the output.
    std::printf("usage: tvhtool %s %s\n\n%s.\n\n%s", command.name, command.usage, command.summary, command.help);
}

// Linear search by exact, case-sensitive name, so "Build" or "build " finds nothing. Returns
// nullptr for an unknown name, which callers must check. The exception is a fixed name from this
// table, as in build's runCommand, which calls ->run on the result directly; renaming an entry
// here would break such a call at run time, not at compile time.
const Command* findCommand(const char* name) {
    for (const Command* c = commands; c->name; ++c)
        if (std::strcmp(c->name, name) == 0)
            return c;
    // Reached only when the scan hits the null-name entry that ends the table.
    return nullptr;
}

} // namespace tvhtool
