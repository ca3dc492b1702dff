// Decoded PCM of a sound stream, read at any byte position: WAV files (PCM
// only), MP3 files through mpg123, and raw PCM.
#pragma once

#include "audio/AudioFormat.h"
#include "lang/Object.h"

#include <cstdint>
#include <memory>

namespace io {
class InputStream;
}

namespace audio {

class Mp3Decoder;

class AudioReader : public lang::Object {
public:
    // The io::FileFormat values of the file kinds a reader understands.
    enum Kind { KIND_RAW = 0, KIND_PCM = 13, KIND_MP3 = 14 };

    // KIND_PCM parses a WAV header, KIND_MP3 opens a decoder and reads up to
    // the first frame, KIND_RAW takes the stream as PCM with every format field
    // 0. Any other kind, and a header that cannot be used, throws. The stream
    // stays the caller's and must outlive the reader.
    AudioReader(io::InputStream* stream, int kind);
    // Raw PCM of the given format: the whole stream from its current position.
    AudioReader(io::InputStream* stream, const AudioFormat& raw);
    ~AudioReader() override;

    // Copies up to bytes bytes of decoded PCM starting at byte position of the
    // data; returns the count copied, 0 at or past the end. Throws IOException
    // "Unsupported audio file format while reading {0}" for a raw-kind reader.
    int readAt(void* destination, int64_t position, int bytes);

    int kind() const { return m_kind; }
    int encoding() const { return m_encoding; }
    int channels() const { return m_channels; }
    int samplesPerSecond() const { return m_samplesPerSecond; }
    int bytesPerSecond() const { return m_bytesPerSecond; }
    int blockAlign() const { return m_blockAlign; }
    int bitsPerSample() const { return m_bitsPerSample; }
    // Bytes of PCM data; -1 for MP3, whose length is known only by decoding.
    int dataSize() const { return m_dataSize; }
    int dataStart() const { return m_dataStart; }
    AudioFormat format() const { return AudioFormat{m_channels, m_bitsPerSample, m_samplesPerSecond}; }

private:
    io::InputStream* m_stream;
    int m_kind;
    int m_encoding = 0;
    int m_channels = 0;
    int m_samplesPerSecond = 0;
    int m_bytesPerSecond = 0;
    int m_blockAlign = 0;
    int m_bitsPerSample = 0;
    int m_dataSize = 0;
    int m_dataStart = 0;
    std::unique_ptr<Mp3Decoder> m_decoder;

    void parseWav();
    void readFormatChunk(uint32_t size);
    void skipChunk(uint32_t size);
    void readExactly(void* buffer, int bytes);
    void openMp3();
    int readPcm(void* destination, int64_t position, int bytes);
    [[noreturn]] void unsupported();
};

} // namespace audio
