// What the output and capture logic needs of a sound device: a looping ring
// buffer with a play (or capture) position, written (or read) through up to
// two regions at a time. The SDL backend (sdl/), the silent clock-driven one
// (null/) and the tests' fakes implement it.
//
// Threading: the feeder or capture thread calls the position, lock and unlock
// operations; the main thread calls play, stop and the volume operations,
// play and stop only while that thread is not running.
#pragma once

#include "audio/AudioFormat.h"
#include "lang/Object.h"

#include <cstdint>

namespace audio {

// A range of the ring: one region, or two when it wraps past the end.
struct RingRegions {
    uint8_t* data[2] = {nullptr, nullptr};
    int bytes[2] = {0, 0};

    int total() const { return bytes[0] + bytes[1]; }
};

// Volume of an output device in hundredths of a decibel: 0 is full level,
// -10000 is silence (-100 dB).
constexpr int DEVICE_VOLUME_SILENT = -10000;

class AudioOutputDevice : public lang::Object {
public:
    // Byte offset in the ring of the next byte the device will play.
    virtual int playPosition() = 0;
    // Write access to bytes bytes of the ring from offset, given back by unlock.
    virtual void lock(int offset, int bytes, RingRegions* regions) = 0;
    virtual void unlock(const RingRegions& regions) = 0;
    // Starts looping playback from the ring's beginning; false when the
    // device refuses.
    virtual bool play() = 0;
    virtual void stop() = 0;
    virtual void setVolume(int hundredthsOfDecibel) = 0;
    virtual int volume() = 0;
};

class AudioCaptureDevice : public lang::Object {
public:
    // Byte offset in the ring where the device will store the next byte.
    virtual int capturePosition() = 0;
    // Read access to bytes bytes of the ring from offset.
    virtual void lock(int offset, int bytes, RingRegions* regions) = 0;
    virtual void unlock(const RingRegions& regions) = 0;
    virtual bool start() = 0;
    virtual void stop() = 0;
};

// Splits bytes bytes of a ring of ringBytes at ring from offset into regions.
inline void splitRing(uint8_t* ring, int ringBytes, int offset, int bytes, RingRegions* regions) {
    if (bytes > ringBytes)
        bytes = ringBytes;
    int first = ringBytes - offset < bytes ? ringBytes - offset : bytes;
    regions->data[0] = ring + offset;
    regions->bytes[0] = first;
    regions->data[1] = bytes > first ? ring : nullptr;
    regions->bytes[1] = bytes - first;
}

// The default devices of the platform, each with a looping ring of ringBytes
// in format. TARVENHOLT_AUDIO=null picks the silent clock-driven output.
// openOutputDevice throws Exception "DirectSoundCreate8 failed" when no sound
// system answers and "AudioOutput creation failed" when the device refuses
// the ring; openCaptureDevice returns null when there is nothing to record
// from.
lang::Ptr<AudioOutputDevice> openOutputDevice(const AudioFormat& format, int ringBytes);
lang::Ptr<AudioCaptureDevice> openCaptureDevice(const AudioFormat& format, int ringBytes);

} // namespace audio
