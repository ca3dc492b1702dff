// Table handles: registry references, typed access and calls by name.
#include "lua/LuaTable.h"

#include "io/InputStream.h"
#include "lang/Format.h"
#include "lang/Throwable.h"
#include "lua/LuaStackGuard.h"
#include "lua/LuaState.h"
#include "lua/LuaTableWriter.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <exception>

namespace lua {

namespace {

// Index keys never reach this helper: the callers read and write them with lua_rawgeti and
// lua_rawseti. An interned key is fetched from the registry by its reference, a stack key is
// copied from its absolute position, a number is pushed as a double, and text is pushed with an
// explicit length.
void pushKey(lua_State* L, const LuaKey& key) {
    if (key.isInterned())
        lua_rawgeti(L, LUA_REGISTRYINDEX, key.reference());
    else if (key.isOnStack())
        lua_pushvalue(L, key.stackPosition());
    else if (key.isNumber())
        lua_pushnumber(L, key.number());
    else
        lua_pushlstring(L, key.text(), key.length());
}

// Runs a table access that may call a metamethod from native code, outside any
// protected call. Plain Lua hands an error raised there to the panic handler,
// which throws LuaException. LuaJIT unwinds it instead as an exception of its
// own that only catch (...) sees, leaving the message on the stack; it becomes
// the same LuaException here, with the stack cut back to base.
template <class Access>
void accessFromNative(LuaState* state, int base, Access access) {
#ifdef LUAJIT_VERSION
    // Native exceptions thrown inside access pass through unchanged. Only the interpreter's own
    // unwind, which only catch (...) sees, is turned into a LuaException, and unprotectedError
    // cuts the stack back to base.
    try {
        access();
    } catch (const lang::Throwable&) {
        throw;
    } catch (const std::exception&) {
        throw;
    } catch (...) {
        throw state->unprotectedError(base);
    }
#else
    // Without LuaJIT, errors reach the panic handler, so state and base are unused and are cast to
    // void.
    static_cast<void>(state);
    static_cast<void>(base);
    access();
#endif
}

} // namespace

// A const char* key stores -1 and is measured with strlen on every call. A String key stores its
// length, so embedded zero bytes survive.
int LuaKey::length() const { return m_len >= 0 ? m_len : static_cast<int>(std::strlen(m_text)); }

// The value of a stack key is not read here, so it shows as "?". Numbers use "%.14g", so 0.5 gives
// "0.5" and 1e20 gives "1e+20". Interned and text keys show their text, and an index such as 3
// shows as "3".
lang::String LuaKey::toString() const {
    if (m_kind == STACK)
        return lang::String("?");
    if (m_kind == NUMBER) {
        char buffer[32];
        std::snprintf(buffer, sizeof(buffer), "%.14g", m_number);
        return lang::String(buffer);
    }
    if (!isIndex())
        return lang::String(m_text, length());
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%d", m_value);
    return lang::String(buffer);
}

// LUA_NOREF is negative, so isValid() is false.
LuaTable::LuaTable() : m_state(nullptr), m_ref(LUA_NOREF) {}

// luaL_ref pops the new table, so the stack ends where it began.
LuaTable::LuaTable(LuaState* state) : m_state(state), m_ref(LUA_NOREF) {
    lua_State* L = state->state();
    lua_newtable(L);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

// For a non-table, m_state stays null and the handle is invalid. The value is copied first because
// luaL_ref pops what it stores.
LuaTable::LuaTable(LuaState* state, int stackIndex) : m_state(nullptr), m_ref(LUA_NOREF) {
    lua_State* L = state->state();
    if (lua_type(L, stackIndex) != LUA_TTABLE)
        return;
    lua_pushvalue(L, stackIndex);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    m_state = state;
}

// The members start empty so that the release() inside the assignment has nothing to unref.
LuaTable::LuaTable(const LuaTable& other) : lang::Object(), m_state(nullptr), m_ref(LUA_NOREF) { *this = other; }

// The source is emptied, so its destructor cannot unref the reference it handed over.
LuaTable::LuaTable(LuaTable&& other) noexcept : lang::Object(), m_state(other.m_state), m_ref(other.m_ref) {
    other.m_state = nullptr;
    other.m_ref = LUA_NOREF;
}

LuaTable::~LuaTable() { release(); }

// Without the self check, release() would drop other's reference before it is read again.
LuaTable& LuaTable::operator=(const LuaTable& other) {
    if (this == &other)
        return *this;
    release();
    if (!other.isValid())
        return *this;
    lua_State* L = other.m_state->state();
    // A fresh luaL_ref gives this handle its own reference number, and each handle unrefs only its
    // own.
    lua_rawgeti(L, LUA_REGISTRYINDEX, other.m_ref);
    m_ref = luaL_ref(L, LUA_REGISTRYINDEX);
    m_state = other.m_state;
    return *this;
}

LuaTable& LuaTable::operator=(LuaTable&& other) noexcept {
    if (this != &other) {
        release();
        m_state = other.m_state;
        m_ref = other.m_ref;
        other.m_state = nullptr;
        other.m_ref = LUA_NOREF;
    }
    return *this;
}

// Negative values such as LUA_NOREF are never unref'd. The fields are reset every time, so a
// second release does nothing.
void LuaTable::release() {
    if (m_state && m_ref >= 0)
        luaL_unref(m_state->state(), LUA_REGISTRYINDEX, m_ref);
    m_state = nullptr;
    m_ref = LUA_NOREF;
}

// A handle with a state but no reference pushes nil. A handle with no state pushes nothing.
void LuaTable::pushTable() const {
    if (isValid())
        lua_rawgeti(m_state->state(), LUA_REGISTRYINDEX, m_ref);
    else if (m_state)
        lua_pushnil(m_state->state());
}

void LuaTable::checkValid() const {
    if (!isValid())
        throw lang::LuaException(lang::Format("The Lua table handle refers to no table"));
}

// The net effect is one value pushed. base is taken before anything is pushed, so a failing
// __index metamethod leaves the caller's stack as it was. Index keys are read raw and skip
// metamethods.
void LuaTable::pushValue(const LuaKey& key) const {
    checkValid();
    lua_State* L = m_state->state();
    const int base = lua_gettop(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    if (key.isIndex()) {
        lua_rawgeti(L, -1, key.index());
    } else {
        pushKey(L, key);
        accessFromNative(m_state, base, [L] { lua_gettable(L, -2); });
    }
    lua_remove(L, -2);
}

// No validity check happens here; every caller calls checkValid before pushing the value. Trace
// for a text key: [v] → [v,T] → [T,v] → [T,v,k] → [T,k,v]; settable pops k and v, and the final
// pop removes T.
void LuaTable::storeTop(const LuaKey& key) const {
    lua_State* L = m_state->state();
    const int base = lua_gettop(L) - 1; // the value is consumed, also on failure
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    lua_insert(L, -2);
    if (key.isIndex()) {
        lua_rawseti(L, -2, key.index());
    } else {
        pushKey(L, key);
        lua_insert(L, -2);
        accessFromNative(m_state, base, [L] { lua_settable(L, -3); });
    }
    lua_pop(L, 1);
}

// pushValue always pushes something, at least nil, so the result is never LUA_TNONE.
int LuaTable::valueType(const LuaKey& key) const {
    pushValue(key);
    lua_State* L = m_state->state();
    int type = lua_type(L, -1);
    lua_pop(L, 1);
    return type;
}

// The explicit length keeps embedded zero bytes in the stored string.
void LuaTable::setString(const LuaKey& key, const lang::String& value) {
    checkValid();
    lua_pushlstring(m_state->state(), value.c_str(), value.length());
    storeTop(key);
}

// A null pointer is stored as an empty string, not as nil.
void LuaTable::setString(const LuaKey& key, const char* value) {
    checkValid();
    lua_pushstring(m_state->state(), value ? value : "");
    storeTop(key);
}

void LuaTable::setNumber(const LuaKey& key, double value) {
    checkValid();
    lua_pushnumber(m_state->state(), value);
    storeTop(key);
}

void LuaTable::setBoolean(const LuaKey& key, bool value) {
    checkValid();
    lua_pushboolean(m_state->state(), value ? 1 : 0);
    storeTop(key);
}

// value's reference is looked up in this table's interpreter, so both handles must share one
// LuaState. Storing nil removes the key.
void LuaTable::setTable(const LuaKey& key, const LuaTable& value) {
    checkValid();
    if (value.isValid())
        lua_rawgeti(m_state->state(), LUA_REGISTRYINDEX, value.m_ref);
    else
        lua_pushnil(m_state->state());
    storeTop(key);
}

// Storing nil removes the entry, so size() no longer counts it.
void LuaTable::setNil(const LuaKey& key) {
    checkValid();
    lua_pushnil(m_state->state());
    storeTop(key);
}

// The Lua API takes void*; the scripts receive an opaque value.
void LuaTable::setAddress(const LuaKey& key, const void* address) {
    checkValid();
    lua_pushlightuserdata(m_state->state(), const_cast<void*>(address));
    storeTop(key);
}

// lua_tolstring converts only the pushed copy, so the number stored in the table stays a number.
// For example, 3 is read as "3".
lang::String LuaTable::getString(const LuaKey& key) const {
    pushValue(key);
    lua_State* L = m_state->state();
    lang::String result;
    int type = lua_type(L, -1);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t len = 0;
        const char* text = lua_tolstring(L, -1, &len);
        result.assign(text, static_cast<int>(len));
    }
    lua_pop(L, 1);
    return result;
}

// The double is narrowed to float, so large or precise values lose digits.
float LuaTable::getNumber(const LuaKey& key) const { return static_cast<float>(getDouble(key)); }

// lua_isnumber also accepts numeric strings: "12" gives 12.0, while "abc" gives 0.0.
double LuaTable::getDouble(const LuaKey& key) const {
    pushValue(key);
    lua_State* L = m_state->state();
    double result = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : 0.0;
    lua_pop(L, 1);
    return result;
}

float LuaTable::getNumber(const LuaKey& key, float fallback) const {
    return static_cast<float>(getDouble(key, fallback));
}

double LuaTable::getDouble(const LuaKey& key, double fallback) const {
    pushValue(key);
    lua_State* L = m_state->state();
    double result = lua_isnumber(L, -1) ? lua_tonumber(L, -1) : fallback;
    lua_pop(L, 1);
    return result;
}

// Only nil selects fallback. false gives false, and 0 or "" give true, following Lua truth.
bool LuaTable::getBoolean(const LuaKey& key, bool fallback) const {
    pushValue(key);
    lua_State* L = m_state->state();
    bool result = lua_isnil(L, -1) ? fallback : lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return result;
}

// The handle takes its own registry reference before the pushed value is popped.
LuaTable LuaTable::findTable(const LuaKey& key) const {
    pushValue(key);
    LuaTable result(m_state, -1);
    lua_pop(m_state->state(), 1);
    return result;
}

// The check is strict: "12" returns false and leaves *value untouched.
bool LuaTable::findNumber(const LuaKey& key, double* value) const {
    pushValue(key);
    lua_State* L = m_state->state();
    bool found = lua_type(L, -1) == LUA_TNUMBER;
    if (found)
        *value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return found;
}

// On false, *value is left unchanged; a number does not count as a string here.
bool LuaTable::findString(const LuaKey& key, lang::String* value) const {
    pushValue(key);
    lua_State* L = m_state->state();
    bool found = lua_type(L, -1) == LUA_TSTRING;
    if (found) {
        size_t len = 0;
        const char* text = lua_tolstring(L, -1, &len);
        value->assign(text, static_cast<int>(len));
    }
    lua_pop(L, 1);
    return found;
}

LuaType LuaTable::typeOf(const LuaKey& key) const { return static_cast<LuaType>(valueType(key)); }

// The value is popped before the throw, so the stack stays balanced. A missing key reports type
// NIL.
LuaTable LuaTable::getTable(const LuaKey& key) const {
    pushValue(key);
    lua_State* L = m_state->state();
    int type = lua_type(L, -1);
    if (type != LUA_TTABLE) {
        lua_pop(L, 1);
        throw lang::LuaException(lang::Format("Tried to get value {0} from table, but type was {1} instead of {2}",
                                              key.toString(), LuaState::typeName(type), "TABLE"));
    }
    LuaTable result(m_state, -1);
    lua_pop(L, 1);
    return result;
}

// This follows Lua truth: 0 and "" count as true, and only nil and false are false.
bool LuaTable::getBoolean(const LuaKey& key) const {
    pushValue(key);
    lua_State* L = m_state->state();
    bool result = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return result;
}

// Numbers count because getString converts them.
bool LuaTable::isString(const LuaKey& key) const {
    int type = valueType(key);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

bool LuaTable::isNumber(const LuaKey& key) const {
    pushValue(key);
    lua_State* L = m_state->state();
    bool result = lua_isnumber(L, -1) != 0;
    lua_pop(L, 1);
    return result;
}

bool LuaTable::isTable(const LuaKey& key) const { return valueType(key) == LUA_TTABLE; }

bool LuaTable::isBoolean(const LuaKey& key) const { return valueType(key) == LUA_TBOOLEAN; }

bool LuaTable::isNil(const LuaKey& key) const { return valueType(key) == LUA_TNIL; }

// The value is pushed from from's interpreter and stored in this one, so both must share a
// LuaState. A table is copied by reference, not deep-copied.
void LuaTable::copyValue(const LuaKey& key, const LuaTable& from) {
    checkValid();
    from.pushValue(key);
    storeTop(key);
}

// The entry's key position is absolute and is meaningful only during its forEach visit.
void LuaTable::setEntryKey(const LuaKey& key, const LuaEntry& entry) {
    checkValid();
    lua_pushvalue(m_state->state(), entry.key().stackPosition());
    storeTop(key);
}

// The guard restores the stack top on exit, also when visit throws. The table gets an absolute
// index because visit may push values.
void LuaTable::forEach(const std::function<void(const LuaEntry&)>& visit) const {
    checkValid();
    lua_State* L = m_state->state();
    LuaStackGuard guard(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    const int table = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, table)) {
        const int value = lua_gettop(L);
        visit(LuaEntry(m_state, value - 1, value));
        // This drops the value and anything visit left behind, so the key stays on top for
        // lua_next.
        lua_settop(L, value - 1);
    }
}

// lua_next walks every entry, not only the array part: {1,2,x=3} counts 3. The stack ends as it
// began.
int LuaTable::size() const {
    checkValid();
    lua_State* L = m_state->state();
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_ref);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, -2)) {
        ++count;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return count;
}

// Contexts are stored under String names, so index keys never have one.
lang::String LuaTable::callContext(const LuaKey& name) const {
    return name.isIndex() ? lang::String() : m_state->callContext(name.toString());
}

// The returned top is the stack height before the function was pushed, and endCall restores it.
// Only nil is rejected here; another non-function value fails inside the protected call.
int LuaTable::beginCall(const LuaKey& name) const {
    pushValue(name);
    lua_State* L = m_state->state();
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        // Lua's own text would only say that a nil value was called.
        lang::String context = callContext(name);
        if (context.empty())
            throw lang::LuaException(lang::Format("Script function '{0}' is not defined", name.toString()));
        throw lang::LuaException(lang::Format("Script function '{0}' is not defined ({1})", name.toString(), context));
    }
    return lua_gettop(L) - 1;
}

// The call asks for no results, and after success the stack is reset to where beginCall found it.
void LuaTable::endCall(const LuaKey& name, int top, int nargs) const {
    try {
        m_state->call(nargs, 0);
    } catch (const lang::LuaException& e) {
        // The interpreter's text gives file, line and stack; what it cannot
        // know is which of the engine's calls was running.
        lang::String context = callContext(name);
        if (context.empty())
            throw;
        // A name without a context rethrows the original exception unchanged.
        lang::String text = "Error in script function '" + name.toString() + "' (" + context + "):\n";
        text += e.getMessage();
        // The message goes in as an argument of "{0}", so braces in the script's text are not read
        // as placeholders.
        throw lang::LuaException(lang::Format("{0}", text));
    }
    lua_settop(m_state->state(), top);
}

// The float and int overloads widen to double and land here.
void LuaTable::pushArgument(double value) const { lua_pushnumber(m_state->state(), value); }

void LuaTable::pushArgument(bool value) const { lua_pushboolean(m_state->state(), value ? 1 : 0); }

// A null pointer becomes an empty string.
void LuaTable::pushArgument(const char* value) const { lua_pushstring(m_state->state(), value ? value : ""); }

void LuaTable::pushArgument(const lang::String& value) const {
    lua_pushlstring(m_state->state(), value.c_str(), value.length());
}

// An invalid handle is passed as nil.
void LuaTable::pushArgument(const LuaTable& value) const {
    if (value.isValid())
        lua_rawgeti(m_state->state(), LUA_REGISTRYINDEX, value.m_ref);
    else
        lua_pushnil(m_state->state());
}

// An index key is passed as a number, so LuaKey(2) pushes 2.
void LuaTable::pushArgument(const LuaKey& value) const {
    if (value.isIndex())
        lua_pushnumber(m_state->state(), value.index());
    else
        pushKey(m_state->state(), value);
}

// The chunk's global assignments land in this table.
void LuaTable::runChunk(io::InputStream* in) const {
    checkValid();
    m_state->runChunk(in, in->toString(), this);
}

void LuaTable::write(io::OutputStream* out) const {
    checkValid();
    LuaTableWriter::write(*this, out);
}

LuaType LuaEntry::keyType() const { return static_cast<LuaType>(lua_type(m_state->state(), m_key.stackPosition())); }

// lua_objlen gives the byte length, so string keys keep embedded zeros.
lang::String LuaEntry::keyText() const {
    lua_State* L = m_state->state();
    int position = m_key.stackPosition();
    int type = lua_type(L, position);
    if (type == LUA_TSTRING)
        return lang::String(lua_tostring(L, position), static_cast<int>(lua_objlen(L, position)));
    if (type != LUA_TNUMBER)
        return lang::String();
    // lua_tolstring would turn the key itself into a string and break the walk.
    lua_pushvalue(L, position);
    size_t len = 0;
    const char* text = lua_tolstring(L, -1, &len);
    lang::String result(text, static_cast<int>(len));
    lua_pop(L, 1);
    return result;
}

// Keys that are not numbers, strings among them, give 0.0.
double LuaEntry::keyNumber() const {
    lua_State* L = m_state->state();
    return lua_type(L, m_key.stackPosition()) == LUA_TNUMBER ? lua_tonumber(L, m_key.stackPosition()) : 0.0;
}

LuaType LuaEntry::valueType() const { return static_cast<LuaType>(lua_type(m_state->state(), m_valuePosition)); }

// The constructor gives an invalid handle when the value is not a table.
LuaTable LuaEntry::valueTable() const { return LuaTable(m_state, m_valuePosition); }

} // namespace lua
