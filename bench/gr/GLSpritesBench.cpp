// Frames drawing K rotated sprites of one image through each OpenGL
// renderer, presented to a 1280 x 720 window (run under Xvfb with llvmpipe).
// Besides the wall time it reports the CPU the calling thread spent per frame:
// llvmpipe rasterises on threads of its own, so the main thread's share is
// what our submission costs.
#include "gr/CreateContext.h"
#include "gr/Image.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <unistd.h>

namespace {

const int WIDTH = 1280, HEIGHT = 720;

double threadCpuMillis() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

// Resident set size in MB, from /proc/self/statm.
double residentMegabytes() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A window with the renderer and one 32 x 32 half-transparent image.
struct Scene {
    SDL_Window* window = nullptr;
    lang::Ptr<gr::Context> context;
    lang::Ptr<gr::Image> image;

    bool open(benchmark::State& state, gr::RendererType renderer = gr::RENDERER_GL2) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError(SDL_GetError());
            return false;
        }
        gr::setWindowAttributes();
        window = SDL_CreateWindow("bench", 0, 0, WIDTH, HEIGHT, SDL_WINDOW_OPENGL);
        lang::Array<int> kinds;
        kinds.add(renderer);
        context = gr::createContext(kinds, window, 0, false);
        const char* source = std::getenv("TVH_SOURCE_DIR");
        context->setShaderPath(lang::String(source ? source : ".") + "/game/shaders/");
        image = context->createImage(32, 32, 0, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr);
        std::vector<uint32_t> pixels(32 * 32, 0x80FFFFFF);
        image->blt(0, 0, pixels.data(), 32 * 4, 0, 32, 32, gr::SurfaceFormat::SURFACE_A8R8G8B8, nullptr,
                   gr::SurfaceFormat());
        return true;
    }

    // One frame of n sprites, each turned a little further than the last,
    // drawn size x size pixels.
    void frame(int n, float angle, float size = 32) {
        gr::DrawState2D s;
        s.pivot[0] = 16;
        s.pivot[1] = 16;
        context->clear(0xFF000000);
        for (int i = 0; i < n; ++i) {
            s.setRotation(angle + i * 0.001f);
            context->set2DState(&s);
            image->drawRegion(context.get(), float((i * 37) % (WIDTH - 32)), float((i * 53) % (HEIGHT - 32)), 0, 0, 32,
                              32, size, size);
        }
        context->present();
    }

    ~Scene() {
        image = nullptr;
        context = nullptr;
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

void BM_GLRotatedSprites(benchmark::State& state, gr::RendererType renderer) {
    const int sprites = static_cast<int>(state.range(0));
    Scene scene;
    if (!scene.open(state, renderer))
        return;
    float angle = 0;
    int drawCalls = 0;
    double cpu = 0;
    for (auto _ : state) {
        double before = threadCpuMillis();
        scene.frame(sprites, angle);
        cpu += threadCpuMillis() - before;
        drawCalls += scene.context->lastFrameStats().drawCalls;
        angle += 0.01f;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls/frame"] = double(drawCalls) / double(state.iterations());
    state.counters["mainCpuMs/frame"] = cpu / double(state.iterations());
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

// 600 frames of a batch growing from 0 to 20,000 sprites (argument 1) or of a
// steady 20,000 (argument 0), with the peak resident memory of the process.
// The sprites are drawn 2 x 2 pixels: the memory follows the vertex count, and
// small sprites keep the software rasteriser from taking minutes.
// Run each in a process of its own (--benchmark_filter) to compare the peaks:
// growing must not leave memory behind.
void BM_GLSpriteMemory(benchmark::State& state) {
    const bool ramp = state.range(0) != 0;
    const int top = 20000, frames = 600;
    Scene scene;
    if (!scene.open(state))
        return;
    double peak = 0;
    for (auto _ : state) {
        for (int f = 1; f <= frames; ++f) {
            scene.frame(ramp ? top * f / frames : top, f * 0.01f, 2);
            peak = std::max(peak, residentMegabytes());
        }
    }
    state.counters["peakMB"] = peak;
    state.counters["pooledPrimitives"] = scene.context->dynamicPrimitiveCount();
}
BENCHMARK(BM_GLSpriteMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
