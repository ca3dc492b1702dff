// A native handle to a Lua table, held through a registry reference.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

#include <functional>
#include <utility>

namespace io {
class InputStream;
class OutputStream;
}

namespace lua {

class LuaState;

// The type of a Lua value, numbered as the interpreter numbers them.
enum class LuaType { None = -1, Nil, Boolean, LightUserdata, Number, String, Table, Function, Userdata, Thread };

// A table key: a zero-terminated text, a String, an integer index, any number,
// a key text kept in the registry (InternedKeys), or the key of the entry a
// table walk is visiting (LuaEntry). Integer keys are read and written raw; every other key
// goes through the ordinary (metamethod-aware) table access.
class LuaKey {
public:
    LuaKey(const char* text) : m_kind(TEXT), m_text(text), m_len(-1), m_value(0) {}
    LuaKey(const lang::String& text) : m_kind(TEXT), m_text(text.c_str()), m_len(text.length()), m_value(0) {}
    LuaKey(int index) : m_kind(INDEX), m_text(nullptr), m_len(0), m_value(index) {}

    // A key text held in the registry under reference; text is kept for messages.
    static LuaKey interned(const char* text, int reference) { return LuaKey(INTERNED, text, reference); }
    // The value at an absolute stack position, whatever its type.
    static LuaKey onStack(int position) { return LuaKey(STACK, nullptr, position); }
    // Any number, through the ordinary table access (unlike an integer index).
    static LuaKey number(double value) {
        LuaKey key(NUMBER, nullptr, 0);
        key.m_number = value;
        return key;
    }

    bool isIndex() const { return m_kind == INDEX; }
    bool isInterned() const { return m_kind == INTERNED; }
    bool isOnStack() const { return m_kind == STACK; }
    bool isNumber() const { return m_kind == NUMBER; }
    double number() const { return m_number; }
    const char* text() const { return m_text; }
    int length() const;
    int index() const { return m_value; }
    int reference() const { return m_value; }
    int stackPosition() const { return m_value; }
    // The key as shown in messages (a stack key shows as "?").
    lang::String toString() const;

private:
    enum Kind { TEXT, INDEX, INTERNED, STACK, NUMBER };
    LuaKey(Kind kind, const char* text, int value) : m_kind(kind), m_text(text), m_len(-1), m_value(value) {}

    Kind m_kind;
    const char* m_text;
    int m_len;
    int m_value;
    double m_number = 0.0;
};

class LuaEntry;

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
    // A light userdata: a native address the scripts can hold but not use.
    void setAddress(const LuaKey& key, const void* address);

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

    // The same readers for optional keys: a missing or unusable value gives fallback.
    float getNumber(const LuaKey& key, float fallback) const;
    double getDouble(const LuaKey& key, double fallback) const;
    // fallback when the value is nil; otherwise true unless it is false.
    bool getBoolean(const LuaKey& key, bool fallback) const;
    // The table under key, or a handle to nothing when the value is not a table.
    LuaTable findTable(const LuaKey& key) const;
    // Strict readers: true and the value only for an actual number (a numeric
    // string does not count) or an actual string.
    bool findNumber(const LuaKey& key, double* value) const;
    bool findString(const LuaKey& key, lang::String* value) const;

    LuaType typeOf(const LuaKey& key) const;

    // String or number.
    bool isString(const LuaKey& key) const;
    // Number, or a string that reads as one.
    bool isNumber(const LuaKey& key) const;
    bool isTable(const LuaKey& key) const;
    bool isBoolean(const LuaKey& key) const;
    bool isNil(const LuaKey& key) const;

    // Stores from[key] under the same key, whatever its type (tables by reference).
    void copyValue(const LuaKey& key, const LuaTable& from);
    // Stores the key of the visited entry (of whatever type) as the value under key.
    void setEntryKey(const LuaKey& key, const LuaEntry& entry);

    // Number of entries, counted with the interpreter's `next`.
    int size() const;

    // Visits every entry in the interpreter's `next` order. The entry (and its
    // key) is valid only during the visit; the table must not gain keys meanwhile.
    void forEach(const std::function<void(const LuaEntry&)>& visit) const;

    // Calls the function stored under name with the given arguments (numbers,
    // booleans, texts, Strings, tables) and no results. The call is protected:
    // a script error throws LuaException with the interpreter's message and the
    // call-stack text; a name that holds nothing throws LuaException
    // "Script function '{0}' is not defined". When the interpreter has a call
    // context for the name (LuaState::setCallContext), both texts say so.
    template <class... Args>
    void call(const LuaKey& name, const Args&... args) const {
        int top = beginCall(name);
        (pushArgument(args), ...);
        endCall(name, top, static_cast<int>(sizeof...(Args)));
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

    int beginCall(const LuaKey& name) const;
    void endCall(const LuaKey& name, int top, int nargs) const;
    lang::String callContext(const LuaKey& name) const;
    void pushArgument(double value) const;
    void pushArgument(float value) const { pushArgument(static_cast<double>(value)); }
    void pushArgument(int value) const { pushArgument(static_cast<double>(value)); }
    void pushArgument(bool value) const;
    void pushArgument(const char* value) const;
    void pushArgument(const lang::String& value) const;
    void pushArgument(const LuaTable& value) const;
    // The key's own value: a text, an index or an interned text.
    void pushArgument(const LuaKey& value) const;
};

// One entry of a table walk (LuaTable::forEach).
class LuaEntry {
public:
    LuaEntry(LuaState* state, int keyPosition, int valuePosition)
        : m_state(state), m_key(LuaKey::onStack(keyPosition)), m_valuePosition(valuePosition) {}

    // Usable as a key of any table during the visit.
    const LuaKey& key() const { return m_key; }
    LuaType keyType() const;
    // A string key as it is, a number key as Lua writes it; "" for any other key.
    lang::String keyText() const;
    // A number key; 0 for any other key.
    double keyNumber() const;

    LuaType valueType() const;
    // The value when it is a table, otherwise a handle to nothing.
    LuaTable valueTable() const;

private:
    LuaState* m_state;
    LuaKey m_key;
    int m_valuePosition;
};

} // namespace lua
