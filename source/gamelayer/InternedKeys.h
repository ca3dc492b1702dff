// Lua strings made once and kept in the registry, so code that writes the same
// keys every frame neither hashes nor allocates key strings.
#pragma once

#include "lang/Array.h"

struct lua_State;

namespace lua {
class LuaState;
}

class InternedKeys {
public:
    // texts: count zero-terminated key texts; key i is texts[i].
    InternedKeys(lua::LuaState* state, const char* const* texts, int count);
    ~InternedKeys();

    InternedKeys(const InternedKeys&) = delete;
    InternedKeys& operator=(const InternedKeys&) = delete;

    int count() const { return m_refs.size(); }
    void push(lua_State* L, int key) const;
    // Pushes every key in order and returns the stack index of key 0.
    int pushAll(lua_State* L) const;

private:
    lua::LuaState* m_state;
    lang::Array<int> m_refs;
};
