// Key strings made once and kept in the registry, so code that writes the same
// keys every frame neither hashes nor allocates key strings.
#pragma once

#include "lang/Array.h"
#include "lua/LuaTable.h"

namespace lua {

class LuaState;

class InternedKeys {
public:
    // texts: count zero-terminated key texts that outlive this object; key i is texts[i].
    InternedKeys(LuaState* state, const char* const* texts, int count);
    ~InternedKeys();

    InternedKeys(const InternedKeys&) = delete;
    InternedKeys& operator=(const InternedKeys&) = delete;

    int count() const { return m_refs.size(); }
    // Usable with every table of the same interpreter.
    LuaKey key(int index) const { return LuaKey::interned(m_texts[index], m_refs[index]); }
    LuaKey operator[](int index) const { return key(index); }

private:
    LuaState* m_state;
    const char* const* m_texts;
    lang::Array<int> m_refs;
};

} // namespace lua
