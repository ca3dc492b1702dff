/*
 * Builds test audio data and fake devices. fmtBody, pcm16 and wavFile lay out WAV bytes through
 * Wav, samples16 reads 16-bit samples back, and clip16 wraps samples in an AudioClip.
 * FakeOutputDevice and FakeCaptureDevice model a ring buffer whose position the test controls, and
 * a mutex guards the written bytes and the captured ring. The file helpers work under a scratch
 * folder for each process.
 */
#include "support/audio/AudioTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace audio_test {

// The block align is the bytes per frame, and the byte rate is rate × align. For example, 2
// channels of 16 bits at 44100 Hz give an align of 4 and 176400 bytes per second.
std::vector<uint8_t> fmtBody(int tag, int channels, int rate, int bits) {
    int align = channels * bits / 8;
    Wav w;
    w.u16(tag)
        .u16(channels)
        .u32(static_cast<uint32_t>(rate))
        .u32(static_cast<uint32_t>(rate * align))
        .u16(align)
        .u16(bits);
    return w.data;
}

std::vector<uint8_t> pcm16(const std::vector<int16_t>& samples) {
    Wav w;
    for (int16_t s : samples)
        w.u16(s);
    return w.data;
}

std::vector<int16_t> samples16(const uint8_t* bytes, int count) {
    // Low byte first, and count / 2 drops an odd trailing byte. For example, bytes 0x34 0x12 give
    // 0x1234.
    std::vector<int16_t> out(static_cast<size_t>(count / 2));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out;
}

std::vector<uint8_t> wavFile(int channels, int rate, int bits, const std::vector<uint8_t>& pcm) {
    Wav w;
    // The fmt chunk uses format tag 1, and the samples follow as the data chunk.
    w.riff().chunk("fmt ", fmtBody(1, channels, rate, bits)).chunk("data", pcm);
    return w.data;
}

lang::Ptr<audio::AudioClip> clip16(const std::vector<int16_t>& samples, int channels, int rate) {
    std::vector<uint8_t> bytes = pcm16(samples);
    return new audio::AudioClip(bytes.data(), static_cast<int>(bytes.size()), audio::AudioFormat{channels, 16, rate});
}

// Returns the position before advancing it by advancePerQuery, wrapping at the ring size. With 8
// ring bytes, position 6 and step 4, this call returns 6 and the next returns 2. A step of 0 keeps
// the position still.
int FakeOutputDevice::playPosition() {
    int ringBytes = static_cast<int>(ring.size());
    int now = position.load();
    int step = advancePerQuery.load();
    if (step > 0)
        position.store((now + step) % ringBytes);
    return now;
}

void FakeOutputDevice::lock(int offset, int bytes, audio::RingRegions* regions) {
    audio::splitRing(ring.data(), static_cast<int>(ring.size()), offset, bytes, regions);
}

void FakeOutputDevice::unlock(const audio::RingRegions& regions) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Both regions are appended in order, so a write that wraps past the ring's end is recorded as
    // one continuous stream. A region of 0 bytes adds nothing.
    for (int i = 0; i < 2; ++i)
        m_written.insert(m_written.end(), regions.data[i], regions.data[i] + regions.bytes[i]);
}

// Every call is counted, refused ones too. With refusePlay set, playing keeps whatever value it
// had.
bool FakeOutputDevice::play() {
    ++playCalls;
    if (refusePlay)
        return false;
    playing = true;
    return true;
}

std::vector<uint8_t> FakeOutputDevice::written() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy taken under the lock.
    return m_written;
}

void FakeCaptureDevice::record(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    int at = position;
    // Wraps at the ring's end. With 4 ring bytes, position 3 and two new bytes, they land at
    // indices 3 and 0 and the position becomes 1.
    for (uint8_t b : bytes) {
        ring[static_cast<size_t>(at)] = b;
        at = (at + 1) % static_cast<int>(ring.size());
    }
    position = at;
}

namespace {
// CTest runs every case as its own process, several at once: each process
// gets its own folders, removed when it ends.
struct ScratchRoot {
    // Sits under the working folder and is named by process id.
    std::filesystem::path path = std::filesystem::current_path() / "scratch" / ("run-" + std::to_string(getpid()));
    ~ScratchRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};
} // namespace

std::string scratchDir(const std::string& name) {
    // Created once per process; its destructor runs at exit and removes every folder made here.
    static ScratchRoot root;
    std::filesystem::path dir = root.path / name;
    // Emptied first, so each call returns an empty folder even if an earlier call left files
    // there.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Returns the raw status from std::system, not a decoded exit code.
int shell(const std::string& command) { return std::system(command.c_str()); }

} // namespace audio_test
