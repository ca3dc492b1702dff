/*
 * Opens SDL's default recording device in the requested format and keeps a private ring that
 * capturePosition fills from SDL's queue. lock hands out views of that ring. open and the
 * destructor pair the audio subsystem's init and quit, and start clears SDL's queue and resets the
 * position to 0.
 */
#include "audio/sdl/SdlCaptureDevice.h"

#include "lang/Debug.h"

#include <SDL.h>

namespace audio::sdl {

lang::Ptr<AudioCaptureDevice> SdlCaptureDevice::open(const AudioFormat& format, int ringBytes) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        lang::debugPrint("SDL audio: %s\n", SDL_GetError());
        return nullptr;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = format.samplesPerSecond;
    // Only 16 bits maps to signed 16-bit little-endian; any other depth asks for unsigned 8-bit.
    want.format = format.bitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = 256;
    // The second argument 1 opens a recording device. With no changes allowed, SDL converts to the
    // format asked for, so have is left unread.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (device == 0) {
        lang::debugPrint("SDL recording device: %s\n", SDL_GetError());
        // Quitting here keeps the subsystem's init and quit paired when no device opens.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return new SdlCaptureDevice(device, ringBytes);
}

SdlCaptureDevice::SdlCaptureDevice(uint32_t device, int ringBytes)
    : m_device(device), m_ring(static_cast<size_t>(ringBytes), 0) {}

SdlCaptureDevice::~SdlCaptureDevice() {
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlCaptureDevice::capturePosition() {
    int ring = static_cast<int>(m_ring.size());
    // At most half a ring per pass, so the position never comes round to
    // where the reader stands (which would read as nothing recorded); passes
    // come every eighth of a ring.
    int budget = ring / 2;
    while (budget > 0) {
        // For example, with a ring of 8820 and position 8000, the first room is 820. The position
        // then wraps to 0 and the next room is the rest of the budget.
        int room = ring - m_position < budget ? ring - m_position : budget;
        int got = static_cast<int>(SDL_DequeueAudio(m_device, m_ring.data() + m_position, static_cast<Uint32>(room)));
        if (got <= 0)
            break;
        m_position = (m_position + got) % ring;
        budget -= got;
    }
    return m_position;
}

void SdlCaptureDevice::lock(int offset, int bytes, RingRegions* regions) {
    splitRing(m_ring.data(), static_cast<int>(m_ring.size()), offset, bytes, regions);
}

bool SdlCaptureDevice::start() {
    SDL_ClearQueuedAudio(m_device);
    m_position = 0;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlCaptureDevice::stop() { SDL_PauseAudioDevice(m_device, 1); }

} // namespace audio::sdl
