// The application on a host that does nothing, for benchmarks that measure
// GameApp and GameLua themselves: a temporary game folder whose scripts/ holds
// empty starLimits.lua and loadlist.lua, the given gamelogic.lua and whatever
// else the benchmark writes before start().
#pragma once

#include "framework/OSInterface.h"
#include "framework/StartupConfig.h"
#include "gamelayer/app/GameApp.h"
#include "gamelayer/app/GameLua.h"
#include "gr/Context.h"
#include "io/AppDataFolder.h"
#include "io/ByteArrayInputStream.h"
#include "lang/BlockCipher.h"
#include "lua/LuaState.h"
#include "tvh/DataKeys.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace benchgame {

class NullOS : public framework::OSInterface {
public:
    lang::String basePath() const override { return lang::String(); }
    void setResolution(int, int) override {}
    void setOrientation(int) override {}
    void setIdleAllowed(bool) override {}
    void activate() override {}
    void deactivate() override {}
    void setFullscreen(bool) override {}
    bool isFullscreen() const override { return false; }
    bool captureMouse(bool) override { return true; }
    bool isMouseCaptured() const override { return false; }
    lang::String setCursor(const lang::String&) override { return "DEFAULT"; }
};

class NullContext : public gr::Context {
public:
    NullContext() { setSize(1024, 640); }
    void beginScene() override {}
    void endScene() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    void present() override {}
    // The fixed-function kind: there are no standard effects to preload.
    gr::RendererType rendererType() const override { return gr::RENDERER_GL1; }

protected:
    std::vector<uint8_t> readBackBuffer(int* w, int* h) override {
        *w = *h = 0;
        return {};
    }
};

// Encrypted with the script key, as the engine reads its scripts and data files.
inline void writeEncrypted(const std::string& path, const std::string& text) {
    lang::BlockCipher cipher;
    lang::Array<uint8_t> enc = cipher.encryptPadded(tvh::SCRIPT_KEY, text.data(), static_cast<int>(text.size()));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(enc.data()), enc.size());
}

class Game {
public:
    std::string folder;
    std::string scripts; // ends with '/'
    NullOS os;
    NullContext context;
    std::unique_ptr<GameApp> app;

    explicit Game(const std::string& gamelogic) {
        char pattern[] = "/tmp/tvh_bench_XXXXXX";
        folder = mkdtemp(pattern);
        scripts = folder + "/scripts/";
        std::filesystem::create_directories(scripts);
        writeEncrypted(scripts + "starLimits.lua", "");
        writeEncrypted(scripts + "loadlist.lua", "");
        writeEncrypted(scripts + "gamelogic.lua", gamelogic);
        io::AppDataFolder::set(folder.c_str());
    }
    ~Game() {
        app.reset();
        io::AppDataFolder::set(lang::String());
        std::filesystem::remove_all(folder);
    }

    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void start() {
        framework::StartupConfig config;
        config.scriptPath = (folder + "/scripts").c_str();
        app = std::make_unique<GameApp>(&os, &context, config);
    }

    // Runs statements in the game object's table.
    void run(const std::string& statements) {
        io::ByteArrayInputStream in(statements.data(), static_cast<int>(statements.size()));
        app->luaState()->runChunk(&in, "bench", app->gameLua());
    }
};

} // namespace benchgame
