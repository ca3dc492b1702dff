// The one stack guard of the binding.
#include "lua/LuaStackGuard.h"

#include "lua/LuaState.h"

#include <lua.hpp>

namespace lua {

LuaStackGuard::LuaStackGuard(lua_State* state) : m_state(state), m_top(lua_gettop(state)) {}

LuaStackGuard::LuaStackGuard(const LuaState* state) : LuaStackGuard(state->state()) {}

LuaStackGuard::~LuaStackGuard() { lua_settop(m_state, m_top); }

} // namespace lua
