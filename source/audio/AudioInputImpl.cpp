/*
 * Runs a capture thread that sleeps while capture is off. While capture is on, the thread wakes
 * about every eighth of the ring and copies into the record the bytes the device stored since the
 * last read position. start and stop change the capturing flag under the mutex and drive the
 * device. The destructor sets the quit flag, wakes the thread and joins it, and only then stops
 * the device.
 */
#include "audio/AudioInputImpl.h"

#include "lang/Func.h"

#include <chrono>
#include <cstring>

namespace audio {

AudioInputImpl::AudioInputImpl(const AudioFormat& format, lang::Ptr<AudioCaptureDevice> device)
    : m_format(format), m_device(device), m_ringSize(format.ringSize()), m_record(new RecordInfo()) {
    // The thread starts at once and blocks on the signal until capture starts or quit is set.
    m_thread = new lang::Thread(lang::Func1<AudioInputImpl>(this, &AudioInputImpl::run), true);
}

AudioInputImpl::~AudioInputImpl() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The flag is set under the mutex so the thread's wait predicate cannot miss it between
        // testing and sleeping.
        m_quit = true;
    }
    m_signal.notify_all();
    // The thread is joined before the device stops, so no captureOnce can still hold the ring when
    // it stops.
    m_thread->join();
    m_thread = nullptr;
    if (m_device && m_capturing)
        m_device->stop();
}

bool AudioInputImpl::start() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_device)
        return false;
    if (m_capturing)
        return true;
    // Reading restarts at the ring's beginning on every start.
    m_readPosition = 0;
    // If the device refuses, the capturing flag stays false and the thread keeps sleeping.
    if (!m_device->start())
        return false;
    m_capturing = true;
    // This wakes the thread from its first wait, which blocks for as long as capture is off.
    m_signal.notify_all();
    return true;
}

void AudioInputImpl::stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_capturing)
        return;
    m_capturing = false;
    m_device->stop();
}

bool AudioInputImpl::isCapturing() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_capturing;
}

std::vector<uint8_t> AudioInputImpl::recorded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_record->bytes;
}

void AudioInputImpl::captureOnce() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_capturing)
        return;
    // This is the number of bytes stored since the last pass, modulo the ring. Example: a
    // 2208-byte ring with a read position of 2000 and a capture position of 100 gives 100 - 2000 +
    // 2208 = 308.
    int waiting = m_device->capturePosition() - m_readPosition;
    if (waiting < 0)
        waiting += m_ringSize;
    if (waiting == 0)
        return;
    RingRegions regions;
    m_device->lock(m_readPosition, waiting, &regions);
    std::vector<uint8_t>& bytes = m_record->bytes;
    // The record is replaced rather than appended to, so it holds only this pass's bytes. The
    // resize sizes it for the two copies below.
    bytes.resize(static_cast<size_t>(regions.total()));
    if (regions.bytes[0] > 0)
        std::memcpy(bytes.data(), regions.data[0], static_cast<size_t>(regions.bytes[0]));
    if (regions.bytes[1] > 0)
        std::memcpy(bytes.data() + regions.bytes[0], regions.data[1], static_cast<size_t>(regions.bytes[1]));
    // The position advances by what the device actually granted and wraps at the ring's end.
    m_readPosition = (m_readPosition + regions.total()) % m_ringSize;
    m_device->unlock(regions);
}

// While capturing, one pass per eighth of the ring (a poll every millisecond
// would mostly find nothing new); while stopped the thread sleeps until start
// or destruction wakes it.
void AudioInputImpl::run() {
    int bytesPerSecond = m_format.bytesPerSecond();
    // Example: an 8820-byte ring at 176400 bytes per second gives 1102 bytes per eighth, and
    // 1102*1000000/176400 = 6247 microseconds.
    long long micros = bytesPerSecond > 0 ? static_cast<long long>(m_ringSize / 8) * 1000000 / bytesPerSecond : 0;
    // A zero rate gives 0, and tiny rings give less than a millisecond; both are raised to 1 ms.
    if (micros < 1000)
        micros = 1000;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The thread blocks while stopped, so an idle input costs no polling.
            m_signal.wait(lock, [this] { return m_quit || m_capturing; });
            if (m_quit)
                return;
            // The timed wait sets the pace, and only quit ends it early. A stop during the wait is
            // noticed by captureOnce, which then returns at once.
            m_signal.wait_for(lock, std::chrono::microseconds(micros), [this] { return m_quit; });
            if (m_quit)
                return;
        }
        // The mutex is released first because captureOnce takes it itself.
        captureOnce();
    }
}

} // namespace audio
