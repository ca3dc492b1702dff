// The fixed cost of a frame that draws nothing: the clear a game asks for
// (colour, depth and stencil), the present and one poll of the event queue,
// at 1280 x 720 and at 64 x 64. Reports the CPU of the whole process per
// frame (llvmpipe clears on threads of its own) and of the calling thread.
// Every other frame has its depth and stencil clear done at once instead of
// waiting for a use that never comes (processCpuMs against clearingAllCpuMs):
// interleaved in one process, the comparison holds up on a busy machine.
#include "gr/CreateContext.h"
#include "gr/gl/GL_StateCache.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <ctime>

#include <sys/resource.h>

namespace {

double processCpuMillis() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

double threadCpuMillis() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec * 1e-6;
}

void BM_GLEmptyFrame(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int width = side, height = side == 1280 ? 720 : side;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    gr::setWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_OPENGL);
    {
        lang::Array<int> kinds;
        kinds.add(gr::RENDERER_GL2);
        lang::Ptr<gr::Context> context = gr::createContext(kinds, window, 0, false);
        double process = 0, thread = 0, clearingAll = 0;
        long n = 0;
        for (auto _ : state) {
            double p = processCpuMillis(), t = threadCpuMillis();
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
            }
            context->clear(0xFF102030, true, true, true);
            if (n & 1)
                gr::GL_StateCache::instance().finishPendingClear();
            context->present();
            (n & 1 ? clearingAll : process) += processCpuMillis() - p;
            thread += threadCpuMillis() - t;
            ++n;
        }
        state.counters["clearingAllCpuMs/frame"] = clearingAll / double(state.iterations()) * 2;
        state.counters["processCpuMs/frame"] = process / double(state.iterations()) * 2;
        state.counters["mainCpuMs/frame"] = thread / double(state.iterations());
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
}
BENCHMARK(BM_GLEmptyFrame)->Arg(1280)->Arg(64)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
