// Lookup of 10,000 string keys: Hashtable<String, int> beside std::unordered_map.
#include "lang/Hashtable.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// 10,000 keys, each inserted once and looked up once per iteration.
const int KEYS = 10000;

// Builds names of the form sprite_NNNNN.png. Because 7919 shares no factor with 100000, i * 7919 %
// 100000 is distinct for each i below 10,000; for example, i = 2 gives sprite_15838.png.
std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    char name[32];
    for (int i = 0; i < KEYS; ++i) {
        std::snprintf(name, sizeof(name), "sprite_%05d.png", i * 7919 % 100000);
        keys.push_back(name);
    }
    return keys;
}

void BM_HashtableLookup(benchmark::State& state) {
    std::vector<std::string> raw = makeKeys();
    std::vector<lang::String> keys;
    for (const std::string& r : raw)
        keys.emplace_back(r.c_str(), static_cast<int>(r.size()));
    lang::Hashtable<lang::String, int> table;
    for (int i = 0; i < KEYS; ++i)
        table[keys[i]] = i;
    for (auto _ : state) {
        long sum = 0;
        for (const lang::String& k : keys)
            sum += *table.find(k);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * KEYS);
}

// The same keys in the same order, so both tables see identical lookups.
void BM_UnorderedMapLookup(benchmark::State& state) {
    std::vector<std::string> keys = makeKeys();
    std::unordered_map<std::string, int> table;
    for (int i = 0; i < KEYS; ++i)
        table[keys[i]] = i;
    for (auto _ : state) {
        long sum = 0;
        for (const std::string& k : keys)
            sum += table.find(k)->second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * KEYS);
}

} // namespace

BENCHMARK(BM_HashtableLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapLookup)->Unit(benchmark::kMicrosecond);
