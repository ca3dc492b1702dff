#include "audio/sdl/SdlOutputDevice.h"

#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <SDL.h>

#include <cmath>

namespace audio::sdl {

namespace {

constexpr int FULL_GAIN = 65536;

// SDL takes audio from the queue a device buffer at a time; a buffer of at
// most a quarter of the ring keeps the queue from running dry between two
// top-ups (the ring is only 50 ms).
Uint16 bufferFrames(int ringBytes, int blockAlign) {
    int limit = ringBytes / (blockAlign > 0 ? blockAlign : 1) / 4;
    int frames = 32;
    while (frames * 2 <= limit && frames < 4096)
        frames *= 2;
    return static_cast<Uint16>(frames);
}

} // namespace

SdlOutputDevice::SdlOutputDevice(const AudioFormat& format, int ringBytes)
    : m_format(format), m_ring(static_cast<size_t>(ringBytes), 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        lang::debugPrint("SDL audio: %s\n", SDL_GetError());
        throw lang::Exception("DirectSoundCreate8 failed");
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = format.samplesPerSecond;
    want.format = format.bitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = bufferFrames(ringBytes, format.blockAlign());
    // No callback: the device plays what SDL_QueueAudio hands it, and SDL
    // converts our format to the hardware's itself.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        lang::debugPrint("SDL audio device: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw lang::Exception("AudioOutput creation failed");
    }
    m_silence = have.silence;
}

SdlOutputDevice::~SdlOutputDevice() {
    SDL_CloseAudioDevice(m_device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlOutputDevice::playPosition() {
    int ring = static_cast<int>(m_ring.size());
    if (!m_playing)
        return static_cast<int>(m_queued % static_cast<uint64_t>(ring));
    uint32_t pending = SDL_GetQueuedAudioSize(m_device);
    // An empty queue reads the same as a full ring; if the feeder fell that
    // far behind, a ring of silence restores the lead it needs.
    if (pending == 0 && queueSilence(ring))
        pending = static_cast<uint32_t>(ring);
    return static_cast<int>((m_queued - pending) % static_cast<uint64_t>(ring));
}

void SdlOutputDevice::lock(int offset, int bytes, RingRegions* regions) {
    splitRing(m_ring.data(), static_cast<int>(m_ring.size()), offset, bytes, regions);
}

void SdlOutputDevice::unlock(const RingRegions& regions) {
    for (int i = 0; i < 2; ++i)
        if (regions.bytes[i] > 0)
            queue(regions.data[i], regions.bytes[i]);
}

bool SdlOutputDevice::play() {
    SDL_ClearQueuedAudio(m_device);
    m_queued = 0;
    // A ring of silence leads the way: the feeder's 50 ms head start. (A
    // looping buffer would first replay what the ring held when it stopped;
    // after a pause that is stale sound.)
    if (!queueSilence(static_cast<int>(m_ring.size()))) {
        lang::debugPrint("SDL audio queue: %s\n", SDL_GetError());
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    m_playing = true;
    return true;
}

void SdlOutputDevice::stop() {
    SDL_PauseAudioDevice(m_device, 1);
    SDL_ClearQueuedAudio(m_device);
    m_playing = false;
}

void SdlOutputDevice::setVolume(int hundredthsOfDecibel) {
    m_volume.store(hundredthsOfDecibel);
    double gain = std::pow(10.0, hundredthsOfDecibel / 2000.0) * FULL_GAIN;
    m_gain.store(gain >= FULL_GAIN ? FULL_GAIN : static_cast<int>(gain));
}

bool SdlOutputDevice::queue(const uint8_t* data, int bytes) {
    if (SDL_QueueAudio(m_device, scaled(data, bytes), static_cast<Uint32>(bytes)) != 0)
        return false;
    m_queued += static_cast<uint64_t>(bytes);
    return true;
}

bool SdlOutputDevice::queueSilence(int bytes) {
    if (m_scaled.size() < static_cast<size_t>(bytes))
        m_scaled.resize(static_cast<size_t>(bytes));
    SDL_memset(m_scaled.data(), m_silence, static_cast<size_t>(bytes));
    if (SDL_QueueAudio(m_device, m_scaled.data(), static_cast<Uint32>(bytes)) != 0)
        return false;
    m_queued += static_cast<uint64_t>(bytes);
    return true;
}

const uint8_t* SdlOutputDevice::scaled(const uint8_t* data, int bytes) {
    int gain = m_gain.load();
    if (gain >= FULL_GAIN)
        return data;
    if (m_scaled.size() < static_cast<size_t>(bytes))
        m_scaled.resize(static_cast<size_t>(bytes));
    uint8_t* out = m_scaled.data();
    if (m_format.bitsPerSample == 16) {
        for (int i = 0; i + 1 < bytes; i += 2) {
            int sample = static_cast<int16_t>(data[i] | data[i + 1] << 8);
            int v = (sample * gain) >> 16;
            out[i] = static_cast<uint8_t>(v & 0xff);
            out[i + 1] = static_cast<uint8_t>((v >> 8) & 0xff);
        }
    } else {
        for (int i = 0; i < bytes; ++i)
            out[i] = static_cast<uint8_t>((((data[i] - 128) * gain) >> 16) + 128);
    }
    return out;
}

} // namespace audio::sdl
