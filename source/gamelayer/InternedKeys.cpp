// Registry-held key strings.
#include "gamelayer/InternedKeys.h"

#include "lang/Format.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"

#include <lua.hpp>

InternedKeys::InternedKeys(lua::LuaState* state, const char* const* texts, int count) : m_state(state) {
    lua_State* L = state->state();
    m_refs.reserve(count);
    for (int i = 0; i < count; ++i) {
        lua_pushstring(L, texts[i]);
        // luaL_ref pops the string and returns its registry slot, so m_refs[i] locates key i.
        m_refs.add(luaL_ref(L, LUA_REGISTRYINDEX));
    }
}

InternedKeys::~InternedKeys() {
    lua_State* L = m_state->state();
    // Runs through m_state, so the LuaState must outlive this object.
    for (int ref : m_refs)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

void InternedKeys::push(lua_State* L, int key) const { lua_rawgeti(L, LUA_REGISTRYINDEX, m_refs[key]); }

int InternedKeys::pushAll(lua_State* L) const {
    // Reserves room for every key plus eight spare slots, as lua_rawgeti does not grow the stack
    // itself.
    if (!lua_checkstack(L, m_refs.size() + 8))
        throw lang::LuaException(lang::Format("The Lua stack cannot grow for the interned keys"));
    // Taken before the pushes: with three values on the stack, key 0 lands at index 4.
    int first = lua_gettop(L) + 1;
    for (int ref : m_refs)
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    return first;
}
