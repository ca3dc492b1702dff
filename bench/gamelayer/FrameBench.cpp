// The host's own work per frame: key tables, touches, zoom, the screen size and
// the calls into update and draw (empty here, so only the host is measured).
#include "BenchGame.h"

#include <benchmark/benchmark.h>

namespace {

using benchgame::Game;

const char* const GAMELOGIC = "function updateValues() end function createStartUpAssets() end "
                              "function update(dt, dt2) end function draw() end "
                              "function gameResumed() end function gamePaused() end";

// A frame with a key going down, the left button held (one touch) and a
// pointer move: the busiest ordinary frame.
void bench_gamelayer_frame(benchmark::State& state) {
    Game game(GAMELOGIC);
    game.start();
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
void bench_gamelayer_input(benchmark::State& state) {
    Game game(GAMELOGIC);
    game.start();
    for (auto _ : state)
        game.app->updateInput(1.0f / 60);
}
BENCHMARK(bench_gamelayer_input);

} // namespace
