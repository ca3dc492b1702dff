// MP3 decoding through mpg123 in feed mode: the decoder is handed the bytes
// of a stream in 2048-byte pieces, so that an MP3 can come from any
// InputStream (a bundle entry, a memory copy) and be read at any sample frame.
#pragma once

#include <cstdint>

struct mpg123_handle_struct;

namespace io {
class InputStream;
}

namespace audio {

class Mp3Decoder {
public:
    // Reads the stream until the first frame's format is known. Throws
    // IOException with the stream's name for a library that cannot start or an
    // unusable header.
    explicit Mp3Decoder(io::InputStream* stream);
    ~Mp3Decoder();

    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    int channels() const { return m_channels; }
    int samplesPerSecond() const { return m_rate; }
    int bitsPerSample() const { return m_bits; }

    // Decodes up to bytes bytes of PCM starting at byte position of the
    // decoded data; returns the count written, 0 at or past the end (and when
    // the position cannot be reached: the end of the stream stops every
    // search). Reading on from where the last read ended needs no seek.
    int read(void* destination, int64_t position, int bytes);

private:
    static constexpr int INPUT_PIECE = 2048;

    io::InputStream* m_stream;
    mpg123_handle_struct* m_handle = nullptr;
    int m_channels = 0;
    int m_rate = 0;
    int m_bits = 0;
    // Byte position of the next decoded byte; -1 after a failed seek.
    int64_t m_position = 0;
    unsigned char m_input[INPUT_PIECE];

    void open();
    void readHeader();
    bool seekTo(int64_t position);
    int decode(unsigned char* destination, int room);
    [[noreturn]] void fail(const char* message);
};

} // namespace audio
