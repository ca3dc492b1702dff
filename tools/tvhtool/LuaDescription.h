// Runs a Lua description file in a fresh interpreter with only the base
// library, so that builders read plain data tables from it.
#pragma once

#include <string>

struct lua_State;

namespace tvhtool {

class LuaDescription {
public:
    // Throws IOException with the interpreter's message when the file does
    // not load or run.
    explicit LuaDescription(const std::string& path);
    ~LuaDescription();
    LuaDescription(const LuaDescription&) = delete;
    LuaDescription& operator=(const LuaDescription&) = delete;

    lua_State* state() const { return m_state; }
    const std::string& path() const { return m_path; }
    // Pushes the global; throws "{path}: {what}" unless it is a table.
    void pushTable(const char* global);
    // Throws IOException "{path}: {what}".
    [[noreturn]] void fail(const std::string& what) const;

private:
    lua_State* m_state;
    std::string m_path;
};

} // namespace tvhtool
