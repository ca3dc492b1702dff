/*
 * Creates the recording input's implementation only after the format passes its check. The
 * implementation runs either over the default capture device, with a ring sized to the format, or
 * over a device the caller supplies.
 */
#include "audio/AudioInput.h"

namespace audio {

namespace {

AudioInputImpl* openDefault(const AudioFormat& format) {
    // The format is checked first, so a bad format throws before any device is asked for.
    format.checkDeviceFormat("AudioInput");
    // A null device is passed on unchanged; the input then exists but start returns false.
    lang::Ptr<AudioCaptureDevice> device = openCaptureDevice(format, format.ringSize());
    return new AudioInputImpl(format, device);
}

AudioInputImpl* openOver(const AudioFormat& format, const lang::Ptr<AudioCaptureDevice>& device) {
    format.checkDeviceFormat("AudioInput");
    return new AudioInputImpl(format, device);
}

} // namespace

AudioInput::AudioInput(const AudioFormat& format) : m_impl(openDefault(format)) {}

AudioInput::AudioInput(const AudioFormat& format, lang::Ptr<AudioCaptureDevice> device)
    : m_impl(openOver(format, device)) {}

AudioInput::~AudioInput() {}

} // namespace audio
