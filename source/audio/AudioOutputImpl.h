// The output's ring-buffer logic: a feeder thread tops the device's 50 ms
// ring up with the mixer's output whenever an eighth of it has played.
//
// Threading: start, stop and the volume run on the main thread under the
// output's mutex; the feeder thread takes only the mixer's mutex (inside the
// mix), so the two never wait for each other in opposite orders. stop waits
// for the feeder to finish its pass before the device stops.
#pragma once

#include "audio/AudioDevice.h"
#include "audio/AudioFormat.h"
#include "audio/AudioMixer.h"
#include "lang/Mutex.h"
#include "lang/Object.h"
#include "lang/Thread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace audio {

class AudioOutputImpl : public lang::Object {
public:
    // Takes an open device whose ring is ringSize() bytes of format.
    AudioOutputImpl(const AudioFormat& format, lang::Ptr<AudioOutputDevice> device);
    // Stops first: no mix runs once the device and the mixer go.
    ~AudioOutputImpl() override;

    // Starts the mixer, the device's playback and the feeder thread; true when
    // running (also when it already was). A refused device start undoes the
    // rest and returns false.
    bool start();
    void stop();
    bool isRunning() const { return m_running.load(); }

    // 1.0 is full level, 0.0 is -100 dB; the device keeps hundredths of a
    // decibel, clamped to -10000..0.
    void setMasterVolume(float volume);
    float masterVolume();

    AudioMixer& mixer() { return m_mixer; }
    const AudioFormat& format() const { return m_format; }
    int ringSize() const { return m_ringSize; }
    int writePosition() const { return m_writePosition; }

    // One pass of the feeder: when at least an eighth of the ring is free,
    // mixes into all of the free part. Returns how many more bytes must play
    // before the next pass can write. Only the feeder thread calls it while
    // the output runs; tests drive it directly.
    int feedOnce();

private:
    AudioFormat m_format;
    AudioMixer m_mixer;
    lang::Ptr<lang::Thread> m_thread;
    lang::Mutex m_mutex;
    lang::Ptr<AudioOutputDevice> m_device;
    int m_writePosition = 0;
    int m_ringSize;
    std::atomic<bool> m_running{false};
    // Wakes the feeder early when the output stops.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;

    void feed();
    void fill(uint8_t* destination, int bytes);
};

} // namespace audio
