// The recording input the scripts create: a handle over AudioInputImpl.
#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioInputImpl.h"
#include "lang/Object.h"

namespace audio {

class AudioInput : public lang::Object {
public:
    // Checks the format (Exception "Unsupported count of channels while
    // creating AudioInput", then the bits and the rate messages), then opens
    // the default recording device. A missing device is not an error: start
    // then returns false.
    explicit AudioInput(const AudioFormat& format);
    // The same checks, over a device the caller opened (null for none).
    AudioInput(const AudioFormat& format, lang::Ptr<AudioCaptureDevice> device);
    ~AudioInput() override;

    bool start() { return m_impl->start(); }
    void stop() { m_impl->stop(); }
    AudioInputImpl* impl() const { return m_impl.get(); }

private:
    lang::Ptr<AudioInputImpl> m_impl;
};

} // namespace audio
