// Cost of the engine's own part of a frame: the loop, the frame tick and event
// dispatch, with a context that draws nothing.
#include "framework/FrameTick.h"
#include "framework/LogApp.h"
#include "framework/MainLoop.h"
#include "framework/SystemClock.h"
#include "framework/sdl/OSSdl.h"
#include "gr/Context.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

namespace {

// Every scene and draw call is empty, so a frame costs only the loop and the tick. The one piece
// of work left is present, which still calls the base class's finishFrame.
class NullContext : public gr::Context {
public:
    void beginScene() override {}
    void endScene() override {}
    void clear(uint32_t, bool, bool, bool) override {}
    void present() override { finishFrame(); }
    gr::RendererType rendererType() const override { return gr::RENDERER_GL2; }

protected:
    std::vector<uint8_t> readBackBuffer(int*, int*) override { return {}; }
};

// The pump always reports the app active and never has a message to dispatch, and waiting returns
// at once, so the loop runs its frames back to back.
class IdlePump : public framework::MessagePump {
public:
    bool isActive() const override { return true; }
    bool dispatchPending() override { return false; }
    void waitAndDispatch() override {}
};

void BM_IdleLoopFrames(benchmark::State& state) {
    const int frames = 1000;
    lang::Ptr<NullContext> context = new NullContext();
    framework::LogApp app(nullptr);
    IdlePump pump;
    framework::SystemClock clock;
    for (auto _ : state) {
        // A fresh loop and tick are built each iteration, so each run starts again from frame zero
        // with maxFrames at 1000. Building them is inside the timed part.
        framework::LoopOptions options;
        options.maxFrames = frames;
        framework::MainLoop loop(pump, clock, options);
        framework::FrameTick tick(app, *context, loop, nullptr);
        // The lambda holds the tick by reference; the tick lives until the end of the iteration,
        // after run has returned.
        loop.setTick([&tick](float dt) { tick(dt); });
        benchmark::DoNotOptimize(loop.run());
    }
    // Items are iterations times 1000 frames, so the reported rate is in frames.
    state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_IdleLoopFrames);

void BM_KeyEventDispatch(benchmark::State& state) {
    lang::Array<lang::String> args;
    framework::OSSdl os(args);
    // The host and the app point at each other, the app built with &os and then handed to setApp,
    // which is the wiring handleEvent goes through.
    framework::LogApp app(&os);
    os.setApp(&app);
    SDL_Event down, up;
    // SDL_zero clears every field but the ones set next. The up event is a copy of the down event
    // with only the type changed, so each iteration presses space and releases it again.
    SDL_zero(down);
    down.type = SDL_KEYDOWN;
    down.key.keysym.scancode = SDL_SCANCODE_SPACE;
    up = down;
    up.type = SDL_KEYUP;
    for (auto _ : state) {
        os.handleEvent(down);
        os.handleEvent(up);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_KeyEventDispatch);

} // namespace
