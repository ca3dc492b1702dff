// Reads config.lua into a StartupConfig.
#pragma once

#include "framework/StartupConfig.h"

namespace framework {

// The script runs in a temporary lua::LuaState with an empty table as its
// environment, so its top-level assignments become that table's entries; the
// keys the start-up code knows are copied when their type is accepted, all
// other keys and types are ignored.
class ConfigReader {
public:
    // Reads the file at path. Throws lang::IOException when it cannot be read
    // and lang::LuaException when the script does not compile or run (the
    // interpreter's message, as every chunk the engine runs reports it).
    static void readFile(const lang::String& path, StartupConfig& config);
    // The same for script text already in memory; chunkName names it in messages.
    static void readText(const char* text, int length, const lang::String& chunkName, StartupConfig& config);
};

} // namespace framework
