// Shared pieces of the audio tests: WAV files built byte by byte, clips
// made from sample lists, fake devices whose ring the test reads, and
// scratch folders.
#pragma once

#include "audio/AudioClip.h"
#include "audio/AudioDevice.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace audio_test {

// Little-endian writer for hand-made RIFF files.
class Wav {
public:
    Wav& u8(int v) {
        data.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Wav& u16(int v) { return u8(v).u8(v >> 8); }
    Wav& u32(uint32_t v) { return u16(static_cast<int>(v & 0xffff)).u16(static_cast<int>(v >> 16)); }
    Wav& tag(const char* id) {
        for (int i = 0; i < 4; ++i)
            u8(id[i]);
        return *this;
    }
    Wav& bytes(const std::vector<uint8_t>& b) {
        data.insert(data.end(), b.begin(), b.end());
        return *this;
    }
    // A chunk with its declared size; an odd size gets its pad byte unless
    // pad is false.
    Wav& chunk(const char* id, const std::vector<uint8_t>& body, bool pad = true) {
        tag(id).u32(static_cast<uint32_t>(body.size())).bytes(body);
        if (pad && (body.size() & 1))
            u8(0);
        return *this;
    }
    Wav& riff() { return tag("RIFF").u32(0).tag("WAVE"); }
    std::vector<uint8_t> data;
};

// The 16 bytes of a "fmt " chunk.
std::vector<uint8_t> fmtBody(int tag, int channels, int rate, int bits);
// Signed 16-bit samples as little-endian bytes.
std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples);
std::vector<int16_t> samples16(const uint8_t* bytes, int count);
// A whole PCM WAV file: RIFF, "fmt ", "data".
std::vector<uint8_t> wavFile(int channels, int rate, int bits, const std::vector<uint8_t>& pcm);

// An in-memory clip of 16-bit samples.
lang::Ptr<audio::AudioClip> clip16(const std::vector<int16_t>& samples, int channels, int rate = 44100);

// A ring the test owns: it sets the play position and reads what the output
// wrote. Safe to drive from the test while a feeder thread runs.
class FakeOutputDevice : public audio::AudioOutputDevice {
public:
    explicit FakeOutputDevice(int ringBytes) : ring(static_cast<size_t>(ringBytes), 0) {}

    int playPosition() override;
    void lock(int offset, int bytes, audio::RingRegions* regions) override;
    void unlock(const audio::RingRegions& regions) override;
    bool play() override;
    void stop() override { playing = false; }
    void setVolume(int v) override { deviceVolume = v; }
    int volume() override { return deviceVolume; }

    // Every unlocked byte, in order.
    std::vector<uint8_t> written();

    std::vector<uint8_t> ring;
    std::atomic<int> position{0};
    // Each position query moves the play position on by this many bytes,
    // so that a feeder thread always finds room.
    std::atomic<int> advancePerQuery{0};
    std::atomic<bool> playing{false};
    bool refusePlay = false;
    std::atomic<int> playCalls{0};
    std::atomic<int> deviceVolume{0};

private:
    std::mutex m_mutex;
    std::vector<uint8_t> m_written;
};

class FakeCaptureDevice : public audio::AudioCaptureDevice {
public:
    explicit FakeCaptureDevice(int ringBytes) : ring(static_cast<size_t>(ringBytes), 0) {}

    // Writes bytes into the ring at the capture position, wrapping; the
    // position moves past all of them at once.
    void record(const std::vector<uint8_t>& bytes);

    int capturePosition() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return position;
    }
    void lock(int offset, int bytes, audio::RingRegions* regions) override {
        audio::splitRing(ring.data(), static_cast<int>(ring.size()), offset, bytes, regions);
    }
    void unlock(const audio::RingRegions&) override {}
    bool start() override {
        capturing = true;
        return true;
    }
    void stop() override { capturing = false; }

    std::vector<uint8_t> ring;
    int position = 0;
    std::atomic<bool> capturing{false};

private:
    std::mutex m_mutex;
};

// A fresh folder under the test's binary directory.
std::string scratchDir(const std::string& name);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readFile(const std::string& path);
// Runs a shell command; returns its exit status.
int shell(const std::string& command);

} // namespace audio_test
