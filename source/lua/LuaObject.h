// A native object that scripts see as a Lua table of functions.
//
// A class derives from LuaObject and registers tables of functions
// (LuaFunctions.h), or single member functions in its constructor:
//
//     class Host : public lua::LuaObject {
//     public:
//         explicit Host(lua::LuaState* state) : LuaObject(state) {
//             registerMethod("setPosition", &Host::setPosition);  // (S, N, N)
//             registerRawMethod("listAll", &Host::listAll);
//         }
//         void setPosition(lang::String name, float x, float y);
//         int listAll(lua::LuaState* state);  // reads the stack, returns result count
//     };
//
// The table holds, besides the methods, the object's address at key 0, the
// globals at "_G" and the table itself at "this". The object must outlive every
// script call that can reach its methods.
#pragma once

#include "lua/LuaFunctions.h"
#include "lua/LuaMethod.h"
#include "lua/LuaTable.h"

namespace lua {

class LuaState;

class LuaObject : public LuaTable {
public:
    explicit LuaObject(LuaState* state);
    ~LuaObject() override;

    // Sets table[name] to a closure that converts the script's arguments to the
    // member function's parameter types (see LuaMethod.h), calls it on object
    // and pushes its result.
    template <class T, class U, class R, class... A>
    void registerMethod(const char* name, T* object, R (U::*fn)(A...)) {
        using Fn = R (U::*)(A...);
        registerClosure(name, &detail::MethodBinding<U, Fn, R, A...>::thunk, static_cast<U*>(object), &fn, sizeof(fn));
    }
    template <class T, class U, class R, class... A>
    void registerMethod(const char* name, T* object, R (U::*fn)(A...) const) {
        using Fn = R (U::*)(A...) const;
        registerClosure(name, &detail::MethodBinding<U, Fn, R, A...>::thunk, static_cast<U*>(object), &fn, sizeof(fn));
    }
    // The same, for a method of the derived class itself.
    template <class U, class R, class... A>
    void registerMethod(const char* name, R (U::*fn)(A...)) {
        registerMethod(name, static_cast<U*>(this), fn);
    }
    template <class U, class R, class... A>
    void registerMethod(const char* name, R (U::*fn)(A...) const) {
        registerMethod(name, static_cast<U*>(this), fn);
    }

    // Sets table[name] to a closure that calls fn with the LuaState; fn reads its
    // arguments from the stack itself, pushes its results and returns their count.
    template <class T, class U>
    void registerRawMethod(const char* name, T* object, int (U::*fn)(LuaState*)) {
        using Fn = int (U::*)(LuaState*);
        registerClosure(name, &detail::RawBinding<U, Fn>::thunk, static_cast<U*>(object), &fn, sizeof(fn));
    }
    template <class U>
    void registerRawMethod(const char* name, int (U::*fn)(LuaState*)) {
        registerRawMethod(name, static_cast<U*>(this), fn);
    }

    // Sets table[name] for every function of the table (see LuaFunctions.h),
    // each bound to object.
    template <class T>
    void registerFunctions(T* object, const FunctionList<T>& functions) {
        for (const Function<T>& function : functions)
            registerFunction(function.name, function.thunk.call, object);
    }

private:
    void registerFunction(const char* name, int (*thunk)(lua_State*), void* object);
    void registerClosure(const char* name, int (*thunk)(lua_State*), void* object, const void* method, int methodSize);
};

} // namespace lua
