// A PCM format: channel count, sample size and rate, and the figures derived
// from them. Also the raw format record that in-memory clips are made from.
#pragma once

namespace audio {

struct AudioFormat {
    int channels = 0;
    int bitsPerSample = 0;
    int samplesPerSecond = 0;

    // Bytes of one sample frame (every channel once).
    int blockAlign() const { return channels * bitsPerSample / 8; }
    int bytesPerSecond() const { return blockAlign() * samplesPerSecond; }

    // The device ring: 50 ms of sound, rounded up to whole sample frames
    // (the division by 20 truncates first).
    int ringSize() const;

    // One of the rates the devices accept (8000 ... 96000).
    static bool isSupportedRate(int samplesPerSecond);

    // Throws Exception "Unsupported count of channels while creating {device}",
    // then the bits message, then the rate message, in that order; device is
    // "AudioOutput" or "AudioInput".
    void checkDeviceFormat(const char* device) const;
};

} // namespace audio
