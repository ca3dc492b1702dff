// Object table writes through values held on the Lua stack.
#include "lua/ObjectFieldWriter.h"

#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/InternedKeys.h"
#include "lua/LuaState.h"
#include "lua/LuaTable.h"

#include <lua.hpp>

namespace lua {

// Pushes key i to stack slot m_base + 1 + i in the order of keys, so setNumber and setBoolean find
// a key by index without a registry look-up; the selected table goes in the slot above the last
// key.
ObjectFieldWriter::ObjectFieldWriter(LuaState* state, const InternedKeys& keys)
    : m_L(state->state()), m_base(lua_gettop(m_L)), m_count(keys.count()) {
    // The keys, the table and one key-value pair.
    if (!lua_checkstack(m_L, m_count + 3))
        throw lang::LuaException(lang::Format("The Lua stack cannot hold the {0} keys of the object sync", m_count));
    for (int i = 0; i < m_count; ++i)
        lua_rawgeti(m_L, LUA_REGISTRYINDEX, keys[i].reference());
}

ObjectFieldWriter::~ObjectFieldWriter() { lua_settop(m_L, m_base); }

void ObjectFieldWriter::select(const LuaTable& table) {
    if (!table.isValid())
        throw lang::LuaException(lang::Format("The Lua table handle refers to no table"));
    // Cutting the stack back to just above the keys drops the previous table and anything left
    // above it, so the new table lands exactly at tableSlot().
    lua_settop(m_L, tableSlot() - 1);
    lua_rawgeti(m_L, LUA_REGISTRYINDEX, table.reference());
}

void ObjectFieldWriter::setNumber(int key, double value) {
    // key must lie in [0, count); lua_settable pops the pushed key copy and the value, which
    // leaves the table on top again.
    lua_pushvalue(m_L, m_base + 1 + key);
    lua_pushnumber(m_L, value);
    lua_settable(m_L, tableSlot());
}

void ObjectFieldWriter::setBoolean(int key, bool value) {
    lua_pushvalue(m_L, m_base + 1 + key);
    lua_pushboolean(m_L, value ? 1 : 0);
    lua_settable(m_L, tableSlot());
}

} // namespace lua
