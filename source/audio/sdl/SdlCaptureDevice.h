// An SDL recording device standing in for a looping capture ring: each
// position query moves what SDL has recorded (SDL_DequeueAudio) into the
// ring, wrapping, and reports where the next byte will go.
#pragma once

#include "audio/AudioDevice.h"

#include <cstdint>
#include <vector>

namespace audio::sdl {

class SdlCaptureDevice : public AudioCaptureDevice {
public:
    // Returns null when SDL has no recording device that opens in format.
    static lang::Ptr<AudioCaptureDevice> open(const AudioFormat& format, int ringBytes);
    ~SdlCaptureDevice() override;

    int capturePosition() override;
    void lock(int offset, int bytes, RingRegions* regions) override;
    void unlock(const RingRegions&) override {}
    bool start() override;
    void stop() override;

private:
    SdlCaptureDevice(uint32_t device, int ringBytes);

    uint32_t m_device;
    std::vector<uint8_t> m_ring;
    int m_position = 0;
};

} // namespace audio::sdl
