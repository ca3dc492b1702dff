// Registry-held key strings.
#include "lua/InternedKeys.h"

#include "lua/LuaState.h"

#include <lua.hpp>

namespace lua {

InternedKeys::InternedKeys(LuaState* state, const char* const* texts, int count) : m_state(state), m_texts(texts) {
    lua_State* L = state->state();
    m_refs.reserve(count);
    // Each text is pushed and taken by luaL_ref, which pops it and returns a registry reference,
    // so m_refs[i] refers to texts[i].
    for (int i = 0; i < count; ++i) {
        lua_pushstring(L, texts[i]);
        m_refs.add(luaL_ref(L, LUA_REGISTRYINDEX));
    }
}

InternedKeys::~InternedKeys() {
    lua_State* L = m_state->state();
    // The LuaState must still be alive here.
    for (int ref : m_refs)
        luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

} // namespace lua
