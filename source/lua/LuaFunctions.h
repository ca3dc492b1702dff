// Script functions declared once as a table, in the manner of Lua's luaL_Reg:
// a component lists its functions with their names, and every host (the
// program, the tests) registers that same table on its object.
//
//     int query(World& world, lua::LuaState* state);  // reads its own arguments
//
//     const lua::Function<World> FUNCTIONS[] = {
//         {"setPosition", lua::bind<&World::setPosition>},  // arguments converted by signature
//         {"query", lua::bind<&query>},
//     };
//     const lua::FunctionList<World> WORLD_FUNCTIONS(FUNCTIONS);
//     ...
//     host.registerFunctions(&world, WORLD_FUNCTIONS);
//
// lua::bind accepts a member function of T, or a free function taking T& first.
// A function of the form int (LuaState*) (after the T&) is a raw function: it
// reads its arguments from the stack itself, pushes its results and returns
// their count. Every other signature gets the strict per-type conversion of
// LuaMethod.h. Either way exceptions become Lua errors at the boundary.
#pragma once

#include "lua/LuaMethod.h"

#include <tuple>
#include <type_traits>
#include <utility>

namespace lua {

class LuaState;

// The closure body of one script function of an object of type T.
template <class T>
struct Thunk {
    int (*call)(lua_State*);
};

template <class T>
struct Function {
    const char* name;
    Thunk<T> thunk;
};

// A view of a component's function table.
template <class T>
class FunctionList {
public:
    template <int N>
    constexpr FunctionList(const Function<T> (&functions)[N]) : m_begin(functions), m_count(N) {}

    const Function<T>* begin() const { return m_begin; }
    const Function<T>* end() const { return m_begin + m_count; }
    int size() const { return m_count; }

private:
    const Function<T>* m_begin;
    int m_count;
};

namespace detail {

template <class... A>
constexpr bool isRaw = std::is_same_v<std::tuple<A...>, std::tuple<LuaState*>>;

template <class F, F Fn>
struct Bound;

template <class T, class R, class... A, R (T::*Fn)(A...)>
struct Bound<R (T::*)(A...), Fn> {
    using Object = T;
    static int call(lua_State* s) {
        return guarded(s, [s] {
            T* object = static_cast<T*>(upvalue(s, 1));
            if constexpr (isRaw<A...> && std::is_same_v<R, int>)
                return (object->*Fn)(wrapperOf(s));
            else
                return invokeConverted<R, A...>(
                    s, [object](auto&&... args) { return (object->*Fn)(std::forward<decltype(args)>(args)...); },
                    std::index_sequence_for<A...>{});
        });
    }
};

template <class T, class R, class... A, R (T::*Fn)(A...) const>
struct Bound<R (T::*)(A...) const, Fn> {
    using Object = T;
    static int call(lua_State* s) {
        return guarded(s, [s] {
            const T* object = static_cast<const T*>(upvalue(s, 1));
            return invokeConverted<R, A...>(
                s, [object](auto&&... args) { return (object->*Fn)(std::forward<decltype(args)>(args)...); },
                std::index_sequence_for<A...>{});
        });
    }
};

template <class T, class R, class... A, R (*Fn)(T&, A...)>
struct Bound<R (*)(T&, A...), Fn> {
    using Object = T;
    static int call(lua_State* s) {
        return guarded(s, [s] {
            T& object = *static_cast<T*>(upvalue(s, 1));
            if constexpr (isRaw<A...> && std::is_same_v<R, int>)
                return Fn(object, wrapperOf(s));
            else
                return invokeConverted<R, A...>(
                    s, [&object](auto&&... args) { return Fn(object, std::forward<decltype(args)>(args)...); },
                    std::index_sequence_for<A...>{});
        });
    }
};

} // namespace detail

template <auto Fn>
inline constexpr Thunk<typename detail::Bound<decltype(Fn), Fn>::Object> bind{&detail::Bound<decltype(Fn), Fn>::call};

} // namespace lua
