// Argument converters of registered native methods. Each registered method is
// a Lua C closure whose upvalues are the object and the member-function
// pointer; the converter is generated from the member function's signature.
//
// Argument types a method may take, read strictly from stack positions 1, 2, ...
// (no implicit self): float, double, int (script numbers), bool (script
// booleans), lang::String or const char* (script strings). Results: none, a
// number (float, double, int), bool, lang::String or const char*.
//
// Every converter catches lang::Throwable and std::exception and raises a Lua
// error with the rendered message after the handler has finished, so that the
// native frames are unwound before Lua takes over and a script's pcall works.
#pragma once

#include "lang/String.h"
#include "lang/Throwable.h"

#include <cstring>
#include <exception>
#include <tuple>
#include <type_traits>
#include <utility>

struct lua_State;

namespace lua {

class LuaState;

namespace detail {

// Out of line so that the Lua headers stay out of this one.
void* upvalue(lua_State* state, int index);
float argNumber(lua_State* state, int index);
double argDouble(lua_State* state, int index);
bool argBoolean(lua_State* state, int index);
const char* argText(lua_State* state, int index, int* length);
LuaState* wrapperOf(lua_State* state);

void pushNumber(lua_State* state, double value);
void pushBoolean(lua_State* state, bool value);
void pushText(lua_State* state, const char* text, int length);

// Messages of caught exceptions; raiseError pushes the text and raises it as a
// Lua error (it does not return).
lang::String messageOf(const lang::Throwable& e);
lang::String messageOf(const std::exception& e);
int raiseError(lua_State* state, lang::String& message);

template <class T, class Enable = void>
struct Arg;

template <>
struct Arg<float> {
    static float get(lua_State* s, int i) { return argNumber(s, i); }
};
template <>
struct Arg<double> {
    static double get(lua_State* s, int i) { return argDouble(s, i); }
};
template <>
struct Arg<int> {
    static int get(lua_State* s, int i) { return static_cast<int>(argDouble(s, i)); }
};
template <>
struct Arg<bool> {
    static bool get(lua_State* s, int i) { return argBoolean(s, i); }
};
template <>
struct Arg<lang::String> {
    static lang::String get(lua_State* s, int i) {
        int len = 0;
        const char* text = argText(s, i, &len);
        return lang::String(text, len);
    }
};
// The text stays valid while the method runs: the string is on the Lua stack.
template <>
struct Arg<const char*> {
    static const char* get(lua_State* s, int i) { return argText(s, i, nullptr); }
};

inline void pushResult(lua_State* s, float v) { pushNumber(s, v); }
inline void pushResult(lua_State* s, double v) { pushNumber(s, v); }
inline void pushResult(lua_State* s, int v) { pushNumber(s, v); }
inline void pushResult(lua_State* s, bool v) { pushBoolean(s, v); }
inline void pushResult(lua_State* s, const lang::String& v) { pushText(s, v.c_str(), v.length()); }
inline void pushResult(lua_State* s, const char* v) {
    pushText(s, v ? v : "", v ? static_cast<int>(std::strlen(v)) : 0);
}

// Reads the arguments A... from stack positions 1, 2, ... with their strict
// conversions, calls fn with them and pushes its result; returns the result count.
template <class R, class... A, class F, std::size_t... I>
int invokeConverted(lua_State* s, F&& fn, std::index_sequence<I...>) {
    // Braced initialisation reads the arguments strictly left to right, so the
    // first bad argument is the one reported.
    std::tuple<std::decay_t<A>...> args{Arg<std::decay_t<A>>::get(s, static_cast<int>(I) + 1)...};
    if constexpr (std::is_void_v<R>) {
        fn(std::move(std::get<I>(args))...);
        return 0;
    } else {
        pushResult(s, fn(std::move(std::get<I>(args))...));
        return 1;
    }
}

// The error boundary of every native function: exceptions are caught here and
// raised as a Lua error only after the handler has finished, so the native
// frames are unwound before Lua takes over.
template <class Body>
int guarded(lua_State* s, Body body) {
    lang::String message;
    try {
        return body();
    } catch (const lang::Throwable& e) {
        message = messageOf(e);
    } catch (const std::exception& e) {
        message = messageOf(e);
    }
    return raiseError(s, message);
}

template <class T, class Fn, class R, class... A>
struct MethodBinding {
    static int thunk(lua_State* s) {
        return guarded(s, [s] {
            T* object = static_cast<T*>(upvalue(s, 1));
            Fn fn;
            std::memcpy(&fn, upvalue(s, 2), sizeof(fn));
            return invokeConverted<R, A...>(
                s, [object, fn](auto&&... args) { return (object->*fn)(std::forward<decltype(args)>(args)...); },
                std::index_sequence_for<A...>{});
        });
    }
};

template <class T, class Fn>
struct RawBinding {
    static int thunk(lua_State* s) {
        return guarded(s, [s] {
            T* object = static_cast<T*>(upvalue(s, 1));
            Fn fn;
            std::memcpy(&fn, upvalue(s, 2), sizeof(fn));
            return (object->*fn)(wrapperOf(s));
        });
    }
};

} // namespace detail
} // namespace lua
