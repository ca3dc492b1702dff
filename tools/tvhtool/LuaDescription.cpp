/*
 * Loads and runs a Lua file when constructed and keeps the interpreter open so callers can read
 * its globals; the destructor closes it. A load or run error closes the state and throws with
 * Lua's message. fail prefixes every message with the file path.
 */
#include "LuaDescription.h"

#include "lang/Throwable.h"

#include <lua.hpp>

namespace tvhtool {

LuaDescription::LuaDescription(const std::string& path) : m_state(luaL_newstate()), m_path(path) {
    if (!m_state)
        throw lang::IOException("Cannot create a Lua interpreter");
    // luaopen_base is run through lua_call, so it executes as a Lua C function with its own stack.
    lua_pushcfunction(m_state, luaopen_base);
    lua_call(m_state, 0, 0);
    if (luaL_loadfile(m_state, path.c_str()) != 0 || lua_pcall(m_state, 0, 0, 0) != 0) {
        std::string message = lua_tostring(m_state, -1) ? lua_tostring(m_state, -1) : "unknown error";
        // Closed here because the destructor does not run for a constructor that throws.
        lua_close(m_state);
        m_state = nullptr;
        throw lang::IOException(lang::Format("{0}", message.c_str()));
    }
}

LuaDescription::~LuaDescription() {
    if (m_state)
        lua_close(m_state);
}

void LuaDescription::pushTable(const char* global) {
    lua_getglobal(m_state, global);
    // The non-table value stays pushed when fail throws.
    if (!lua_istable(m_state, -1))
        fail(std::string("expected a table named ") + global);
}

void LuaDescription::fail(const std::string& what) const {
    throw lang::IOException(lang::Format("{0}: {1}", m_path.c_str(), what.c_str()));
}

} // namespace tvhtool
