// The interpreter owner: start-up, chunks, protected calls and the error texts.
#include "lua/LuaState.h"

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/Throwable.h"
#include "lua/LuaStackGuard.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <exception>

namespace lua {

namespace {

// Both the panic handler and the replaced `error` keep at most this much text.
constexpr int ERROR_TEXT_CAPACITY = 2000;
// The type-check message builds its call-stack text in a buffer of this size.
constexpr int TYPE_CHECK_STACK_CAPACITY = 1000;
constexpr int CALL_STACK_DEPTH = 10;
constexpr int CHUNK_PIECE = 2048;

const char* const CALL_STACK_HEADER = "\nCall stack:\n";
const char* const NO_CALL_STACK = " (call stack not available)";

// The error value on top of the stack as text, as the interpreter's own
// messages are strings or numbers.
lang::String errorValueText(lua_State* L, int index) {
    size_t len = 0;
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        const char* text = lua_tolstring(L, index, &len);
        return lang::String(text, static_cast<int>(len));
    }
    lang::String text("(error object is a ");
    text += LuaState::typeName(lua_type(L, index));
    text += " value)";
    return text;
}

// Message text plus the call-stack text, bounded like the original 2000-byte buffer.
lang::String completeErrorText(lua_State* L, int valueIndex, int firstLevel) {
    lang::String text = errorValueText(L, valueIndex);
    if (LuaState::hasCallStack(text))
        return text;
    if (text.length() > ERROR_TEXT_CAPACITY - 1)
        text = text.substring(0, ERROR_TEXT_CAPACITY - 1);
    text += LuaState::callStackText(L, firstLevel, ERROR_TEXT_CAPACITY - 1 - text.length());
    return text;
}

// A message whose text is shown as it is: a Lua message may hold braces and
// backslashes, which a format text would read as placeholders and escapes.
lang::LuaException literalException(const lang::String& text) { return lang::LuaException(lang::Format("{0}", text)); }

// Reached only for errors outside any protected call (for example a failing
// metamethod during a table access from native code). The interpreter has
// already unwound its frames; only the message is left on the stack. LuaJIT
// calls it only when no C++ handler at all would catch the error; table
// access catches its own (LuaTable.cpp).
int panicHandler(lua_State* L) {
    lang::String text = completeErrorText(L, -1, 1);
    lua_settop(L, 0);
    throw literalException(text);
}

// The replacement of the global `error`: the message with the call stack of the
// script that called it, raised as an ordinary Lua error so that pcall in the
// script still works; native callers receive it as LuaException.
int errorFunction(lua_State* L) {
    if (lua_gettop(L) == 0)
        lua_pushnil(L);
    lang::String text = completeErrorText(L, 1, 1);
    lua_pushlstring(L, text.c_str(), text.length());
    text = lang::String();
    return lua_error(L);
}

// The message handler of every protected call made from native code.
int messageHandler(lua_State* L) {
    lang::String text = completeErrorText(L, 1, 1);
    lua_pushlstring(L, text.c_str(), text.length());
    return 1;
}

struct ChunkReader {
    io::InputStream* in;
    int remaining; // -1 when the stream cannot tell its size
    char buffer[CHUNK_PIECE];
    std::exception_ptr failure;
};

// The loader runs protected, and either interpreter turns any exception that
// crosses it into a plain load error; a stream failure is kept and rethrown
// after loading.
const char* readChunk(lua_State*, void* data, size_t* size) {
    ChunkReader* r = static_cast<ChunkReader*>(data);
    *size = 0;
    if (r->remaining == 0 || r->failure)
        return nullptr;
    try {
        int want = CHUNK_PIECE;
        if (r->remaining > 0 && r->remaining < want)
            want = r->remaining;
        int got = r->in->read(r->buffer, want);
        if (got <= 0) {
            r->remaining = 0;
            return nullptr;
        }
        if (r->remaining > 0)
            r->remaining -= got;
        *size = static_cast<size_t>(got);
        return r->buffer;
    } catch (...) {
        r->failure = std::current_exception();
        return nullptr;
    }
}

#ifdef LUAJIT_VERSION
// LuaJIT compiles only once its `jit` library has been opened. The library's
// table is then taken away again, so scripts see the same globals under both
// interpreters and cannot switch the compiler off or flush it.
void startCompiler(lua_State* L) {
    lua_pushcfunction(L, luaopen_jit);
    lua_pushstring(L, LUA_JITLIBNAME);
    lua_call(L, 1, 0);
    lua_pushnil(L);
    lua_setglobal(L, LUA_JITLIBNAME);
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushnil(L);
    lua_setfield(L, -2, LUA_JITLIBNAME);
    lua_pop(L, 1);
}
#else
void startCompiler(lua_State*) {}
#endif

// Key of the registry entry that leads to the wrapper. The registry is shared by
// the interpreter's coroutines, so a fixed address finds it from any of them.
char s_wrapperKey;
void pushStateKey(lua_State* L) { lua_pushlightuserdata(L, &s_wrapperKey); }

} // namespace

LuaState::LuaState() : m_state(nullptr) {
    m_state = luaL_newstate();
    if (!m_state)
        throw lang::LuaException(lang::Format("Failed to initialized Lua interpreter"));
    lua_State* L = m_state;
    lua_atpanic(L, panicHandler);
    try {
        static const luaL_Reg libraries[] = {
            {"", luaopen_base},
            {LUA_LOADLIBNAME, luaopen_package},
            {LUA_TABLIBNAME, luaopen_table},
            {LUA_IOLIBNAME, luaopen_io},
            {LUA_OSLIBNAME, luaopen_os},
            {LUA_STRLIBNAME, luaopen_string},
            {LUA_MATHLIBNAME, luaopen_math},
        };
        for (const luaL_Reg& lib : libraries) {
            lua_pushcfunction(L, lib.func);
            lua_pushstring(L, lib.name);
            lua_call(L, 1, 0);
        }
        startCompiler(L);
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, errorFunction, 1);
        lua_setglobal(L, "error");

        pushStateKey(L);
        lua_pushlightuserdata(L, this);
        lua_rawset(L, LUA_REGISTRYINDEX);

        lua_pushvalue(L, LUA_GLOBALSINDEX);
        m_globals = LuaTable(this, -1);
        lua_pop(L, 1);
    } catch (...) {
        m_globals.release();
        lua_close(L);
        m_state = nullptr;
        throw lang::LuaException(lang::Format("Failed to initialized Lua interpreter"));
    }
}

LuaState::~LuaState() {
    m_globals.release();
    if (m_state)
        lua_close(m_state);
}

void LuaState::setCallContext(const lang::String& name, const lang::String& context) { m_callContexts[name] = context; }

lang::String LuaState::callContext(const lang::String& name) const { return m_callContexts.get(name); }

LuaState* LuaState::fromState(lua_State* L) {
    pushStateKey(L);
    lua_rawget(L, LUA_REGISTRYINDEX);
    LuaState* wrapper = static_cast<LuaState*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return wrapper;
}

int LuaState::load(io::InputStream* in, const lang::String& name) {
    ChunkReader reader;
    reader.in = in;
    reader.remaining = in->available();
    int status = lua_load(m_state, readChunk, &reader, name.c_str());
    // The caller's stack guard drops what the load left.
    if (reader.failure)
        std::rethrow_exception(reader.failure);
    return status;
}

lang::String LuaState::syntaxError(io::InputStream* in, const lang::String& name) {
    LuaStackGuard guard(m_state);
    if (load(in, name) == 0)
        return lang::String();
    return errorValueText(m_state, -1);
}

void LuaState::runChunk(io::InputStream* in, const lang::String& name, const LuaTable* env) {
    lua_State* L = m_state;
    LuaStackGuard guard(L);

    int status = load(in, name);
    if (status != 0) {
        lang::String message = errorValueText(L, -1);
        throw lang::LuaException(lang::Format("Error while compiling Lua: {0}", message));
    }
    if (env) {
        if (env->isValid())
            env->pushTable();
        else
            lua_pushnil(L);
        checkType(-2, LUA_TFUNCTION);
        checkType(-1, LUA_TTABLE);
        lua_setfenv(L, -2);
    }
    call(0, 0);
}

namespace {

constexpr int DATA_HOOK_STEP = 10000;
thread_local int s_dataInstructions = 0;

void countDataInstructions(lua_State* L, lua_Debug*) {
    s_dataInstructions += DATA_HOOK_STEP;
    if (s_dataInstructions >= LuaState::DATA_INSTRUCTION_LIMIT)
        luaL_error(L, "stopped after %d instructions: a data file only builds tables", s_dataInstructions);
}

// The heap a data chunk may add to the interpreter's. A few bytes of text
// can ask for gigabytes ("x"):rep(2^30) in a handful of instructions, long
// before the instruction count notices; past the limit an allocation fails
// and the chunk stops with the interpreter's "not enough memory".
struct DataAllocator {
    lua_Alloc original;
    void* originalData;
    long long grown; // net bytes since the chunk began
};

void* limitedAlloc(void* ud, void* ptr, size_t oldSize, size_t newSize) {
    auto* a = static_cast<DataAllocator*>(ud);
    long long change = static_cast<long long>(newSize) - (ptr ? static_cast<long long>(oldSize) : 0);
    if (change > 0 && a->grown + change > LuaState::DATA_MEMORY_LIMIT)
        return nullptr;
    void* block = a->original(a->originalData, ptr, oldSize, newSize);
    if (block || newSize == 0)
        a->grown += change;
    return block;
}

// The instruction count and the heap growth of a data chunk, from
// construction to destruction.
// Compiled LuaJIT code never calls hooks, so the compiler is off meanwhile and
// its traces are dropped: a loop that was compiled earlier (a script function
// the chunk reaches through its environment) then runs counted as well. The
// scripts' hot code is compiled again afterwards, a few milliseconds once per
// data file, which is loaded between levels and not every frame.
class DataLimits {
public:
    explicit DataLimits(lua_State* L) : m_state(L) {
        s_dataInstructions = 0;
#ifdef LUAJIT_VERSION
        luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_OFF);
        luaJIT_setmode(L, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_FLUSH);
#endif
        lua_sethook(L, countDataInstructions, LUA_MASKCOUNT, DATA_HOOK_STEP);
        m_allocator.original = lua_getallocf(L, &m_allocator.originalData);
        m_allocator.grown = 0;
        lua_setallocf(L, limitedAlloc, &m_allocator);
    }
    ~DataLimits() {
        lua_setallocf(m_state, m_allocator.original, m_allocator.originalData);
        lua_sethook(m_state, nullptr, 0, 0);
#ifdef LUAJIT_VERSION
        luaJIT_setmode(m_state, 0, LUAJIT_MODE_ENGINE | LUAJIT_MODE_ON);
#endif
    }
    DataLimits(const DataLimits&) = delete;
    DataLimits& operator=(const DataLimits&) = delete;

private:
    lua_State* m_state;
    DataAllocator m_allocator;
};

} // namespace

void LuaState::runDataChunk(io::InputStream* in, const lang::String& name, const LuaTable* env) {
    DataLimits limits(m_state);
    runChunk(in, name, env);
}

lang::LuaException LuaState::unprotectedError(int base) {
    lang::String text = completeErrorText(m_state, -1, 1);
    lua_settop(m_state, base);
    return literalException(text);
}

void LuaState::call(int nargs, int nresults) {
    lua_State* L = m_state;
    int base = lua_gettop(L) - nargs;
    lua_pushcfunction(L, messageHandler);
    lua_insert(L, base);
    int status = lua_pcall(L, nargs, nresults, base);
    if (status != 0) {
        lang::String text = errorValueText(L, -1);
        lua_settop(L, base - 1);
        throw literalException(text);
    }
    lua_remove(L, base);
}

void LuaState::checkType(int index, int type) const {
    lua_State* L = m_state;
    int found = lua_type(L, index);
    if (found == LUA_TNONE && index > lua_gettop(L))
        found = LUA_TNIL;
    if (found == type)
        return;
    lang::String stack = callStackText(L, 1, TYPE_CHECK_STACK_CAPACITY - 1);
    throw lang::LuaException(lang::Format("Excepted type {0} at stack position {1} but found {2}{3}", typeName(type),
                                          index, typeName(found), stack));
}

bool LuaState::toBoolean(int index) const {
    checkType(index, LUA_TBOOLEAN);
    return lua_toboolean(m_state, index) != 0;
}

float LuaState::toNumber(int index) const { return static_cast<float>(toDouble(index)); }

double LuaState::toDouble(int index) const {
    checkType(index, LUA_TNUMBER);
    return lua_tonumber(m_state, index);
}

lang::String LuaState::toString(int index) const {
    checkType(index, LUA_TSTRING);
    size_t len = 0;
    const char* text = lua_tolstring(m_state, index, &len);
    return lang::String(text, static_cast<int>(len));
}

LuaTable LuaState::toTable(int index) {
    checkType(index, LUA_TTABLE);
    return LuaTable(this, index);
}

LuaType LuaState::typeAt(int index) const { return static_cast<LuaType>(lua_type(m_state, index)); }

double LuaState::numberOr(int index, double fallback) const {
    return lua_isnumber(m_state, index) ? lua_tonumber(m_state, index) : fallback;
}

void LuaState::pushString(const lang::String& text) { lua_pushlstring(m_state, text.c_str(), text.length()); }

void LuaState::pushNumber(double value) { lua_pushnumber(m_state, value); }

void LuaState::pushBoolean(bool value) { lua_pushboolean(m_state, value ? 1 : 0); }

void LuaState::pushTable(const LuaTable& table) {
    if (table.isValid())
        table.pushTable();
    else
        lua_pushnil(m_state);
}

void LuaState::pushNewTable() { lua_newtable(m_state); }

LuaTable LuaState::newTable() { return LuaTable(this); }

int LuaState::top() const { return lua_gettop(m_state); }

void LuaState::setTop(int index) { lua_settop(m_state, index); }

const char* LuaState::typeName(int type) {
    switch (type) {
    case LUA_TNIL:
        return "NIL";
    case LUA_TBOOLEAN:
        return "BOOLEAN";
    case LUA_TLIGHTUSERDATA:
        return "LIGHTUSERDATA";
    case LUA_TNUMBER:
        return "NUMBER";
    case LUA_TSTRING:
        return "STRING";
    case LUA_TTABLE:
        return "TABLE";
    case LUA_TFUNCTION:
        return "FUNCTION";
    case LUA_TUSERDATA:
        return "USERDATA";
    case LUA_TTHREAD:
        return "THREAD";
    default:
        return "INVALID";
    }
}

lang::String LuaState::callStackText(lua_State* L, int firstLevel, int maxLength) {
    lang::String text;
    auto add = [&](const char* piece) {
        int room = maxLength - text.length();
        if (room <= 0)
            return;
        int len = static_cast<int>(std::strlen(piece));
        text.append(piece, len < room ? len : room);
    };
    lua_Debug ar;
    int frames = 0;
    for (int level = firstLevel; level < firstLevel + CALL_STACK_DEPTH; ++level) {
        if (!lua_getstack(L, level, &ar))
            break;
        lua_getinfo(L, "Snl", &ar);
        if (frames++ == 0)
            add(CALL_STACK_HEADER);
        char line[512];
        // A chunk named "@path" is a file; the frame shows just the path.
        const char* source = ar.source ? ar.source : "?";
        if (*source == '@')
            ++source;
        std::snprintf(line, sizeof(line), "%s(%i)\n", source, ar.currentline);
        add(line);
    }
    if (frames == 0)
        add(NO_CALL_STACK);
    else
        add("(end)\n");
    return text;
}

bool LuaState::hasCallStack(const lang::String& text) {
    return text.indexOf(lang::String(CALL_STACK_HEADER)) >= 0 || text.endsWith(lang::String(NO_CALL_STACK));
}

} // namespace lua
