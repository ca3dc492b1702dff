// A box stack hit by thrown circles: 20 simulated seconds at 60 frames per
// second, with the frame split into Box2D's Step and our own work (the
// removeBlocks call, recording, interpolation, the sync and its table writes).
// frame_cpu_ms is this thread's CPU time per frame, the figure to trust on a
// busy machine; the split is wall time. awake counts the bodies still awake
// at the end: how far the pile has come to rest.
// The world tests' script host: only the world-object functions registered.
#include "AllocationCounter.h"
#include "support/gamelayer/WorldTestHost.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <new>
#include <string>

namespace {

constexpr int FRAMES = 1200;

// This thread's CPU time: unlike the wall clock, it leaves out the time other
// processes on a busy machine take.
double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
constexpr float DT = 0.0166667f;

// A ground box, N unit boxes in columns ten high, and 20 circles thrown at them.
std::string level(int boxes) {
    char text[2048];
    std::snprintf(text, sizeof text, R"(
        local math = _G.math
        objects.world = {}
        objects.joints = {}
        function removeBlocks() end
        local n = %d
        local columns = math.ceil(n / 10)
        local left = -columns * 1.1 / 2
        createBox("ground", "", 0, 20, 600, 2, 0, 0.8, 0, true, false, 0)
        for i = 0, n - 1 do
            local c, r = i %% columns, math.floor(i / columns)
            createBox("box" .. i, "wood", left + c * 1.1, 18.45 - r * 1.02, 1, 1, 1, 0.6, 0.1, true, false, 1)
        end
        for i = 0, 19 do
            local name = "ball" .. i
            local x, y = left - 6 - (i %% 5) * 1.3, 17 - math.floor(i / 5) * 1.3
            createCircle(name, "rock", x, y, 0.5, 5, 0.5, 0.2, true, true, 2)
            applyImpulse(name, 60, -25, x, y)
        end
        setPhysicsEnabled(true)
    )",
                  boxes);
    return text;
}

void BM_World(benchmark::State& bench) {
    const int boxes = static_cast<int>(bench.range(0));
    double stepSeconds = 0.0;
    double oursSeconds = 0.0;
    double syncSeconds = 0.0;
    double syncCpuSeconds = 0.0;
    long frames = 0;
    long luaBytesGrown = 0;
    long syncAllocations = 0;
    double frameCpuSeconds = 0.0;
    int displaced = 0;
    int awake = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        lua::LuaState state;
        worldtest::Host host(&state);
        host.world.setLevelLimits(-1000, 1000);
        host.run(level(boxes));
        lua_State* L = state.state();
        bench.ResumeTiming();
        for (int f = 0; f < FRAMES; ++f) {
            using Clock = std::chrono::steady_clock;
            double frameCpu = threadSeconds();
            auto t0 = Clock::now();
            host.physics.stepAndRecord(DT);
            auto t1 = Clock::now();
            int before = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);
            long allocations = bench::allocations();
            double cpu = threadSeconds();
            host.physics.syncObjects(DT);
            syncCpuSeconds += threadSeconds() - cpu;
            allocations = bench::allocations() - allocations;
            int after = lua_gc(L, LUA_GCCOUNTB, 0) + 1024 * lua_gc(L, LUA_GCCOUNT, 0);
            auto t2 = Clock::now();
            frameCpuSeconds += threadSeconds() - frameCpu;
            // The first frames add the sleeping and frozen keys to each table.
            if (f >= 60 && after > before)
                luaBytesGrown += after - before;
            if (f >= 60)
                syncAllocations += allocations;
            double step = static_cast<double>(host.physics.stepNanosLastFrame()) * 1e-9;
            double firstHalf = std::chrono::duration<double>(t1 - t0).count();
            double sync = std::chrono::duration<double>(t2 - t1).count();
            stepSeconds += step;
            syncSeconds += sync;
            oursSeconds += firstHalf - step + sync;
            ++frames;
        }
        bench.PauseTiming();
        // The throw must reach the stack, or the figures measure a resting pile.
        displaced = 0;
        awake = 0;
        for (int i = 0; i < host.world.objectCount(); ++i) {
            RenderObjectData* o = host.world.objectAt(i);
            if (o->name.startsWith("box") && o->table.getDouble("angle") != 0.0)
                ++displaced;
            if (o->body->IsAwake())
                ++awake;
        }
        bench.ResumeTiming();
    }
    bench.counters["frame_ms"] = (stepSeconds + oursSeconds) * 1e3 / static_cast<double>(frames);
    bench.counters["step_ms"] = stepSeconds * 1e3 / static_cast<double>(frames);
    bench.counters["ours_ms"] = oursSeconds * 1e3 / static_cast<double>(frames);
    bench.counters["sync_ms"] = syncSeconds * 1e3 / static_cast<double>(frames);
    bench.counters["sync_cpu_ms"] = syncCpuSeconds * 1e3 / static_cast<double>(frames);
    bench.counters["ours_per_step"] = oursSeconds / stepSeconds;
    bench.counters["lua_bytes_grown_in_sync"] = static_cast<double>(luaBytesGrown);
    bench.counters["native_allocs_in_sync"] = static_cast<double>(syncAllocations);
    bench.counters["boxes_turned"] = displaced;
    bench.counters["frame_cpu_ms"] = frameCpuSeconds * 1e3 / static_cast<double>(frames);
    bench.counters["awake"] = awake;
}

} // namespace

BENCHMARK(BM_World)
    ->Name("bench_gamelayer_world")
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
