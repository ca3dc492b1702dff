// Decryption throughput of the data-file cipher on a 1 MiB buffer.
#include "lang/BlockCipher.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// 1 MiB: 1,048,576 bytes.
const int SIZE = 1 << 20;

void decrypt(benchmark::State& state, bool hardware) {
    // setHardwareEnabled returns the prior setting, which is restored on both the skip path and
    // the normal exit.
    bool previous = lang::BlockCipher::setHardwareEnabled(hardware);
    if (hardware && !lang::BlockCipher::hardwareAccelerated()) {
        state.SkipWithError("no AES instructions");
        lang::BlockCipher::setHardwareEnabled(previous);
        return;
    }
    uint8_t key[32];
    // A fixed 32-byte key, so every run decrypts the same ciphertext.
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(i * 11);
    std::vector<uint8_t> plain(SIZE);
    for (int i = 0; i < SIZE; ++i)
        plain[i] = static_cast<uint8_t>(i);
    lang::BlockCipher cipher;
    // Encrypted once before the loop, so only decryptPadded is timed.
    lang::Array<uint8_t> enc = cipher.encryptPadded(key, plain.data(), SIZE - 1);
    for (auto _ : state) {
        lang::Array<uint8_t> dec = cipher.decryptPadded(key, enc.data(), enc.size());
        benchmark::DoNotOptimize(dec.data());
    }
    // Throughput counts the ciphertext size, padding included.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * enc.size());
    lang::BlockCipher::setHardwareEnabled(previous);
}

void BM_DecryptPortable(benchmark::State& state) { decrypt(state, false); }
void BM_DecryptHardware(benchmark::State& state) { decrypt(state, true); }

} // namespace

BENCHMARK(BM_DecryptPortable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptHardware)->Unit(benchmark::kMillisecond);
