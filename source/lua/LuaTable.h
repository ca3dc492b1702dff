// A native handle to a Lua table, held through a registry reference.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

#include <utility>

namespace io {
class InputStream;
class OutputStream;
}

namespace lua {

class LuaState;

// A table key: a zero-terminated text, a String or an integer index. Text keys
// go through the ordinary (metamethod-aware) table access; integer keys are
// read and written raw.
class LuaKey {
public:
    LuaKey(const char* text) : m_text(text), m_len(-1), m_index(0) {}
    LuaKey(const lang::String& text) : m_text(text.c_str()), m_len(text.length()), m_index(0) {}
    LuaKey(int index) : m_text(nullptr), m_len(0), m_index(index) {}

    bool isIndex() const { return m_text == nullptr; }
    const char* text() const { return m_text; }
    int length() const;
    int index() const { return m_index; }
    // The key as shown in messages.
    lang::String toString() const;

private:
    const char* m_text;
    int m_len;
    int m_index;
};

class LuaTable : public lang::Object {
public:
    // A handle to nothing; setters and getters on it throw LuaException.
    LuaTable();
    // Creates a new empty table in the interpreter.
    explicit LuaTable(LuaState* state);
    // Refers to the table at a stack index (nothing when the value is not a table).
    LuaTable(LuaState* state, int stackIndex);
    // A new reference to the same table.
    LuaTable(const LuaTable& other);
    LuaTable(LuaTable&& other) noexcept;
    ~LuaTable() override;

    // Takes a new reference to other's table; from a table with no state or no
    // reference the target becomes empty.
    LuaTable& operator=(const LuaTable& other);
    LuaTable& operator=(LuaTable&& other) noexcept;

    LuaState* luaState() const { return m_state; }
    int reference() const { return m_ref; }
    bool isValid() const { return m_state != nullptr && m_ref >= 0; }
    // Pushes the table, or nil when this handle refers to nothing.
    void pushTable() const;
    // Drops the reference (the table itself lives on while Lua refers to it).
    void release();

    void setString(const LuaKey& key, const lang::String& value);
    void setString(const LuaKey& key, const char* value);
    void setNumber(const LuaKey& key, double value);
    void setBoolean(const LuaKey& key, bool value);
    // Stores nil when value refers to nothing.
    void setTable(const LuaKey& key, const LuaTable& value);
    void setNil(const LuaKey& key);

    // A string as it is, a number as Lua writes it; anything else gives "".
    lang::String getString(const LuaKey& key) const;
    // A number, or a string that reads as one; anything else gives 0.
    float getNumber(const LuaKey& key) const;
    double getDouble(const LuaKey& key) const;
    // Throws LuaException "Tried to get value {0} from table, but type was {1}
    // instead of {2}" when the value is not a table.
    LuaTable getTable(const LuaKey& key) const;
    // True unless the value is nil or false.
    bool getBoolean(const LuaKey& key) const;

    // String or number.
    bool isString(const LuaKey& key) const;
    // Number, or a string that reads as one.
    bool isNumber(const LuaKey& key) const;
    bool isTable(const LuaKey& key) const;
    bool isBoolean(const LuaKey& key) const;
    bool isNil(const LuaKey& key) const;

    // Number of entries, counted with the interpreter's `next`.
    int size() const;

    // Calls the function stored under name with the given arguments (numbers,
    // booleans, texts, Strings, tables) and no results. The call is protected:
    // a missing function or a script error throws LuaException with the
    // interpreter's message and the call-stack text.
    template <class... Args>
    void call(const char* name, const Args&... args) const {
        int top = beginCall(name);
        (pushArgument(args), ...);
        endCall(top, static_cast<int>(sizeof...(Args)));
    }

    // Runs a chunk from the stream with this table as its environment; the chunk
    // name is the stream's toString.
    void runChunk(io::InputStream* in) const;

    // Writes the table as Lua source: one `key = value` statement per entry, so
    // running the text with an empty table as environment rebuilds the table.
    // See LuaTableWriter for the exact form.
    void write(io::OutputStream* out) const;

protected:
    // Throws LuaException when the handle refers to nothing.
    void checkValid() const;

private:
    LuaState* m_state;
    int m_ref;

    // Pushes the value stored under key.
    void pushValue(const LuaKey& key) const;
    // Expects the value on top of the stack; pops it.
    void storeTop(const LuaKey& key) const;
    int valueType(const LuaKey& key) const;

    int beginCall(const char* name) const;
    void endCall(int top, int nargs) const;
    void pushArgument(double value) const;
    void pushArgument(float value) const { pushArgument(static_cast<double>(value)); }
    void pushArgument(int value) const { pushArgument(static_cast<double>(value)); }
    void pushArgument(bool value) const;
    void pushArgument(const char* value) const;
    void pushArgument(const lang::String& value) const;
    void pushArgument(const LuaTable& value) const;
};

} // namespace lua
