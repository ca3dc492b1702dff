// Reading 1,000 small files through the file bundle against reading them as
// loose files, and loading the bundle index.

#include "io/FileBundle.h"
#include "io/FileInputStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// 1,000 files of 256 bytes, so pack0.dat ends up 256,000 bytes long.
constexpr int FILE_COUNT = 1000;
constexpr int FILE_SIZE = 256;

// Builds once: <root>/loose/fNNNN.dat as separate files, and <root>/packed with
// one data file and an index holding the same contents.
struct Fixture {
    std::string root;
    std::vector<std::string> looseNames;
    std::vector<std::string> packedNames;
    lang::Ptr<io::FileBundle> bundle;

    Fixture() {
        // mkdtemp replaces the XXXXXX in the array itself and returns it, giving a new directory
        // on each run.
        char pattern[] = "/tmp/tvh-bench-io-XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root + "/loose");
        std::filesystem::create_directories(root + "/packed");
        std::ofstream pack(root + "/packed/pack0.dat", std::ios::binary);
        std::ofstream index(root + "/packed/bundleIndex.idx", std::ios::binary);
        std::string content(FILE_SIZE, 'x');
        for (int i = 0; i < FILE_COUNT; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), "f%04d.dat", i);
            // Setting the first byte to i, which wraps modulo 256 as a char, makes neighbouring
            // files differ.
            content[0] = static_cast<char>(i);
            std::ofstream(root + "/loose/" + name, std::ios::binary).write(content.data(), FILE_SIZE);
            pack.write(content.data(), FILE_SIZE);
            // Index line: data file, name, byte offset and length; file 3 sits at offset 768.
            index << "pack0.dat," << name << "," << i * FILE_SIZE << "," << FILE_SIZE << "\n";
            looseNames.push_back(root + "/loose/" + name);
            // No file of this name exists in the packed directory, so opening one depends on the
            // installed bundle.
            packedNames.push_back(root + "/packed/" + name);
        }
        // Both streams are closed before load, so everything written has reached disk.
        pack.close();
        index.close();
        bundle = new io::FileBundle;
        bundle->load((root + "/packed").c_str(), (root + "/packed/bundleIndex.idx").c_str());
    }
    // Uninstalls the bundle before deleting the files it refers to; the error_code overload keeps
    // remove_all from throwing in a destructor.
    ~Fixture() {
        io::FileBundle::install(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// The function-local static is built on first use by whichever benchmark runs first, and destroyed
// at program exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// Opens each name, reads what available() reports into a FILE_SIZE buffer and sums the counts:
// 256,000 when every file reads in full.
long readAll(const std::vector<std::string>& names) {
    char buffer[FILE_SIZE];
    long total = 0;
    for (const std::string& name : names) {
        io::FileInputStream in(name.c_str());
        total += in.read(buffer, in.available());
    }
    return total;
}

void BM_ReadLooseFiles(benchmark::State& state) {
    Fixture& f = fixture();
    // No bundle is installed, so each open goes to the loose files on disk.
    io::FileBundle::install(nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(f.looseNames));
    state.SetItemsProcessed(state.iterations() * FILE_COUNT);
    state.SetBytesProcessed(state.iterations() * FILE_COUNT * FILE_SIZE);
}
BENCHMARK(BM_ReadLooseFiles)->Unit(benchmark::kMillisecond);

void BM_ReadThroughBundle(benchmark::State& state) {
    Fixture& f = fixture();
    // Installed for the timed loop and removed after it, so later benchmarks see only the disk.
    io::FileBundle::install(f.bundle.get());
    for (auto _ : state)
        benchmark::DoNotOptimize(readAll(f.packedNames));
    io::FileBundle::install(nullptr);
    state.SetItemsProcessed(state.iterations() * FILE_COUNT);
    state.SetBytesProcessed(state.iterations() * FILE_COUNT * FILE_SIZE);
}
BENCHMARK(BM_ReadThroughBundle)->Unit(benchmark::kMillisecond);

// Times find alone on the full packed paths; converting them to lang::String happens before the
// loop.
void BM_BundleLookup(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<lang::String> keys;
    for (const std::string& n : f.packedNames)
        keys.push_back(n.c_str());
    for (auto _ : state) {
        int found = 0;
        for (const lang::String& k : keys)
            found += f.bundle->find(k) != nullptr;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * FILE_COUNT);
}
BENCHMARK(BM_BundleLookup)->Unit(benchmark::kMicrosecond);

// Each iteration builds a new bundle and parses the whole 1,000-line index.
void BM_LoadIndex(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        lang::Ptr<io::FileBundle> b = new io::FileBundle;
        b->load((f.root + "/packed").c_str(), (f.root + "/packed/bundleIndex.idx").c_str());
        benchmark::DoNotOptimize(b->size());
    }
    state.SetItemsProcessed(state.iterations() * FILE_COUNT);
}
BENCHMARK(BM_LoadIndex)->Unit(benchmark::kMillisecond);

} // namespace
