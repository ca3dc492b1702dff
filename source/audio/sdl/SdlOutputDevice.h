// An SDL audio device standing in for a looping ring buffer. SDL is fed
// through its queue (SDL_QueueAudio): what we write into the ring is queued
// in order, and the bytes SDL has taken from the queue tell how far the ring
// has played.
//
// Master volume has no SDL counterpart on a queued device; it scales the
// samples as they are queued.
#pragma once

#include "audio/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace audio::sdl {

class SdlOutputDevice : public AudioOutputDevice {
public:
    // Throws Exception "DirectSoundCreate8 failed" when SDL has no working
    // audio system and "AudioOutput creation failed" when no device opens in
    // format.
    SdlOutputDevice(const AudioFormat& format, int ringBytes);
    ~SdlOutputDevice() override;

    int playPosition() override;
    void lock(int offset, int bytes, RingRegions* regions) override;
    void unlock(const RingRegions& regions) override;
    bool play() override;
    void stop() override;
    void setVolume(int hundredthsOfDecibel) override;
    int volume() override { return m_volume.load(); }

private:
    AudioFormat m_format;
    uint32_t m_device = 0;
    std::vector<uint8_t> m_ring;
    // A scaled copy of a region when the volume is below full level.
    std::vector<uint8_t> m_scaled;
    uint8_t m_silence;
    // Every byte queued since play, the initial ring included.
    uint64_t m_queued = 0;
    bool m_playing = false;
    std::atomic<int> m_volume{0};
    // Linear gain of the volume, 65536 = full level.
    std::atomic<int> m_gain{65536};

    bool queue(const uint8_t* data, int bytes);
    bool queueSilence(int bytes);
    const uint8_t* scaled(const uint8_t* data, int bytes);
};

} // namespace audio::sdl
