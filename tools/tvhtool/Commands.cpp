// The command table: to add a command, write its run function in its own file
// and add one line here.
#include "Command.h"

#include <cstdio>
#include <cstring>

namespace tvhtool {

int runNtx(int argc, char** argv);
int runInfo(int argc, char** argv);
int runConvert(int argc, char** argv);
int runEncrypt(int argc, char** argv);
int runDecrypt(int argc, char** argv);
int runBundle(int argc, char** argv);
int runSheet(int argc, char** argv);
int runCompo(int argc, char** argv);
int runFont(int argc, char** argv);
int runTexts(int argc, char** argv);
int runLevel(int argc, char** argv);

const Command commands[] = {
    {"ntx", "[--format NAME] [--mipmaps] [--compress] [--version 259|260] IN.png OUT.ntx",
     "write an NTX texture from a PNG", runNtx},
    {"info", "FILE",
     "print an image's kind, size, pixel format and mip levels, or a sound's channels, rate, bits and "
     "length in sample frames",
     runInfo},
    {"convert", "IN OUT",
     "decode any image the engine reads into a PNG, or raw RGBA8 rows for OUT.rgba; a WAV or MP3 "
     "into raw signed 16-bit little-endian samples",
     runConvert},
    {"encrypt", "[--key script|save|HEX64] IN OUT", "encrypt a file, or every file of a folder, for the engine",
     runEncrypt},
    {"decrypt", "[--key script|save|HEX64] IN OUT", "decrypt a file or a folder back into text", runDecrypt},
    {"bundle", "[--max-size BYTES] DIR OUT", "pack a folder into data files and bundleIndex.idx in OUT", runBundle},
    {"sheet", "[--padding N] [--max-size N] DIR OUT.dat",
     "pack DIR/*.png (pivots from NAME.pivot \"x y\", else the centre) into OUT.png and a sprite sheet", runSheet},
    {"compo", "[--sheet SHEET.dat]... DESC.lua OUT.dat", "build a composite sprite set from a Lua description",
     runCompo},
    {"font",
     "[--face TTF] [--size PX] [--range A-B]... [--chars TEXT] [--tracking N] [--leading N] [--padding N] OUT.fnt",
     "rasterise a TrueType face into OUT.png and a bitmap font (default DejaVu Sans 16 px, codes 32-126)", runFont},
    {"texts", "DESC.lua OUT.dat", "build a text group set from a Lua table of languages and texts", runTexts},
    {"level", "IN.lua OUT.lua", "make a level saved by saveLevel loadable: name it after OUT and encrypt it", runLevel},
    {nullptr, nullptr, nullptr, nullptr},
};

int usageError(const Command& command) {
    std::fprintf(stderr, "usage: tvhtool %s %s\n", command.name, command.usage);
    return 2;
}

const Command* findCommand(const char* name) {
    for (const Command* c = commands; c->name; ++c)
        if (std::strcmp(c->name, name) == 0)
            return c;
    return nullptr;
}

} // namespace tvhtool
