// Level files read without a window: decryption, running the Lua table and
// the file-name check. A refusal must be a lang::Exception; an accepted file
// names itself as the path does.
#include "FuzzFileBytes.h"

#include "gamelayer/data/LevelLoader.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    static lua::LuaState* state = new lua::LuaState();
    lang::Array<uint8_t> bytes = gamelayer_fuzz::fileBytes(data, size);
    try {
        lua::LuaTable level = LevelLoader::readLevel(state, "levels/fuzz.lua", bytes, gamelayer_fuzz::key());
        lang::String named;
        if (!level.findString("filename", &named) || named != "fuzz.lua")
            __builtin_trap();
    } catch (const lang::Exception&) {
    }
    return 0;
}
