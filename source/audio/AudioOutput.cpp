/*
 * Builds the output's implementation once the format passes its check. The implementation runs
 * over either the default device, with a ring sized to the format, or a device the caller
 * provides.
 */
#include "audio/AudioOutput.h"

namespace audio {

namespace {

// The format is checked before any device is asked for.
AudioOutputImpl* openDefault(const AudioFormat& format) {
    format.checkDeviceFormat("AudioOutput");
    // The device's ring comes from the same format that AudioOutputImpl later derives its ring
    // size from, so both agree on the ring's length.
    lang::Ptr<AudioOutputDevice> device = openOutputDevice(format, format.ringSize());
    return new AudioOutputImpl(format, device);
}

AudioOutputImpl* openOver(const AudioFormat& format, const lang::Ptr<AudioOutputDevice>& device) {
    // Only the format is checked here; the caller's device is used as given.
    format.checkDeviceFormat("AudioOutput");
    return new AudioOutputImpl(format, device);
}

} // namespace

AudioOutput::AudioOutput(const AudioFormat& format) : m_impl(openDefault(format)) {}

AudioOutput::AudioOutput(const AudioFormat& format, lang::Ptr<AudioOutputDevice> device)
    : m_impl(openOver(format, device)) {}

AudioOutput::~AudioOutput() {}

} // namespace audio
