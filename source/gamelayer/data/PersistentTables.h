// The scripts' persistent tables (settings, highscores): Lua source written by
// the exact-read-back table writer, encrypted with the saved-data key, in the
// application-data folder.
#pragma once

#include "lang/String.h"
#include "lua/LuaTable.h"

#include <cstdint>

namespace lua {
class LuaState;
}

class PersistentTables {
public:
    // Suffix of the copy kept of a saved file that exists but cannot be read
    // (damaged, or written with another key), before the next save replaces it.
    static constexpr const char* UNREADABLE_SUFFIX = ".unreadable";

    // Runs the decrypted file with a fresh table as its environment and returns
    // that table. Never throws: any failure writes "Persistent file loading
    // failed.\n" and its cause on the next line to the debug output, and
    // returns what the chunk assigned before failing (an empty table when the
    // file is missing or cannot be decrypted).
    static lua::LuaTable load(lua::LuaState* state, const lang::String& fileName, const uint8_t* key);

    // Writes table encrypted into the application-data folder under fileName.
    // The previous file is replaced only once the new one is complete. Throws
    // the writer's LuaException (a top-level key that is not a name) or the
    // stream's IOException; the previous file then stays as it was.
    static void saveEncrypted(const lua::LuaTable& table, const lang::String& fileName, const uint8_t* key);

    // Writes table unencrypted to path; an invalid table leaves an empty file.
    static void savePlain(const lua::LuaTable& table, const lang::String& path);
};
