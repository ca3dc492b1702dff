// Cost of one call from a script into a registered native method of signature
// (S, N, N), the shape of setPosition and setVelocity. A Lua loop makes many
// calls; the counter reports the time per call. An empty Lua function called
// the same way gives the interpreter's own share for comparison.
// BM_ScriptFrame is a frame of game rules: the engine calls `update`, which
// moves N objects held in tables, damages those near a blast and reports every
// tenth back through a native call.
#include "io/ByteArrayInputStream.h"
#include "lang/String.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace {

constexpr int CALLS_PER_CHUNK = 100000;

class Target : public lua::LuaObject {
public:
    explicit Target(lua::LuaState* s) : LuaObject(s) { registerMethod("setPosition", &Target::setPosition); }
    void setPosition(lang::String name, float x, float y) { sum += x + y + static_cast<float>(name.length()); }
    float sum = 0;
};

void runLoop(benchmark::State& bench, const char* setup, const char* call) {
    lua::LuaState state;
    Target target(&state);
    std::string text = std::string(setup) + "\nfor i = 1, " + std::to_string(CALLS_PER_CHUNK) + " do " + call + " end";
    for (auto _ : bench) {
        io::ByteArrayInputStream in(text.data(), static_cast<int>(text.size()));
        state.runChunk(&in, "bench.lua", &target);
    }
    benchmark::DoNotOptimize(target.sum);
    bench.counters["per_call"] =
        benchmark::Counter(static_cast<double>(CALLS_PER_CHUNK),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_NativeCall_SNN(benchmark::State& bench) { runLoop(bench, "", "setPosition('bird', i, 2)"); }
BENCHMARK(BM_NativeCall_SNN)->Unit(benchmark::kMillisecond);

void BM_LuaFunctionCall_SNN(benchmark::State& bench) {
    runLoop(bench, "local function f(name, x, y) end", "f('bird', i, 2)");
}
BENCHMARK(BM_LuaFunctionCall_SNN)->Unit(benchmark::kMillisecond);

const char* const FRAME_SCRIPT = R"(
    local math = _G.math
    local objects = {}
    function setup(n)
        for i = 1, n do
            objects[i] = { name = "block" .. i, x = (i % 40) * 1.1, y = math.floor(i / 40) * 1.02,
                           vx = 0, vy = 0, health = 100, material = (i % 3 == 0) and "wood" or "stone" }
        end
    end
    local function damage(o, amount)
        if o.material == "wood" then amount = amount * 1.5 end
        o.health = math.max(0, o.health - amount)
        return o.health == 0
    end
    function update(dt)
        local blastX, blastY = 20, 5
        for i = 1, #objects do
            local o = objects[i]
            o.vy = o.vy + 9.81 * dt
            o.x, o.y = o.x + o.vx * dt, o.y + o.vy * dt
            if o.y > 40 then o.y, o.vy = 40, -o.vy * 0.5 end
            local dx, dy = o.x - blastX, o.y - blastY
            local d = math.sqrt(dx * dx + dy * dy)
            if d < 8 then damage(o, 8 - d) end
            if i % 10 == 0 then setPosition(o.name, o.x, o.y) end
        end
    end
)";

void BM_ScriptFrame(benchmark::State& bench) {
    lua::LuaState state;
    Target target(&state);
    io::ByteArrayInputStream in(FRAME_SCRIPT, static_cast<int>(std::strlen(FRAME_SCRIPT)));
    state.runChunk(&in, "frame.lua", &target);
    target.call("setup", static_cast<double>(bench.range(0)));
    for (auto _ : bench)
        target.call("update", 1.0 / 60);
    benchmark::DoNotOptimize(target.sum);
}
BENCHMARK(BM_ScriptFrame)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace
