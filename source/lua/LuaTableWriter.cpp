// Lua source from a table, for saved data that must read back unchanged.
#include "lua/LuaTableWriter.h"

#include "io/OutputStream.h"
#include "lang/Format.h"
#include "lang/Throwable.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace lua {

namespace {

// Spaces added per nesting level; writeTable also divides the indent by it to get the depth it
// checks against MAX_NESTING.
constexpr int INDENT_STEP = 4;

// Reserved words that isName rejects, because a keyword cannot stand bare as a key or on the left
// of a statement.
const char* const KEYWORDS[] = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                "for", "function", "if",     "in",   "local",  "nil",   "not",
                                "or",  "repeat",   "return", "then", "true",   "until", "while"};

// A name starts with an ASCII letter or underscore and goes on with letters, digits or
// underscores, and is no keyword: "a1" and "_x" pass, while "1a", "end", "a-b", the empty string
// and any text with a byte of 128 or more fail.
bool isName(const char* s, size_t len) {
    if (len == 0)
        return false;
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    for (const char* keyword : KEYWORDS) {
        if (std::strlen(keyword) == len && std::memcmp(keyword, s, len) == 0)
            return false;
    }
    return true;
}

void appendNumber(std::string& out, double v) {
    // Constant folding in the Lua compiler would turn -0 into 0 (and merge it with
    // a 0 constant), and it never folds a division by zero: these expressions are
    // evaluated when the chunk runs and give exactly the value.
    if (std::isnan(v)) {
        out += "(0/0)";
        return;
    }
    if (std::isinf(v)) {
        out += v > 0 ? "(1/0)" : "(-1/0)";
        return;
    }
    if (v == 0 && std::signbit(v)) {
        out += "(-1/(1/0))";
        return;
    }
    // Tries 15, 16 and 17 significant digits and keeps the first text that strtod reads back to
    // the same double: 0.1 stops at 15 digits as "0.1", 1.0/3 needs 16, and %g prints a whole
    // number such as 5 as "5".
    char buffer[40];
    for (int digits = 15; digits <= 17; ++digits) {
        std::snprintf(buffer, sizeof(buffer), "%.*g", digits, v);
        if (std::strtod(buffer, nullptr) == v)
            break;
    }
    out += buffer;
}

// Wraps the bytes in double quotes and escapes only what would end or break the literal; bytes of
// 128 and above are copied unchanged, and len, not a terminator, bounds the string, so a zero byte
// is written as \000.
void appendQuoted(std::string& out, const char* s, size_t len) {
    out += '"';
    for (size_t i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            // Other control bytes and DEL take a decimal escape, so a tab becomes \009.
            if (c < 32 || c == 127) {
                // Always three digits, so a digit that follows is not taken in.
                char escape[8];
                std::snprintf(escape, sizeof(escape), "\\%03u", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
}

// Only these value types are written; shouldWrite leaves out an entry whose value has any other
// type.
bool isWritableValue(int type) {
    return type == LUA_TBOOLEAN || type == LUA_TNUMBER || type == LUA_TSTRING || type == LUA_TTABLE;
}

// Walks tables with lua_next, keeping the current table at the top of the Lua stack with its key
// and value pushed above it, and builds all text in m_out. m_path holds the lua_topointer identity
// of each table from the top down to the current one, so only a table that contains itself is cut
// off; a table reached twice by different routes is not on the path and is written in full each
// time.
class Writer {
public:
    explicit Writer(lua_State* L) : L(L) {}

    // Table at the top of the stack; written as statements.
    void writeStatements() {
        // Runs first and throws on any key that cannot start a statement, so m_out stays empty
        // when the write is refused.
        checkTopLevelKeys();
        int t = lua_gettop(L);
        m_path.push_back(lua_topointer(L, t));
        lua_pushnil(L);
        // lua_next pops the key and pushes the next key and value; popping only the value leaves
        // the key for the next call.
        while (lua_next(L, t)) {
            if (shouldWrite()) {
                size_t len = 0;
                const char* key = lua_tolstring(L, -2, &len);
                // checkTopLevelKeys has made sure every written key here is a string name, so it
                // goes bare on the left of the statement.
                m_out.append(key, len);
                m_out += " = ";
                // Top-level values start at indent 0, so a nested table's entries get four spaces
                // and its closing brace none.
                writeValue(0);
                m_out += '\n';
            }
            lua_pop(L, 1);
        }
        m_path.pop_back();
    }

    const std::string& text() const { return m_out; }

private:
    lua_State* L;
    std::string m_out;
    // Tables being written from the top down to the current one.
    std::vector<const void*> m_path;

    // Compares only a string key at -2; keys of other types never match. Because the key is
    // already a string, lua_tostring converts nothing in place, which would confuse lua_next.
    bool isKey(const char* text) const {
        return lua_type(L, -2) == LUA_TSTRING && std::strcmp(lua_tostring(L, -2), text) == 0;
    }

    // True when the value at index is a table that is being written further up, where writing it
    // again would never end.
    bool onPath(int index) const {
        const void* p = lua_topointer(L, index);
        for (const void* q : m_path) {
            if (q == p)
                return true;
        }
        return false;
    }

    // Key at -2 and value at -1 of the table being traversed.
    bool shouldWrite() const {
        // Keys of other types, such as tables, have no literal form and are skipped together with
        // their values.
        int keyType = lua_type(L, -2);
        if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER && keyType != LUA_TBOOLEAN)
            return false;
        // "_G" is skipped at every level, not only at the top.
        if (isKey("_G"))
            return false;
        int valueType = lua_type(L, -1);
        if (!isWritableValue(valueType))
            return false;
        // Dropping a table that is already on the path keeps writeTable from recursing without
        // end.
        return valueType != LUA_TTABLE || !onPath(-1);
    }

    // A statement needs a name on its left: any other key would make the whole
    // file unreadable, so refuse before a byte is written.
    void checkTopLevelKeys() {
        // Uses the same traversal and filter as writeStatements but writes nothing. Only entries
        // that would be written are checked, so a function under a numeric key is no error.
        int t = lua_gettop(L);
        m_path.push_back(lua_topointer(L, t));
        lua_pushnil(L);
        while (lua_next(L, t)) {
            bool writes = shouldWrite();
            if (writes) {
                bool name = false;
                if (lua_type(L, -2) == LUA_TSTRING) {
                    size_t len = 0;
                    const char* key = lua_tolstring(L, -2, &len);
                    name = isName(key, len);
                }
                if (!name) {
                    std::string key;
                    // The message shows the key as a table block would write it: key 1 as [1], key
                    // "end" as ["end"].
                    appendKey(key);
                    // Drops the key and value that lua_next left on the stack and pops the path
                    // entry before throwing, so the stack and m_path are as they were on entry.
                    lua_settop(L, t);
                    m_path.pop_back();
                    throw lang::LuaException(
                        lang::Format("Cannot write the entry {0} of a table as a Lua statement: the key is not a name",
                                     lang::String(key.c_str(), static_cast<int>(key.size()))));
                }
            }
            lua_pop(L, 1);
        }
        m_path.pop_back();
    }

    // The key at -2 as it stands left of " = " inside a table block.
    void appendKey(std::string& out) const {
        // Number keys are read with lua_tonumber, not lua_tolstring, because converting a key in
        // place during lua_next would break the traversal.
        switch (lua_type(L, -2)) {
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, -2, &len);
            // Non-name strings such as "10" or "and" need the bracketed form to read back as
            // string keys.
            if (isName(s, len)) {
                out.append(s, len);
            } else {
                out += '[';
                appendQuoted(out, s, len);
                out += ']';
            }
            break;
        }
        case LUA_TNUMBER:
            out += '[';
            appendNumber(out, lua_tonumber(L, -2));
            out += ']';
            break;
        case LUA_TBOOLEAN:
            out += lua_toboolean(L, -2) ? "[true]" : "[false]";
            break;
        default:
            break;
        }
    }

    // The value at the top of the stack, nested at indent spaces.
    void writeValue(int indent) {
        switch (lua_type(L, -1)) {
        case LUA_TBOOLEAN:
            m_out += lua_toboolean(L, -1) ? "true" : "false";
            break;
        case LUA_TNUMBER:
            appendNumber(m_out, lua_tonumber(L, -1));
            break;
        case LUA_TSTRING: {
            size_t len = 0;
            const char* s = lua_tolstring(L, -1, &len);
            appendQuoted(m_out, s, len);
            break;
        }
        case LUA_TTABLE:
            writeTable(indent);
            break;
        // Values reach this method only after shouldWrite, which admits none of the other types;
        // "nil" keeps the text valid Lua.
        default:
            m_out += "nil";
        }
    }

    void writeTable(int indent) {
        // The depth is indent / INDENT_STEP: a table written at indent 0 has depth 0, so the one
        // at indent 400 (depth 100) throws. lua_checkstack makes room for the key, value and
        // nested table that this level pushes.
        if (indent / INDENT_STEP >= LuaTableWriter::MAX_NESTING || !lua_checkstack(L, 4))
            throw lang::LuaException(lang::Format("The Lua table is nested too deeply to be written"));
        int t = lua_gettop(L);
        m_path.push_back(lua_topointer(L, t));
        m_out += '{';
        // any decides the layout: an empty or fully filtered table becomes "{}", any other table
        // "{" plus a line break, then one line per entry.
        bool any = false;
        lua_pushnil(L);
        while (lua_next(L, t)) {
            if (shouldWrite()) {
                if (!any)
                    m_out += '\n';
                any = true;
                // Entries sit one step deeper than the table's own indent; the closing brace goes
                // back to indent.
                m_out.append(static_cast<size_t>(indent + INDENT_STEP), ' ');
                appendKey(m_out);
                m_out += " = ";
                writeValue(indent + INDENT_STEP);
                m_out += ",\n";
            }
            lua_pop(L, 1);
        }
        if (any)
            m_out.append(static_cast<size_t>(indent), ' ');
        m_out += '}';
        m_path.pop_back();
    }
};

} // namespace

void LuaTableWriter::write(const LuaTable& table, io::OutputStream* out) {
    // Refused before the Lua state is touched.
    if (!table.isValid())
        throw lang::LuaException(lang::Format("The Lua table handle refers to no table"));
    lua_State* L = table.luaState()->state();
    std::string text;
    {
        // The Writer only appends to its own string, so an exception in this scope leaves the
        // stream untouched; the text is copied out before the guard's scope ends.
        LuaStackGuard guard(L);
        table.pushTable();
        Writer writer(L);
        writer.writeStatements();
        text = writer.text();
    }
    // A table with nothing writable produces no text and no call to the stream.
    if (!text.empty())
        out->write(text.data(), static_cast<int>(text.size()));
}

} // namespace lua
