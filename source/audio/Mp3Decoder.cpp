#include "audio/Mp3Decoder.h"

#include "io/InputStream.h"
#include "lang/Throwable.h"

#include <mpg123.h>

#include <cstdio>
#include <mutex>

namespace audio {

namespace {

// mpg123 is initialised once per process, by the first decoder. Its own
// documentation asks for no matching exit call while other handles may live,
// so the count only decides the first initialisation.
std::mutex libraryMutex;
int decoderCount = 0;

bool acquireLibrary() {
    std::lock_guard<std::mutex> lock(libraryMutex);
    if (decoderCount == 0 && mpg123_init() != MPG123_OK)
        return false;
    ++decoderCount;
    return true;
}

void releaseLibrary() {
    std::lock_guard<std::mutex> lock(libraryMutex);
    --decoderCount;
}

// Sample size of an mpg123 encoding; 0 for one the mixer cannot use.
int bitsOf(int encoding) {
    if ((encoding & MPG123_ENC_8) == MPG123_ENC_8)
        return 8;
    if (encoding & MPG123_ENC_16)
        return 16;
    if (encoding & MPG123_ENC_32)
        return 32;
    return 0;
}

} // namespace

Mp3Decoder::Mp3Decoder(io::InputStream* stream) : m_stream(stream) {
    if (!acquireLibrary())
        fail("Failed to initialize MPG123 while reading {0}");
    try {
        open();
        readHeader();
    } catch (...) {
        if (m_handle)
            mpg123_delete(m_handle);
        releaseLibrary();
        throw;
    }
}

Mp3Decoder::~Mp3Decoder() {
    mpg123_delete(m_handle);
    releaseLibrary();
}

void Mp3Decoder::fail(const char* message) {
    throw lang::IOException(lang::Format(lang::String(message), m_stream->toString()));
}

void Mp3Decoder::open() {
    int error = MPG123_OK;
    m_handle = mpg123_new(nullptr, &error);
    if (!m_handle || error != MPG123_OK)
        fail("Failed to allocate MPG123 while reading {0}");
    // The library's own notes on damaged frames would go to stderr; the
    // reader reports what matters through its results.
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_open_feed(m_handle) != MPG123_OK)
        fail("Failed to open MPG123 feed while reading {0}");
}

void Mp3Decoder::readHeader() {
    for (;;) {
        int got = m_stream->read(m_input, INPUT_PIECE);
        if (got <= 0)
            fail("Failed to read MP3 header while reading {0}");
        size_t done = 0;
        int result = mpg123_decode(m_handle, m_input, static_cast<size_t>(got), nullptr, 0, &done);
        if (result == MPG123_NEED_MORE)
            continue;
        if (result != MPG123_NEW_FORMAT)
            fail("Failed to read MP3 header while reading {0}");
        long rate = 0;
        int channels = 0, encoding = 0;
        mpg123_getformat(m_handle, &rate, &channels, &encoding);
        m_bits = bitsOf(encoding);
        if (m_bits == 0)
            fail("Invalid bits per sample while reading {0}");
        m_rate = static_cast<int>(rate);
        m_channels = channels;
        return;
    }
}

int Mp3Decoder::read(void* destination, int64_t position, int bytes) {
    if (bytes <= 0 || position < 0)
        return 0;
    if (position != m_position && !seekTo(position))
        return 0;
    int written = decode(static_cast<unsigned char*>(destination), bytes);
    m_position += written;
    return written;
}

// mpg123 cannot move in a fed stream by itself: feedseek tells where the
// next input must come from, and the decoder then skips to the exact sample
// frame as it decodes. A position inside a sample frame is reached by
// decoding and dropping the frame's first bytes.
bool Mp3Decoder::seekTo(int64_t position) {
    int frameBytes = m_bits / 8 * m_channels;
    if (frameBytes <= 0)
        return false;
    int64_t frame = position / frameBytes;
    off_t inputOffset = 0;
    off_t result = mpg123_feedseek(m_handle, static_cast<off_t>(frame), SEEK_SET, &inputOffset);
    // Only an undecodable stream can still ask for more here (the header was
    // read); the end of the stream ends the search either way.
    while (result == MPG123_NEED_MORE) {
        int got = m_stream->read(m_input, INPUT_PIECE);
        if (got <= 0)
            return false;
        mpg123_feed(m_handle, m_input, static_cast<size_t>(got));
        result = mpg123_feedseek(m_handle, static_cast<off_t>(frame), SEEK_SET, &inputOffset);
    }
    m_position = -1;
    if (result < 0 || inputOffset < 0 || inputOffset > 0x7fffffff || !m_stream->seek(static_cast<int>(inputOffset), 0))
        return false;
    m_position = frame * frameBytes;
    int inside = static_cast<int>(position - m_position);
    unsigned char dropped[64];
    if (inside > 0 && decode(dropped, inside) < inside)
        return false;
    m_position = position;
    return true;
}

int Mp3Decoder::decode(unsigned char* destination, int room) {
    size_t done = 0;
    int result = mpg123_decode(m_handle, nullptr, 0, destination, static_cast<size_t>(room), &done);
    int written = static_cast<int>(done);
    while (written < room && (result == MPG123_NEED_MORE || result == MPG123_NEW_FORMAT || result == MPG123_OK)) {
        int got = 0;
        if (result == MPG123_NEED_MORE) {
            got = m_stream->read(m_input, INPUT_PIECE);
            if (got <= 0)
                break;
        }
        done = 0;
        result = mpg123_decode(m_handle, got > 0 ? m_input : nullptr, static_cast<size_t>(got), destination + written,
                               static_cast<size_t>(room - written), &done);
        written += static_cast<int>(done);
        if (got == 0 && done == 0 && result != MPG123_NEED_MORE)
            break;
    }
    return written;
}

} // namespace audio
