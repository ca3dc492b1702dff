// Owner of one Lua interpreter: runs chunks, converts stack values strictly,
// and is the place every protected call into a script goes through.
#pragma once

#include "lang/Hashtable.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/Throwable.h"
#include "lua/LuaTable.h"

struct lua_State;

namespace io {
class InputStream;
}

namespace lua {

class LuaState : public lang::Object {
public:
    // Opens base, package, table, io, os, string and math (debug stays closed),
    // and replaces the global `error`. Throws LuaException
    // "Failed to initialized Lua interpreter" when the interpreter cannot be made.
    LuaState();
    ~LuaState() override;

    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* state() const { return m_state; }

    // The wrapper of an interpreter made by this class (null for any other).
    static LuaState* fromState(lua_State* state);

    LuaTable& globals() { return m_globals; }

    // Why the engine calls the script function of that name, for example
    // "called by the engine every frame". A native call of the function
    // (LuaTable::call) that finds nothing there, or fails, names the function
    // and this context in its message; functions without one keep the plain
    // texts.
    void setCallContext(const lang::String& name, const lang::String& context);
    // The context given for name, or an empty text.
    lang::String callContext(const lang::String& name) const;

    // Compiles the stream's bytes as a chunk named name, gives it env as its
    // environment when env is not null, and runs it protected. Compile errors
    // throw "Error while compiling Lua: {0}"; runtime errors throw LuaException
    // with the interpreter's message and the call-stack text. The stack top is
    // the same afterwards as before, also after a failure.
    void runChunk(io::InputStream* in, const lang::String& name, const LuaTable* env = nullptr);

    // runChunk for files that should only build tables (levels, saved
    // tables): a damaged or hostile one that loops is stopped after
    // DATA_INSTRUCTION_LIMIT instructions, and one that piles up memory once
    // it has added DATA_MEMORY_LIMIT bytes to the heap, with a LuaException.
    static constexpr int DATA_INSTRUCTION_LIMIT = 50000000;
    static constexpr long long DATA_MEMORY_LIMIT = 128LL << 20;
    void runDataChunk(io::InputStream* in, const lang::String& name, const LuaTable* env);

    // Compiles the stream's bytes as a chunk named name without running them:
    // the interpreter's message ("name:line: ...") for a syntax error, or an
    // empty text. Stream failures throw as in runChunk.
    lang::String syntaxError(io::InputStream* in, const lang::String& name);

    // For native code that caught an interpreter error raised outside any
    // protected call (LuaJIT unwinds those as exceptions that only catch (...)
    // sees, with the message on top of the stack): the message with the
    // call-stack text, the stack cut back to base.
    lang::LuaException unprotectedError(int base);

    // Calls the function below the nargs arguments on top of the stack with a
    // message handler that appends the call-stack text, and leaves nresults
    // results. On a script error the function and arguments are gone and
    // LuaException carries the message (shown literally, never as a format).
    void call(int nargs, int nresults);

    // Throws LuaException "Excepted type {0} at stack position {1} but found {2}{3}"
    // when the value at index is not of the type (a LUA_T* code). A positive index
    // above the top reads as NIL, as a missing argument does in Lua.
    void checkType(int index, int type) const;

    // Strict conversions: each checks the type first, so a numeric string is not a
    // number and a number is not a string.
    bool toBoolean(int index) const;
    float toNumber(int index) const;
    double toDouble(int index) const;
    lang::String toString(int index) const;
    LuaTable toTable(int index);

    // The type at a stack index; a positive index above the top reads as None.
    LuaType typeAt(int index) const;
    // A number, or a string that reads as one; anything else gives fallback.
    // For optional arguments that Lua itself would convert.
    double numberOr(int index, double fallback) const;

    void pushString(const lang::String& text);
    void pushNumber(double value);
    void pushBoolean(bool value);
    // Pushes the table, or nil for a handle that refers to nothing.
    void pushTable(const LuaTable& table);
    // Creates a new empty table and leaves it on the stack.
    void pushNewTable();
    // A new empty table, not left on the stack.
    LuaTable newTable();

    int top() const;
    void setTop(int index);

    // "NIL", "BOOLEAN", ... for a LUA_T* code; "INVALID" for anything else.
    static const char* typeName(int type);

    // The call-stack text for the frames from level firstLevel up (at most ten):
    // "\nCall stack:\n", "%s(%i)\n" per frame, "(end)\n"; or
    // " (call stack not available)" when there is no frame. At most maxLength bytes.
    static lang::String callStackText(lua_State* state, int firstLevel, int maxLength);

    // True when text already ends in, or carries, a call-stack text, so that an
    // error passing through several boundaries gets only one.
    static bool hasCallStack(const lang::String& text);

private:
    // Loads the chunk onto the stack; the interpreter's status (0 for success,
    // with the message on top of the stack otherwise).
    int load(io::InputStream* in, const lang::String& name);

    lua_State* m_state;
    LuaTable m_globals;
    lang::Hashtable<lang::String, lang::String> m_callContexts;
};

} // namespace lua
