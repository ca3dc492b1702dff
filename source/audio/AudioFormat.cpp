/*
 * Derives the device ring size from a format and checks the format against the channel counts,
 * sample sizes and rates the devices accept. The check throws on the first mismatch.
 */
#include "audio/AudioFormat.h"

#include "lang/Throwable.h"

namespace audio {

namespace {

const int RATES[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 64000, 88200, 96000};

} // namespace

int AudioFormat::ringSize() const {
    int align = blockAlign();
    // Example: 11025 Hz stereo 16-bit has an align of 4, and 11025*4/20 truncates to 2205, which
    // rounds up to 2208. At 44100 Hz stereo, 8820 is already a multiple of 4.
    int bytes = samplesPerSecond * align / 20;
    // A zero or negative frame size would divide by zero in the rounding below, so the unrounded
    // figure is returned as is.
    if (align <= 0)
        return bytes;
    return (bytes + align - 1) / align * align;
}

bool AudioFormat::isSupportedRate(int samplesPerSecond) {
    for (int rate : RATES)
        if (rate == samplesPerSecond)
            return true;
    return false;
}

void AudioFormat::checkDeviceFormat(const char* device) const {
    if (channels < 1 || channels > 2)
        throw lang::Exception(lang::Format(lang::String("Unsupported count of channels while creating ") + device));
    if (bitsPerSample != 8 && bitsPerSample != 16)
        throw lang::Exception(lang::Format(lang::String("Unsupported bits per sample while creating ") + device));
    if (!isSupportedRate(samplesPerSecond))
        throw lang::Exception(lang::Format(lang::String("Unsupported samples per second while creating ") + device));
}

} // namespace audio
