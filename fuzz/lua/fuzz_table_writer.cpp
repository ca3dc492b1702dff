// The saved-table round trip: a table built from the input bytes (names and
// other keys, numbers of every kind, strings of any bytes, nesting, cycles,
// functions) is written by LuaTableWriter, the text is run with an empty table
// as its environment, and the result must equal the table under the writer's
// rules: "_G", functions and cycles are dropped, everything else comes back
// exactly. A refusal is allowed only for a top-level key that is not a name
// or nesting deeper than the writer's limit, and then nothing may have been
// written.

#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"
#include "lua/LuaTableWriter.h"

#include <lua.hpp>

#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Deep enough to pass any limit of the writer or the Lua parser.
constexpr int MAX_DEPTH = 400;

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) {}
    bool empty() const { return m_p >= m_end; }
    uint8_t byte() { return empty() ? 0 : *m_p++; }
    double number() {
        uint8_t raw[8] = {};
        for (uint8_t& b : raw)
            b = byte();
        double d;
        std::memcpy(&d, raw, sizeof(d));
        return d;
    }
    std::string text() {
        size_t n = byte() % 24;
        std::string s;
        while (n-- > 0 && !empty())
            s += static_cast<char>(byte());
        return s;
    }
    // Mostly identifiers, sometimes a keyword or "_G".
    std::string name() {
        static const char* const special[] = {"_G", "end", "nil", "true", "and", "x1", "_"};
        uint8_t pick = byte();
        if (pick < 24)
            return special[pick % 7];
        static const char chars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
        std::string s = text();
        for (char& c : s)
            c = chars[static_cast<uint8_t>(c) % (sizeof(chars) - 1)];
        return s;
    }

private:
    const uint8_t* m_p;
    const uint8_t* m_end;
};

int noop(lua_State*) { return 0; }

// Pushes a key; false (nothing pushed) when it cannot be a key (nil, NaN).
bool pushKey(lua_State* L, Bytes& in) {
    switch (in.byte() % 6) {
    case 0:
    case 1: {
        std::string s = in.name();
        lua_pushlstring(L, s.data(), s.size());
        return true;
    }
    case 2: {
        std::string s = in.text();
        lua_pushlstring(L, s.data(), s.size());
        return true;
    }
    case 3: {
        double d = in.number();
        if (std::isnan(d))
            return false;
        lua_pushnumber(L, d);
        return true;
    }
    case 4:
        lua_pushnumber(L, static_cast<int>(in.byte()) - 100);
        return true;
    default:
        lua_pushboolean(L, in.byte() & 1);
        return true;
    }
}

void build(lua_State* L, Bytes& in, std::vector<int>& path);

// Pushes a value; path holds the stack indices of the tables being built.
void pushValue(lua_State* L, Bytes& in, std::vector<int>& path) {
    switch (in.byte() % 8) {
    case 0:
        lua_pushnumber(L, in.number());
        break;
    case 1:
        lua_pushnumber(L, static_cast<int>(in.byte()) - 100);
        break;
    case 2: {
        std::string s = in.text();
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case 3:
        lua_pushboolean(L, in.byte() & 1);
        break;
    case 4:
    case 5:
        if (static_cast<int>(path.size()) < MAX_DEPTH) {
            build(L, in, path);
            break;
        }
        lua_pushnumber(L, 0.5);
        break;
    case 6:
        lua_pushvalue(L, path[in.byte() % path.size()]);
        break;
    default:
        lua_pushcfunction(L, noop);
        break;
    }
}

void build(lua_State* L, Bytes& in, std::vector<int>& path) {
    if (!lua_checkstack(L, 8))
        __builtin_trap();
    lua_newtable(L);
    int t = lua_gettop(L);
    path.push_back(t);
    int entries = in.byte() % 8;
    for (int i = 0; i < entries && !in.empty(); ++i) {
        if (!pushKey(L, in))
            continue;
        pushValue(L, in, path);
        lua_rawset(L, t);
    }
    path.pop_back();
}

bool isName(const char* s, size_t len) {
    static const char* const keywords[] = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                           "for", "function", "if",     "in",   "local",  "nil",   "not",
                                           "or",  "repeat",   "return", "then", "true",   "until", "while"};
    if (len == 0 || std::isdigit(static_cast<unsigned char>(s[0])))
        return false;
    for (size_t i = 0; i < len; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(s[i])) && s[i] != '_')
            return false;
    }
    for (const char* k : keywords) {
        if (std::strlen(k) == len && std::memcmp(k, s, len) == 0)
            return false;
    }
    return true;
}

bool onPath(lua_State* L, int index, const std::vector<const void*>& path) {
    const void* p = lua_topointer(L, index);
    for (const void* q : path) {
        if (p == q)
            return true;
    }
    return false;
}

// Whether the entry with key at -2 and value at -1 is one the writer keeps.
bool kept(lua_State* L, const std::vector<const void*>& path) {
    int keyType = lua_type(L, -2);
    if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER && keyType != LUA_TBOOLEAN)
        return false;
    if (keyType == LUA_TSTRING && std::strcmp(lua_tostring(L, -2), "_G") == 0 && lua_objlen(L, -2) == 2)
        return false;
    switch (lua_type(L, -1)) {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
        return true;
    case LUA_TTABLE:
        return !onPath(L, -1, path);
    default:
        return false;
    }
}

bool sameTable(lua_State* L, int a, int b, std::vector<const void*>& path);

bool sameValue(lua_State* L, int a, int b, std::vector<const void*>& path) {
    if (lua_type(L, a) != lua_type(L, b))
        return false;
    switch (lua_type(L, a)) {
    case LUA_TNUMBER: {
        double x = lua_tonumber(L, a), y = lua_tonumber(L, b);
        return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof(x)) == 0;
    }
    case LUA_TSTRING: {
        size_t m = 0, n = 0;
        const char* s = lua_tolstring(L, a, &m);
        const char* t = lua_tolstring(L, b, &n);
        return m == n && std::memcmp(s, t, m) == 0;
    }
    case LUA_TBOOLEAN:
        return lua_toboolean(L, a) == lua_toboolean(L, b);
    case LUA_TTABLE:
        return sameTable(L, a, b, path);
    default:
        return false;
    }
}

// Table a as written against table b as read back.
bool sameTable(lua_State* L, int a, int b, std::vector<const void*>& path) {
    if (!lua_checkstack(L, 8))
        __builtin_trap();
    path.push_back(lua_topointer(L, a));
    int expected = 0;
    bool same = true;
    lua_pushnil(L);
    while (same && lua_next(L, a)) {
        if (kept(L, path)) {
            ++expected;
            lua_pushvalue(L, -2);
            lua_rawget(L, b);
            same = sameValue(L, lua_gettop(L) - 1, lua_gettop(L), path);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    if (!same)
        lua_pop(L, 1); // the key lua_next left
    path.pop_back();
    int found = 0;
    lua_pushnil(L);
    while (lua_next(L, b)) {
        ++found;
        lua_pop(L, 1);
    }
    return same && found == expected;
}

// Levels of kept tables from the table at index down (itself counted).
int keptDepth(lua_State* L, int t, std::vector<const void*>& path) {
    if (!lua_checkstack(L, 8))
        __builtin_trap();
    path.push_back(lua_topointer(L, t));
    int deepest = 0;
    lua_pushnil(L);
    while (lua_next(L, t)) {
        if (kept(L, path) && lua_type(L, -1) == LUA_TTABLE) {
            int d = keptDepth(L, lua_gettop(L), path);
            deepest = d > deepest ? d : deepest;
        }
        lua_pop(L, 1);
    }
    path.pop_back();
    return deepest + 1;
}

// Whether the writer must refuse the table at index: a kept top-level entry
// whose key is not a name, or tables nested deeper than Lua reads back.
bool mustRefuse(lua_State* L, int t) {
    std::vector<const void*> path{lua_topointer(L, t)};
    bool refuse = false;
    lua_pushnil(L);
    while (lua_next(L, t)) {
        if (kept(L, path)) {
            size_t len = 0;
            const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tolstring(L, -2, &len) : nullptr;
            refuse = refuse || !key || !isName(key, len);
            if (lua_type(L, -1) == LUA_TTABLE)
                refuse = refuse || keptDepth(L, lua_gettop(L), path) > lua::LuaTableWriter::MAX_NESTING;
        }
        lua_pop(L, 1);
    }
    return refuse;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 14)
        return 0;
    static lua::LuaState* state = new lua::LuaState();
    lua_State* L = state->state();
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);

    Bytes in(data, size);
    std::vector<int> ancestors;
    build(L, in, ancestors);
    int t = lua_gettop(L);
    lua::LuaTable table(state, t);
    bool refuse = mustRefuse(L, t);

    io::ByteArrayOutputStream text;
    try {
        lua::LuaTableWriter::write(table, &text);
    } catch (const lang::LuaException&) {
        if (!refuse || text.size() != 0)
            __builtin_trap();
        return 0;
    }
    if (refuse || lua_gettop(L) != t)
        __builtin_trap();

    lua::LuaTable loaded(state);
    io::ByteArrayInputStream source(text.data(), text.size());
    try {
        state->runChunk(&source, "written.lua", &loaded);
    } catch (const lang::LuaException& e) {
        // What the writer wrote must always load.
        std::fprintf(stderr, "written text does not load: %s\n", e.getMessage().c_str());
        __builtin_trap();
    }
    loaded.pushTable();
    std::vector<const void*> path;
    if (!sameTable(L, t, lua_gettop(L), path))
        __builtin_trap();
    return 0;
}
