// A silent output device: its ring "plays" at the format's byte rate by the
// monotonic clock, so the feeder and the mixer run as they would on real
// hardware, and nothing is heard. For machines and runs without sound
// (TARVENHOLT_AUDIO=null) and for measuring the feeder alone.
#pragma once

#include "audio/AudioDevice.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

namespace audio::null {

class NullOutputDevice : public AudioOutputDevice {
public:
    NullOutputDevice(const AudioFormat& format, int ringBytes);

    int playPosition() override;
    void lock(int offset, int bytes, RingRegions* regions) override;
    void unlock(const RingRegions&) override {}
    bool play() override;
    void stop() override { m_playing = false; }
    void setVolume(int hundredthsOfDecibel) override { m_volume.store(hundredthsOfDecibel); }
    int volume() override { return m_volume.load(); }

private:
    AudioFormat m_format;
    std::vector<uint8_t> m_ring;
    std::chrono::steady_clock::time_point m_started;
    bool m_playing = false;
    std::atomic<int> m_volume{0};
};

} // namespace audio::null
