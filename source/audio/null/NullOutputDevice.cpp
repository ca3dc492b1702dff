/*
 * Keeps a zeroed ring that the feeder writes into but nothing reads, and derives the play position
 * from the time since play.
 */
#include "audio/null/NullOutputDevice.h"

namespace audio::null {

NullOutputDevice::NullOutputDevice(const AudioFormat& format, int ringBytes)
    : m_format(format), m_ring(static_cast<size_t>(ringBytes), 0) {}

int NullOutputDevice::playPosition() {
    // Before play, and for an empty ring, the result is 0, which also avoids a modulo by zero.
    if (!m_playing || m_ring.empty())
        return 0;
    int64_t micros =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_started).count();
    // For example, 10000 µs at 44100 Hz is 441 frames. With a block of 4 that is 1764 bytes,
    // wrapped to the ring.
    int64_t frames = micros * m_format.samplesPerSecond / 1000000;
    return static_cast<int>(frames * m_format.blockAlign() % static_cast<int64_t>(m_ring.size()));
}

void NullOutputDevice::lock(int offset, int bytes, RingRegions* regions) {
    splitRing(m_ring.data(), static_cast<int>(m_ring.size()), offset, bytes, regions);
}

bool NullOutputDevice::play() {
    // Restarting the clock puts the position back at ring offset 0.
    m_started = std::chrono::steady_clock::now();
    m_playing = true;
    return true;
}

} // namespace audio::null
