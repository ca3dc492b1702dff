// Frames per second drawing K rotated sprites of one image through each
// OpenGL renderer, presented to a window (run under Xvfb with llvmpipe).
#include "gr/CreateContext.h"
#include "gr/Image.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace {

void BM_GLRotatedSprites(benchmark::State& state, gr::RendererType renderer) {
    const int sprites = static_cast<int>(state.range(0));
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    gr::setWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL);
    {
        lang::Array<int> kinds;
        kinds.add(renderer);
        lang::Ptr<gr::Context> context = gr::createContext(kinds, window, 0);
        SDL_GL_SetSwapInterval(0);
        const char* source = std::getenv("TVH_SOURCE_DIR");
        context->setShaderPath(lang::String(source ? source : ".") + "/game/shaders/");
        lang::Ptr<gr::Image> image = context->createImage(32, 32, 0, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr);
        std::vector<uint32_t> pixels(32 * 32, 0x80FFFFFF);
        image->blt(0, 0, pixels.data(), 32 * 4, 0, 32, 32, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr,
                   gr::SurfaceFormat());
        gr::DrawState2D s;
        s.pivot[0] = 16;
        s.pivot[1] = 16;
        float angle = 0;
        int drawCalls = 0;
        for (auto _ : state) {
            context->clear(0xFF000000);
            for (int i = 0; i < sprites; ++i) {
                s.setRotation(angle + i * 0.001f);
                context->set2DState(&s);
                image->drawRegion(context.get(), float((i * 37) % 1000), float((i * 53) % 740), 0, 0, 32, 32, 32, 32);
            }
            context->present();
            drawCalls += context->lastFrameStats().drawCalls;
            angle += 0.01f;
        }
        state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["drawCalls/frame"] = double(drawCalls) / double(state.iterations());
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK_CAPTURE(BM_GLRotatedSprites, gl2, gr::RENDERER_GL2)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_GLRotatedSprites, gl1, gr::RENDERER_GL1)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
