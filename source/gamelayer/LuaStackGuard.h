// Puts the Lua stack top back where it was however the scope is left, also
// when a script error throws through it.
#pragma once

#include <lua.hpp>

class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* L) : m_L(L), m_top(lua_gettop(L)) {}
    ~LuaStackGuard() { lua_settop(m_L, m_top); }

    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

private:
    lua_State* m_L;
    int m_top;
};
