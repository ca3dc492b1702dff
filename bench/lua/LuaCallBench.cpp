// Cost of one call from a script into a registered native method of signature
// (S, N, N), the shape of setPosition and setVelocity. A Lua loop makes many
// calls; the counter reports the time per call. An empty Lua function called
// the same way gives the interpreter's own share for comparison.
#include "io/ByteArrayInputStream.h"
#include "lang/String.h"
#include "lua/LuaObject.h"
#include "lua/LuaState.h"

#include <benchmark/benchmark.h>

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

} // namespace
