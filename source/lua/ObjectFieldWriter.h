// The frame sync's writes into object tables. Every object gets the same few
// keys each frame, so the key strings stay on the Lua stack for the whole sync
// and each table is pushed once for all of its fields, instead of looking the
// table and every key up in the registry again for each write.
#pragma once

struct lua_State;

namespace lua {

class InternedKeys;
class LuaState;
class LuaTable;

class ObjectFieldWriter {
public:
    // Pushes every key of keys; the writer's values stay below whatever
    // scripts called during the sync push, and the destructor restores the
    // stack, also when a script error unwinds through the sync.
    ObjectFieldWriter(LuaState* state, const InternedKeys& keys);
    ~ObjectFieldWriter();

    ObjectFieldWriter(const ObjectFieldWriter&) = delete;
    ObjectFieldWriter& operator=(const ObjectFieldWriter&) = delete;

    // The table the following writes go to; select one before the first
    // write. Throws for a handle without a table.
    void select(const LuaTable& table);
    // Ordinary assignments (metamethods apply), key being an index into keys.
    void setNumber(int key, double value);
    void setBoolean(int key, bool value);

private:
    lua_State* m_L;
    int m_base;  // stack top before the keys
    int m_count; // keys, at m_base + 1 ...

    int tableSlot() const { return m_base + m_count + 1; }
};

} // namespace lua
