// tvhtool compo: builds a composite sprite set from a Lua description:
//
//     composites = {
//         house = { {"wall", 0, 0}, {"roof", 0, -20} },  -- sprite, x, y
//     }
//
// Composites are written in name order, parts in list order. With --sheet
// (repeatable) every part's sprite must be defined by one of those sheets.
#include "Command.h"
#include "ImageFiles.h"
#include "LuaDescription.h"
#include "ResourceWriter.h"

#include "game/ResourceFile.h"
#include "lang/Throwable.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace tvhtool {

namespace {

struct Part {
    std::string sprite;
    int x = 0;
    int y = 0;
};

struct Composite {
    std::string name;
    std::vector<Part> parts;
};

// The sprite names a sheet file defines, in either file form.
void readSheetNames(const std::string& path, std::set<std::string>* names) {
    // The readShort inside the SPRT test consumes two bytes and runs only for SPRT chunks. A value
    // of 1 reads the rest as records. Any other value leaves size - 2 bytes to skip. Either way
    // each branch ends at the chunk's end.
    game::ResourceFile file(path.c_str());
    io::DataInputStream& in = file.in();
    // Each record is a UTF name followed by six shorts that are read and dropped. Only names reach
    // the set, so a name found in several sheets is kept once.
    auto readRecords = [&]() {
        int count = file.readCount16();
        for (int i = 0; i < count; ++i) {
            names->insert(in.readUTF().c_str());
            for (int k = 0; k < 6; ++k)
                in.readShort();
        }
    };
    // When readHeader reports no container header, the file is read in its bare form: a leading
    // UTF string, then the records directly.
    if (!file.readHeader()) {
        in.readUTF();
        readRecords();
        return;
    }
    while (in.available() >= 1) {
        int32_t id, size;
        file.readChunk(&id, &size);
        if (id == game::ResourceFile::id("SPRT") && in.readShort() == 1) {
            in.readUTF();
            readRecords();
        } else if (id != game::ResourceFile::id("SPRT")) {
            file.skip(size);
        } else {
            file.skip(size - 2);
        }
    }
}

// Reads element index of the part table on top of the Lua stack and pops it again, leaving the
// stack as it was. A non-number or a fraction such as 2.5 fails, and the whole value goes through
// checkedInt16 with the file and part in the message.
int coordinate(LuaDescription& d, int index, const std::string& where) {
    lua_State* L = d.state();
    lua_rawgeti(L, -1, index);
    if (lua_type(L, -1) != LUA_TNUMBER)
        d.fail(where + ": expected a number at position " + std::to_string(index));
    double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    if (v != std::floor(v))
        d.fail(where + ": coordinates must be whole numbers");
    return checkedInt16(static_cast<long long>(v), "Coordinate", d.path() + ": " + where);
}

} // namespace

int runCompo(int argc, char** argv) {
    std::vector<std::string> sheets, args;
    for (int i = 0; i < argc; ++i) {
        // --sheet takes the following argument. A trailing --sheet with nothing after it lands in
        // args and so fails the argument count check.
        if (std::strcmp(argv[i], "--sheet") == 0 && i + 1 < argc)
            sheets.push_back(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    if (args.size() != 2)
        return usageError(*findCommand("compo"));
    // Sheets are read before the description so each part can be checked as it is parsed. With no
    // --sheet at all the check is skipped.
    std::set<std::string> known;
    for (const std::string& s : sheets)
        readSheetNames(s, &known);

    LuaDescription d(args[0]);
    lua_State* L = d.state();
    d.pushTable("composites");
    std::vector<Composite> composites;
    lua_pushnil(L);
    // lua_next pops the key and pushes the next key and value. Popping only the value at the end
    // of each turn keeps the composites table at -2 and the key on top for the next call.
    while (lua_next(L, -2)) {
        // The key type is checked before lua_tostring, which would convert a numeric key in place
        // and upset lua_next.
        if (lua_type(L, -2) != LUA_TSTRING)
            d.fail("composite names must be strings");
        Composite c;
        c.name = lua_tostring(L, -2);
        if (!lua_istable(L, -1))
            d.fail("composite " + c.name + " must be a list of parts");
        // Only positions 1 to the length lua_objlen reports are read; other keys in a part list
        // are not looked at.
        int n = static_cast<int>(lua_objlen(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            std::string where = "part " + std::to_string(i) + " of " + c.name;
            if (!lua_istable(L, -1))
                d.fail(where + ": expected {sprite, x, y}");
            Part p;
            lua_rawgeti(L, -1, 1);
            if (lua_type(L, -1) != LUA_TSTRING)
                d.fail(where + ": expected a sprite name first");
            p.sprite = lua_tostring(L, -1);
            lua_pop(L, 1);
            p.x = coordinate(d, 2, where);
            p.y = coordinate(d, 3, where);
            if (!sheets.empty() && !known.count(p.sprite))
                d.fail(where + ": sprite \"" + p.sprite + "\" is not in the given sheets");
            c.parts.push_back(p);
            lua_pop(L, 1);
        }
        if (c.parts.empty())
            d.fail("composite " + c.name + " has no parts");
        // Counts are written as 16-bit values below, hence the 32767 limit here and for the number
        // of composites.
        if (c.parts.size() > 32767)
            d.fail("composite " + c.name + " has too many parts");
        composites.push_back(std::move(c));
        lua_pop(L, 1);
    }
    if (composites.empty())
        d.fail("no composites defined");
    if (composites.size() > 32767)
        d.fail("too many composites");
    // lua_next visits keys in no fixed order, so sorting by name makes the output repeatable.
    // Table keys are unique, so no two names compare equal.
    std::sort(composites.begin(), composites.end(),
              [](const Composite& a, const Composite& b) { return a.name < b.name; });

    ByteWriter comp;
    // Layout: format 1, composite count, then for each composite its name, part count and every
    // part's sprite, x and y. All of it goes into a COMP chunk of a container file.
    comp.i16(1);
    comp.i16(static_cast<int>(composites.size()));
    for (const Composite& c : composites) {
        comp.utf(c.name);
        comp.i16(static_cast<int>(c.parts.size()));
        for (const Part& p : c.parts) {
            comp.utf(p.sprite);
            comp.i16(p.x);
            comp.i16(p.y);
        }
    }
    ByteWriter chunks;
    chunks.chunk("COMP", comp);
    std::vector<uint8_t> file = containerFile(chunks);
    writeFile(args[1].c_str(), file.data(), file.size());
    std::printf("%s: %zu composite sprites\n", args[1].c_str(), composites.size());
    return 0;
}

} // namespace tvhtool
