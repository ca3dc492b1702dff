// The sound output the scripts create: a handle over the platform's
// AudioOutputImpl, with the mixer's operations reached through it.
#pragma once

#include "audio/AudioFormat.h"
#include "audio/AudioOutputImpl.h"
#include "lang/Object.h"

namespace audio {

class AudioOutput : public lang::Object {
public:
    // Checks the format (Exception "Unsupported count of channels while
    // creating AudioOutput", then the bits and the rate messages) and opens the
    // default device; a device that cannot be opened throws and leaves nothing
    // behind. Created stopped.
    explicit AudioOutput(const AudioFormat& format);
    // The same checks, over a device the caller opened (tests, benchmarks).
    AudioOutput(const AudioFormat& format, lang::Ptr<AudioOutputDevice> device);
    ~AudioOutput() override;

    bool start() { return m_impl->start(); }
    void stop() { m_impl->stop(); }
    bool isRunning() const { return m_impl->isRunning(); }
    void setMasterVolume(float volume) { m_impl->setMasterVolume(volume); }
    float masterVolume() { return m_impl->masterVolume(); }

    AudioMixer& mixer() { return m_impl->mixer(); }
    const AudioFormat& format() const { return m_impl->format(); }
    AudioOutputImpl* impl() const { return m_impl.get(); }

private:
    lang::Ptr<AudioOutputImpl> m_impl;
};

} // namespace audio
