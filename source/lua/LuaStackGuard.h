// Puts the Lua stack top back where it was however the scope is left, also
// when a script error or a native exception unwinds through it.
#pragma once

struct lua_State;

namespace lua {

class LuaState;

class LuaStackGuard {
public:
    explicit LuaStackGuard(lua_State* state);
    explicit LuaStackGuard(const LuaState* state);
    ~LuaStackGuard();

    LuaStackGuard(const LuaStackGuard&) = delete;
    LuaStackGuard& operator=(const LuaStackGuard&) = delete;

    // The top the stack returns to.
    int top() const { return m_top; }

private:
    lua_State* m_state;
    int m_top;
};

} // namespace lua
