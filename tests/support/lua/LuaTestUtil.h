// Running Lua text through the real binding, and catching its messages.
#pragma once

#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"

#include <cstring>
#include <string>

namespace luatest {

inline void run(lua::LuaState& state, const std::string& text, const lua::LuaTable* env = nullptr,
                const char* name = "test.lua") {
    io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
    state.runChunk(&in, name, env);
}

// The rendered message of the LuaException that f throws; "(no exception)" if none.
template <class F>
std::string luaError(F f) {
    try {
        f();
    } catch (const lang::LuaException& e) {
        return e.getMessage().c_str();
    } catch (const lang::Throwable& e) {
        return std::string("(other exception) ") + e.getMessage().c_str();
    }
    return "(no exception)";
}

} // namespace luatest
