// Persistent tables (settings, highscores) loaded from an application-data
// folder of the fuzzer's own. Loading never throws and always gives a table.
#include "FuzzFileBytes.h"

#include "gamelayer/data/PersistentTables.h"
#include "io/AppDataFolder.h"
#include "lua/LuaState.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A file that does not load is kept with an fsync; in memory that costs little.
std::filesystem::path scratch() {
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? std::filesystem::path("/dev/shm")
                                                            : std::filesystem::temp_directory_path();
}

const std::string& folder() {
    // Never destroyed, so the clean-up at exit can still name it.
    static const std::string* path = new std::string([] {
        std::string p = (scratch() / ("tvh_fuzz_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(p);
        io::AppDataFolder::set(lang::String(p.c_str()));
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(folder(), error);
        });
        return p;
    }());
    return *path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16)
        return 0;
    static lua::LuaState* state = new lua::LuaState();
    const std::string file = folder() + "/settings";
    const std::string kept = file + PersistentTables::UNREADABLE_SUFFIX;
    std::remove(kept.c_str());
    lang::Array<uint8_t> bytes = gamelayer_fuzz::fileBytes(data, size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    lua::LuaTable table = PersistentTables::load(state, "settings", gamelayer_fuzz::key());
    if (!table.isValid())
        __builtin_trap();
    return 0;
}
