// Native objects as script tables, and the stack helpers of the converters.
#include "lua/LuaObject.h"

#include "lang/Format.h"
#include "lua/LuaState.h"

#include <lua.hpp>

#include <cstring>

namespace lua {

// Fills the new table: key 0 holds this object's address, "_G" the globals and "this" the table
// itself. The copy made by lua_pushvalue is what setfield stores, and the final pop removes the
// table that pushTable pushed, so the stack ends as it began.
LuaObject::LuaObject(LuaState* state) : LuaTable(state) {
    lua_State* L = state->state();
    pushTable();
    lua_pushlightuserdata(L, this);
    lua_rawseti(L, -2, 0);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_setfield(L, -2, "_G");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "this");
    lua_pop(L, 1);
}

LuaObject::~LuaObject() = default;

void LuaObject::registerFunction(const char* name, int (*thunk)(lua_State*), void* object) {
    checkValid();
    lua_State* L = luaState()->state();
    pushTable();
    lua_pushlightuserdata(L, object);
    // The object is the only upvalue; a thunk from lua::bind reads it back with upvalue(s, 1).
    lua_pushcclosure(L, thunk, 1);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

void LuaObject::registerClosure(const char* name, int (*thunk)(lua_State*), void* object, const void* method,
                                int methodSize) {
    checkValid();
    lua_State* L = luaState()->state();
    pushTable();
    lua_pushlightuserdata(L, object);
    // A member-function pointer is wider than a pointer; it lives in a userdata.
    void* block = lua_newuserdata(L, static_cast<size_t>(methodSize));
    std::memcpy(block, method, static_cast<size_t>(methodSize));
    // Upvalue 1 is the object and upvalue 2 the method block, the order in which the binding
    // thunks read them before copying the pointer back with memcpy.
    lua_pushcclosure(L, thunk, 2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

namespace detail {

void* upvalue(lua_State* s, int index) { return lua_touserdata(s, lua_upvalueindex(index)); }

float argNumber(lua_State* s, int index) { return static_cast<float>(argDouble(s, index)); }

double argDouble(lua_State* s, int index) {
    // A numeric string has type string, so it is rejected here; checkType throws a LuaException
    // naming both types, which guarded turns into a Lua error.
    if (lua_type(s, index) != LUA_TNUMBER)
        wrapperOf(s)->checkType(index, LUA_TNUMBER);
    return lua_tonumber(s, index);
}

bool argBoolean(lua_State* s, int index) {
    if (lua_type(s, index) != LUA_TBOOLEAN)
        wrapperOf(s)->checkType(index, LUA_TBOOLEAN);
    return lua_toboolean(s, index) != 0;
}

const char* argText(lua_State* s, int index, int* length) {
    if (lua_type(s, index) != LUA_TSTRING)
        wrapperOf(s)->checkType(index, LUA_TSTRING);
    size_t len = 0;
    const char* text = lua_tolstring(s, index, &len);
    // length may be null, as it is for const char* arguments.
    if (length)
        *length = static_cast<int>(len);
    return text;
}

LuaState* wrapperOf(lua_State* s) {
    LuaState* wrapper = LuaState::fromState(s);
    if (!wrapper)
        throw lang::LuaException(lang::Format("No LuaState wrapper is registered for this interpreter"));
    return wrapper;
}

void pushNumber(lua_State* s, double value) { lua_pushnumber(s, value); }

void pushBoolean(lua_State* s, bool value) { lua_pushboolean(s, value ? 1 : 0); }

void pushText(lua_State* s, const char* text, int length) { lua_pushlstring(s, text, static_cast<size_t>(length)); }

lang::String messageOf(const lang::Throwable& e) { return e.getMessage(); }

lang::String messageOf(const std::exception& e) { return lang::String(e.what()); }

int raiseError(lua_State* s, lang::String& message) {
    lua_pushlstring(s, message.c_str(), static_cast<size_t>(message.length()));
    // Lua now holds its own copy of the text, so the caller's string is emptied first: lua_error
    // does not return and may skip its destructor.
    message = lang::String();
    return lua_error(s);
}

} // namespace detail
} // namespace lua
