/*
 * Builds throwaway games for the GameApp tests: a temporary folder of scripts encrypted with the
 * script key, and an application-data folder installed as the global one for the game's lifetime.
 * start points the startup configuration at those folders; execute and evaluate then run Lua text
 * in the game's environment.
 */
#include "support/gamelayer/FakeHost.h"

#include "framework/StartupConfig.h"
#include "gamelayer/app/GameLua.h"
#include "io/AppDataFolder.h"
#include "io/ByteArrayInputStream.h"
#include "lang/BlockCipher.h"
#include "lua/LuaState.h"
#include "tvh/DataKeys.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace gamelayer_test {

namespace {

// update and draw do nothing; the other four append their name and ';' to calls, so updateValues
// then gameResumed leaves calls as "updateValues;gameResumed;".
const char* const LOADLIST = R"(
calls = ""
local function record(name) calls = calls .. name .. ";" end
function updateValues() record("updateValues") end
function createStartUpAssets() record("createStartUpAssets") end
function gameResumed() record("gameResumed") end
function gamePaused() record("gamePaused") end
function update(dt) end
function draw() end
)";

} // namespace

TempGame::TempGame(const std::string& gamelogic) {
    // mkdtemp fills in the X's in place and creates the folder, so pattern must be a writable
    // array.
    char pattern[] = "/tmp/tvh_gamelayer_XXXXXX";
    folder = mkdtemp(pattern);
    appData = folder + "/appdata";
    std::filesystem::create_directories(folder + "/scripts");
    std::filesystem::create_directories(appData);
    writeScript("starLimits.lua", "first = 1\n");
    writeScript("loadlist.lua", LOADLIST);
    writeScript("gamelogic.lua", gamelogic);
    io::AppDataFolder::set(appData.c_str());
}

TempGame::~TempGame() {
    io::AppDataFolder::set(lang::String());
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(folder, ec);
}

void TempGame::writeScript(const std::string& name, const std::string& text) {
    lang::BlockCipher cipher;
    lang::Array<uint8_t> enc = cipher.encryptPadded(tvh::SCRIPT_KEY, text.data(), static_cast<int>(text.size()));
    std::ofstream out(folder + "/scripts/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(enc.data()), enc.size());
}

std::unique_ptr<GameApp> TempGame::start(gr::Context* drawInto) {
    framework::StartupConfig config;
    config.dataPath = (folder + "/").c_str();
    config.scriptPath = (folder + "/scripts").c_str();
    config.deviceModel = "desktop";
    return std::make_unique<GameApp>(&os, drawInto ? drawInto : &context, config);
}

void execute(GameApp& app, const std::string& statements) {
    io::ByteArrayInputStream in(statements.data(), static_cast<int>(statements.size()));
    app.luaState()->runChunk(&in, "test", app.gameLua());
}

std::string evaluate(GameApp& app, const std::string& expression) {
    // evaluate("1+1") stores "2" in the global result and returns it.
    execute(app, "result = _G.tostring(" + expression + ")");
    return app.gameLua()->getString("result").c_str();
}

} // namespace gamelayer_test
