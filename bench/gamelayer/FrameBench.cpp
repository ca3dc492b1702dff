// The host's own work per frame: key tables, touches, zoom, the screen size and
// the calls into update and draw (empty here, so only the host is measured).
#include "framework/OSInterface.h"
#include "framework/StartupConfig.h"
#include "gamelayer/GameApp.h"
#include "gamelayer/GameLua.h"
#include "gr/Context.h"
#include "io/AppDataFolder.h"
#include "lang/BlockCipher.h"
#include "tvh/DataKeys.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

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
    gr::RendererType rendererType() const override { return gr::RENDERER_GL2; }

protected:
    std::vector<uint8_t> readBackBuffer(int* w, int* h) override { *w = *h = 0; return {}; }
};

void writeScript(const std::string& path, const std::string& text)
{
    lang::BlockCipher cipher;
    lang::Array<uint8_t> enc = cipher.encryptPadded(tvh::SCRIPT_KEY, text.data(), static_cast<int>(text.size()));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(enc.data()), enc.size());
}

struct Game {
    std::string folder;
    NullOS os;
    NullContext context;
    std::unique_ptr<GameApp> app;

    Game()
    {
        char pattern[] = "/tmp/tvh_bench_XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directories(folder + "/scripts");
        writeScript(folder + "/scripts/starLimits.lua", "");
        writeScript(folder + "/scripts/loadlist.lua", "");
        writeScript(folder + "/scripts/gamelogic.lua",
                    "function updateValues() end function createStartUpAssets() end "
                    "function update(dt, dt2) end function draw() end "
                    "function gameResumed() end function gamePaused() end");
        io::AppDataFolder::set(folder.c_str());
        framework::StartupConfig& config = framework::startupConfig();
        config = framework::StartupConfig();
        config.scriptPath = (folder + "/scripts").c_str();
        app = std::make_unique<GameApp>(&os, &context);
    }
    ~Game()
    {
        app.reset();
        io::AppDataFolder::set(lang::String());
        std::filesystem::remove_all(folder);
    }
};

// A frame with a key going down, the left button held (one touch) and a
// pointer move: the busiest ordinary frame.
void bench_gamelayer_frame(benchmark::State& state)
{
    Game game;
    game.app->buttonDown(framework::BUTTON_LEFT);
    int i = 0;
    for (auto _ : state) {
        game.app->pointerMoved(static_cast<float>(i & 255), 100);
        if (i & 1)
            game.app->keyDown(framework::KEY_SPACE);
        else
            game.app->keyUp(framework::KEY_SPACE);
        game.app->update(1.0f / 60, &game.context, framework::UPDATE_FRAME);
        ++i;
    }
}
BENCHMARK(bench_gamelayer_frame);

// The input half alone: zoom, gestures and the 267 key-table entries.
void bench_gamelayer_input(benchmark::State& state)
{
    Game game;
    for (auto _ : state)
        game.app->updateInput(1.0f / 60);
}
BENCHMARK(bench_gamelayer_input);

} // namespace
