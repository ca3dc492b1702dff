#include "audio/AudioOutputImpl.h"

#include "lang/Func.h"

#include <cerrno>
#include <chrono>
#include <cstring>

#include <sys/resource.h>

namespace audio {

namespace {

// The feeder runs one step above the normal scheduling level where the
// system allows it (on Linux a nice value of -1 for this thread only); it
// works without, with a little more risk of a gap under load.
void raiseFeederPriority() {
    errno = 0;
    int current = getpriority(PRIO_PROCESS, 0);
    if (errno == 0)
        setpriority(PRIO_PROCESS, 0, current - 1);
}

} // namespace

AudioOutputImpl::AudioOutputImpl(const AudioFormat& format, lang::Ptr<AudioOutputDevice> device)
    : m_format(format), m_device(device), m_ringSize(format.ringSize()) {
    // An 8-bit ring starts at the unsigned midpoint (near silence); a 16-bit
    // one starts zeroed as the device delivers it.
    if (format.bitsPerSample == 8 && m_ringSize > 0) {
        RingRegions regions;
        m_device->lock(0, m_ringSize, &regions);
        for (int i = 0; i < 2; ++i)
            if (regions.bytes[i] > 0)
                std::memset(regions.data[i], 127, static_cast<size_t>(regions.bytes[i]));
        m_device->unlock(regions);
    }
}

AudioOutputImpl::~AudioOutputImpl() { stop(); }

bool AudioOutputImpl::start() {
    lang::MutexLock lock(m_mutex);
    if (m_running.load())
        return true;
    m_mixer.start();
    // Playback restarts at the ring's beginning, so writing does too.
    m_writePosition = 0;
    if (!m_device->play()) {
        m_mixer.stop();
        return false;
    }
    m_running.store(true);
    try {
        m_thread = new lang::Thread(lang::Func1<AudioOutputImpl>(this, &AudioOutputImpl::feed), true);
    } catch (...) {
        m_running.store(false);
        m_device->stop();
        m_mixer.stop();
        throw;
    }
    return true;
}

void AudioOutputImpl::stop() {
    lang::MutexLock lock(m_mutex);
    if (!m_running.load())
        return;
    {
        std::lock_guard<std::mutex> wake(m_wakeMutex);
        m_running.store(false);
    }
    m_wake.notify_all();
    m_thread->join();
    m_thread = nullptr;
    m_device->stop();
    m_mixer.stop();
    m_mixer.releaseFinished();
}

void AudioOutputImpl::setMasterVolume(float volume) {
    lang::MutexLock lock(m_mutex);
    float level = volume * 10000.0f - 10000.0f;
    int device = 0;
    if (!(level > DEVICE_VOLUME_SILENT))
        device = DEVICE_VOLUME_SILENT;
    else if (level < 0)
        device = static_cast<int>(level);
    m_device->setVolume(device);
}

float AudioOutputImpl::masterVolume() {
    lang::MutexLock lock(m_mutex);
    return static_cast<float>(m_device->volume() - DEVICE_VOLUME_SILENT) / 10000.0f;
}

int AudioOutputImpl::feedOnce() {
    int eighth = m_ringSize / 8;
    int free = m_device->playPosition() - m_writePosition;
    if (free < 0)
        free += m_ringSize;
    // Whole sample frames only, so a mono clip spread on two channels stays
    // in step.
    int align = m_format.blockAlign();
    free -= free % align;
    if (free < eighth || free <= 0)
        return eighth - free;
    RingRegions regions;
    m_device->lock(m_writePosition, free, &regions);
    for (int i = 0; i < 2; ++i)
        if (regions.bytes[i] > 0)
            fill(regions.data[i], regions.bytes[i]);
    m_writePosition = (m_writePosition + regions.total()) % m_ringSize;
    m_device->unlock(regions);
    return eighth;
}

void AudioOutputImpl::fill(uint8_t* destination, int bytes) {
    if (m_format.bitsPerSample == 16)
        m_mixer.mix16(m_format, destination, bytes);
    else
        m_mixer.mix8(m_format, destination, bytes);
}

// A plain 1 ms poll costs a few percent of a core while nothing needs
// writing; the feeder instead sleeps until about an eighth of the ring will
// have played (at least 1 ms), which keeps the same 50 ms ring and topping-up
// rule at a fraction of the cost.
void AudioOutputImpl::feed() {
    raiseFeederPriority();
    int bytesPerSecond = m_format.bytesPerSecond();
    while (m_running.load()) {
        int missing = feedOnce();
        long long micros = static_cast<long long>(missing) * 1000000 / bytesPerSecond;
        if (micros < 1000)
            micros = 1000;
        std::unique_lock<std::mutex> wake(m_wakeMutex);
        m_wake.wait_for(wake, std::chrono::microseconds(micros), [this] { return !m_running.load(); });
    }
}

} // namespace audio
