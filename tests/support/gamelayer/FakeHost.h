// What GameApp needs around it in unit tests: an operating-system interface
// that records calls, a headless context, and a folder of encrypted scripts
// with the application-data folder beside it.
#pragma once

#include "support/gr/RecordingContext.h"
#include "framework/OSInterface.h"
#include "gamelayer/app/GameApp.h"
#include "lang/String.h"

#include <memory>
#include <string>

namespace gamelayer_test {

class FakeOS : public framework::OSInterface {
public:
    lang::String basePath() const override { return lang::String(); }
    void setResolution(int w, int h) override {
        width = w, height = h;
        ++resolutionCalls;
    }
    void setOrientation(int) override {}
    void setIdleAllowed(bool allowed) override { idleAllowed = allowed; }
    void activate() override {}
    void deactivate() override {}
    void setFullscreen(bool on) override { fullscreen = on; }
    bool isFullscreen() const override { return fullscreen; }
    bool captureMouse(bool on) override {
        captured = on;
        return true;
    }
    bool isMouseCaptured() const override { return captured; }
    lang::String setCursor(const lang::String&) override { return "DEFAULT"; }

    int width = 0, height = 0, resolutionCalls = 0;
    bool fullscreen = false, captured = false, idleAllowed = true;
};

// A temporary game: scripts/ holds starLimits.lua, loadlist.lua (callbacks that
// record their calls in `calls`) and the given gamelogic.lua, all encrypted;
// appdata/ is the application-data folder.
class TempGame {
public:
    explicit TempGame(const std::string& gamelogic);
    ~TempGame();

    // Builds the application on the fake host, drawing into the fake context
    // or into the one given (which must outlive the application).
    std::unique_ptr<GameApp> start(gr::Context* drawInto = nullptr);

    std::string folder;
    std::string appData;
    FakeOS os;
    // It draws nothing, so it poses as the fixed-function renderer, which has
    // no effect files to read at start-up.
    gr_test::RecordingContext context{gr::RENDERER_GL1, 320, 200};

    void writeScript(const std::string& name, const std::string& text);
};

// Runs Lua text in the host's environment and returns the value of the
// expression `result` as Lua's tostring shows it.
std::string evaluate(GameApp& app, const std::string& expression);
void execute(GameApp& app, const std::string& statements);

} // namespace gamelayer_test
