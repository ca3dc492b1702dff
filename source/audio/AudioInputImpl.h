// Capture from the recording device: a thread copies what the device has
// recorded into the ring since its last pass into a RecordInfo.
//
// Threading: the capture thread lives from creation to destruction and
// sleeps while capture is stopped; start, stop and reading the record run on
// the main thread. The mutex guards the record and the read position.
#pragma once

#include "audio/AudioDevice.h"
#include "audio/AudioFormat.h"
#include "audio/RecordInfo.h"
#include "lang/Object.h"
#include "lang/Thread.h"

#include <condition_variable>
#include <mutex>
#include <vector>

namespace audio {

class AudioInputImpl : public lang::Object {
public:
    // device may be null (no recording device): capture then never starts.
    AudioInputImpl(const AudioFormat& format, lang::Ptr<AudioCaptureDevice> device);
    ~AudioInputImpl() override;

    // Starts looping capture; false without a device or when it refuses.
    bool start();
    void stop();
    bool isCapturing();

    // A copy of the most recently captured bytes.
    std::vector<uint8_t> recorded();
    const AudioFormat& format() const { return m_format; }
    int ringSize() const { return m_ringSize; }

    // One pass of the capture thread; tests drive it directly.
    void captureOnce();

private:
    AudioFormat m_format;
    std::mutex m_mutex;
    std::condition_variable m_signal;
    bool m_quit = false;
    bool m_capturing = false;
    lang::Ptr<AudioCaptureDevice> m_device;
    int m_readPosition = 0;
    int m_ringSize;
    lang::Ptr<RecordInfo> m_record;
    lang::Ptr<lang::Thread> m_thread;

    void run();
};

} // namespace audio
