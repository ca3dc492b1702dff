// The mixer and the feeder thread.
//
// BM_Mix16Voices: 16 looping 16-bit stereo clips at 44.1 kHz mixed into one
// second of output, in the pieces the feeder writes (an eighth of the 50 ms
// ring). core_fraction is the CPU time of that second as a fraction of one
// core; allocations counts every operator new during the timed mixes (a
// steady-state mix should make none).
//
// BM_FeederIdle: a started output on the silent clock-driven device with
// nothing playing, for three seconds; core_fraction is the process's CPU time
// over the wall time (the benchmark thread sleeps meanwhile), lowest_lead_ms
// the least sound that was still queued when the feeder came to top up.
// BM_FeederPlainPoll is the same ring fed by a thread that polls every
// millisecond, for comparison.
#include "AllocationCounter.h"
#include "audio/AudioOutputImpl.h"
#include "audio/null/NullOutputDevice.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include <sys/resource.h>

namespace {

const audio::AudioFormat FORMAT{2, 16, 44100};
const int IDLE_SECONDS = 3;

lang::Ptr<audio::AudioClip> noiseClip(int seconds, int seed) {
    std::vector<uint8_t> bytes(static_cast<size_t>(FORMAT.bytesPerSecond() * seconds));
    uint32_t x = static_cast<uint32_t>(seed) * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return new audio::AudioClip(bytes.data(), static_cast<int>(bytes.size()), FORMAT);
}

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Notes how much of the ring had played by the time the feeder looked.
class WatchedDevice : public audio::null::NullOutputDevice {
public:
    WatchedDevice(const audio::AudioFormat& format, int ring) : NullOutputDevice(format, ring), m_ring(ring) {}
    int playPosition() override {
        int position = NullOutputDevice::playPosition();
        int played = position - m_written;
        if (played < 0)
            played += m_ring;
        if (played > maxPlayed)
            maxPlayed = played;
        ++polls;
        return position;
    }
    void unlock(const audio::RingRegions& regions) override { m_written = (m_written + regions.total()) % m_ring; }
    bool play() override {
        m_written = 0;
        return NullOutputDevice::play();
    }
    std::atomic<int> maxPlayed{0};
    std::atomic<int> polls{0};

private:
    int m_ring;
    int m_written = 0;
};

void BM_Mix16Voices(benchmark::State& state) {
    audio::AudioMixer mixer;
    mixer.start();
    std::vector<lang::Ptr<audio::AudioClip>> clips;
    for (int i = 0; i < 16; ++i) {
        clips.push_back(noiseClip(2, i));
        mixer.play(clips.back().get(), 0.3f, true, 0);
    }
    const int piece = FORMAT.ringSize() / 8 / FORMAT.blockAlign() * FORMAT.blockAlign();
    const int second = FORMAT.bytesPerSecond();
    std::vector<uint8_t> out(static_cast<size_t>(piece));
    mixer.mix16(FORMAT, out.data(), piece); // the first mix takes the pending playbacks and grows the scratch
    long made = 0;
    double cpu = threadCpuSeconds();
    for (auto _ : state) {
        // Only the mixes count, not the framework's own bookkeeping.
        long before = bench::allocations();
        for (int done = 0; done < second; done += piece)
            mixer.mix16(FORMAT, out.data(), piece);
        made += bench::allocations() - before;
        benchmark::DoNotOptimize(out.data());
    }
    // Each iteration is one second of sound.
    state.counters["core_fraction"] = (threadCpuSeconds() - cpu) / static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(made);
}

template <class Feed>
void runIdle(benchmark::State& state, WatchedDevice* device, Feed&& feed) {
    for (auto _ : state) {
        double cpu = processCpuSeconds();
        auto start = std::chrono::steady_clock::now();
        feed();
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["core_fraction"] = (processCpuSeconds() - cpu) / wall;
    }
    int ring = FORMAT.ringSize();
    state.counters["lowest_lead_ms"] = (ring - device->maxPlayed.load()) * 1000.0 / FORMAT.bytesPerSecond();
    state.counters["polls_per_s"] = device->polls.load() / static_cast<double>(IDLE_SECONDS * state.iterations());
}

void BM_FeederIdle(benchmark::State& state) {
    lang::Ptr<WatchedDevice> device = new WatchedDevice(FORMAT, FORMAT.ringSize());
    audio::AudioOutputImpl output(FORMAT, device);
    runIdle(state, device.get(), [&] {
        output.start();
        std::this_thread::sleep_for(std::chrono::seconds(IDLE_SECONDS));
        output.stop();
    });
}

void BM_FeederPlainPoll(benchmark::State& state) {
    lang::Ptr<WatchedDevice> device = new WatchedDevice(FORMAT, FORMAT.ringSize());
    audio::AudioOutputImpl output(FORMAT, device);
    runIdle(state, device.get(), [&] {
        device->play();
        output.mixer().start();
        std::atomic<bool> running{true};
        std::thread poller([&] {
            while (running.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                output.feedOnce();
            }
        });
        std::this_thread::sleep_for(std::chrono::seconds(IDLE_SECONDS));
        running.store(false);
        poller.join();
        device->stop();
    });
}

} // namespace

BENCHMARK(BM_Mix16Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FeederIdle)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FeederPlainPoll)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
