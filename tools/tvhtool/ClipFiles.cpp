/*
 * Reads WAV or MP3 clips through the engine's AudioClip and either prints their format or writes
 * their samples as raw 16-bit PCM. decodeAll pulls every decoded byte through one cursor in 64 KiB
 * pieces. toSigned16 then either trims 16-bit data to whole samples or widens 8-bit samples.
 * printClipInfo decodes only MP3s, since a WAV reports its data size directly.
 */
#include "ClipFiles.h"
#include "ImageFiles.h"

#include "audio/AudioClip.h"
#include "io/FileFormat.h"
#include "lang/Throwable.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace tvhtool {

namespace {

// Every decoded byte of the clip, read through a cursor as the mixer does.
std::vector<uint8_t> decodeAll(audio::AudioClip& clip) {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> piece(65536);
    audio::AudioClipCursor cursor;
    // Stops at the first read that returns zero or less.
    for (int got; (got = clip.read(piece.data(), static_cast<int>(piece.size()), &cursor)) > 0;)
        bytes.insert(bytes.end(), piece.begin(), piece.begin() + got);
    return bytes;
}

std::vector<uint8_t> toSigned16(const std::vector<uint8_t>& pcm, int bits, const lang::String& path) {
    if (bits == 16)
        return std::vector<uint8_t>(pcm.begin(), pcm.begin() + static_cast<long>(pcm.size() / 2 * 2));
    if (bits != 8)
        throw lang::IOException(lang::Format("{0}: {1}-bit samples do not convert to 16 bits", path, bits));
    std::vector<uint8_t> out(pcm.size() * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Unsigned 8-bit centred on 128 becomes signed 16-bit: 0 gives -32768, 128 gives 0 and 255
        // gives 32512. The low byte is written first (little-endian).
        int sample = (pcm[i] - 128) * 256;
        out[2 * i] = static_cast<uint8_t>(sample & 0xff);
        out[2 * i + 1] = static_cast<uint8_t>((sample >> 8) & 0xff);
    }
    return out;
}

} // namespace

bool isClipFile(const lang::String& path) {
    io::FileFormat kind = io::fileFormat(path);
    return kind == io::FILEFORMAT_WAV || kind == io::FILEFORMAT_MP3;
}

void printClipInfo(const lang::String& path) {
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(path);
    io::FileFormat kind = io::fileFormat(path);
    bool mp3 = kind == io::FILEFORMAT_MP3;
    // Bytes per sample frame: 4 for 16-bit stereo, 1 for 8-bit mono. A zero here, as with fewer
    // than 8 bits, makes the printed frame count 0 instead of dividing by zero.
    int frameBytes = clip->bitsPerSample() / 8 * clip->channels();
    // An MP3's length is known only by decoding it.
    long long bytes = mp3 ? static_cast<long long>(decodeAll(*clip).size()) : clip->dataSize();
    std::printf("file: %s\nkind: %s\nchannels: %d\nrate: %d\nbits: %d\nframes: %lld\n", path.c_str(),
                io::fileFormatName(kind), clip->channels(), clip->samplesPerSecond(), clip->bitsPerSample(),
                frameBytes > 0 ? bytes / frameBytes : 0);
}

void convertClip(const lang::String& in, const lang::String& out) {
    lang::Ptr<audio::AudioClip> clip = new audio::AudioClip(in);
    std::vector<uint8_t> samples = toSigned16(decodeAll(*clip), clip->bitsPerSample(), in);
    writeFile(out, samples.data(), samples.size());
}

} // namespace tvhtool
