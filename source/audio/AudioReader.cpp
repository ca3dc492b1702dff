/*
 * Exposes a sound stream as PCM that can be read at any byte position. The constructor chooses by
 * kind: for WAV it parses the header into format fields plus the data chunk's start and size, for
 * MP3 it opens an Mp3Decoder, and for raw it reads nothing. readAt then sends PCM readers to
 * readPcm, which seeks to dataStart plus the position and reads until it has the count or the
 * stream runs dry. MP3 readers go to the decoder instead. Header parsing relies on available()
 * giving the bytes left, because the data start is the total minus what remains.
 */
#include "audio/AudioReader.h"

#include "audio/Mp3Decoder.h"
#include "io/InputStream.h"
#include "io/NumberText.h"
#include "lang/Throwable.h"

#include <cstring>

namespace audio {

namespace {

// RIFF stores integers little-endian, so bytes 0x44 0xAC 0x00 0x00 read through le32 give 44100.
uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

uint32_t le32(const uint8_t* p) {
    return le16(p) | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

constexpr int WAVE_FORMAT_PCM = 1;
constexpr int WAVE_FORMAT_EXTENSIBLE = 0xFFFE;
constexpr uint32_t EXTENSIBLE_FMT_SIZE = 40;
constexpr int SUB_FORMAT_OFFSET = 24;

} // namespace

AudioReader::AudioReader(io::InputStream* stream, int kind) : m_stream(stream), m_kind(kind) {
    switch (kind) {
    case KIND_PCM:
        parseWav();
        break;
    case KIND_MP3:
        openMp3();
        break;
    case KIND_RAW:
        break;
    default:
        unsupported();
    }
}

// The data size is what available() reports, clamped to 0 when negative. m_dataStart stays 0, so
// readPcm seeks to the position itself.
AudioReader::AudioReader(io::InputStream* stream, const AudioFormat& raw)
    : m_stream(stream), m_kind(KIND_PCM), m_encoding(WAVE_FORMAT_PCM), m_channels(raw.channels),
      m_samplesPerSecond(raw.samplesPerSecond), m_bitsPerSample(raw.bitsPerSample) {
    // For example, a blockAlign of 4 at 44100 Hz gives 176400 bytes per second.
    m_blockAlign = raw.blockAlign();
    m_bytesPerSecond = m_blockAlign * m_samplesPerSecond;
    int available = stream->available();
    m_dataSize = available > 0 ? available : 0;
}

AudioReader::~AudioReader() {}

void AudioReader::unsupported() {
    throw lang::IOException(lang::Format("Unsupported audio file format while reading {0}", m_stream->toString()));
}

void AudioReader::readExactly(void* buffer, int bytes) {
    // This is a single read with no retry loop, so any short read throws, even when more bytes
    // would follow.
    if (m_stream->read(buffer, bytes) < bytes)
        throw lang::IOException(
            lang::Format("Failed to read {0} bytes from {1}", io::numberText(bytes), m_stream->toString()));
}

void AudioReader::parseWav() {
    // Taken before anything is read, so the data chunk's offset in the stream is this total minus
    // what is left at that point.
    int total = m_stream->available();
    uint8_t head[12];
    readExactly(head, 12);
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        throw lang::Exception("Only RIFF/WAVE sounds are currently supported");
    bool haveFormat = false;
    // Running out of chunks without meeting a data chunk is not an error: m_dataSize stays 0 and
    // every readAt returns 0.
    while (m_stream->available() >= 1) {
        uint8_t chunk[8];
        readExactly(chunk, 8);
        uint32_t size = le32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            readFormatChunk(size);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat)
                throw lang::Exception("Missing fmt chunk before data chunk in wav file");
            int left = m_stream->available();
            // For example, with total 1000 and 956 left after a 44-byte header, the data starts at
            // 44.
            m_dataStart = total - left;
            // A size that runs past the end of the file (a cut-off download,
            // a writer that never came back to fix the header) plays what is
            // there.
            m_dataSize = size > static_cast<uint32_t>(left) ? left : static_cast<int>(size);
            return;
        } else {
            skipChunk(size);
        }
        // RIFF keeps every chunk at an even offset: an odd size is followed
        // by one pad byte that belongs to no chunk.
        if (size & 1)
            m_stream->skip(1);
    }
}

void AudioReader::readFormatChunk(uint32_t size) {
    if (size < 16)
        throw lang::Exception(lang::Format("WAV fmt chunk of {0} bytes is shorter than 16 bytes in {1}",
                                           io::numberText(size), m_stream->toString()));
    // The extensible layout adds, after the 16 bytes every layout has, its
    // own size, valid bits, channel mask and a sub-format GUID whose first
    // two bytes are the encoding's tag.
    uint8_t fmt[EXTENSIBLE_FMT_SIZE];
    // A plain 16-byte chunk, or an 18-byte one with an extension size, is read whole. Past 40
    // bytes only the first 40 are kept and the rest is skipped, so the stream lands on the next
    // chunk.
    const uint32_t kept = size < EXTENSIBLE_FMT_SIZE ? size : EXTENSIBLE_FMT_SIZE;
    readExactly(fmt, static_cast<int>(kept));
    skipChunk(size - kept);
    int tag = static_cast<int>(le16(fmt));
    // An extensible tag in a chunk shorter than 40 bytes keeps 0xFFFE and is then rejected as not
    // PCM.
    if (tag == WAVE_FORMAT_EXTENSIBLE && kept == EXTENSIBLE_FMT_SIZE)
        tag = static_cast<int>(le16(fmt + SUB_FORMAT_OFFSET));
    if (tag != WAVE_FORMAT_PCM)
        throw lang::Exception(lang::Format("WAV was not PCM! RIFF AudioEncoding TwoCC value: 0x{0,x}", tag));
    m_encoding = tag;
    m_channels = static_cast<int>(le16(fmt + 2));
    // The top bit is masked so a huge header value still becomes a non-negative int.
    m_samplesPerSecond = static_cast<int>(le32(fmt + 4) & 0x7fffffff);
    m_bytesPerSecond = static_cast<int>(le32(fmt + 8) & 0x7fffffff);
    m_blockAlign = static_cast<int>(le16(fmt + 12));
    m_bitsPerSample = static_cast<int>(le16(fmt + 14));
}

void AudioReader::skipChunk(uint32_t size) {
    while (size > 0) {
        // Pieces are capped at 2^30 so an unsigned 32-bit size always fits skip's int argument. A
        // skip of 0 or less ends early, and the truncated chunk then ends parseWav's loop through
        // available().
        int piece = size > 0x40000000u ? 0x40000000 : static_cast<int>(size);
        int skipped = m_stream->skip(piece);
        if (skipped <= 0)
            return;
        size -= static_cast<uint32_t>(skipped);
    }
}

void AudioReader::openMp3() {
    m_decoder = std::make_unique<Mp3Decoder>(m_stream);
    m_channels = m_decoder->channels();
    m_samplesPerSecond = m_decoder->samplesPerSecond();
    m_bitsPerSample = m_decoder->bitsPerSample();
    // dataStart stays 0 here, and readAt never calls readPcm for this kind.
    m_dataSize = -1;
}

int AudioReader::readAt(void* destination, int64_t position, int bytes) {
    if (m_kind == KIND_PCM)
        return readPcm(destination, position, bytes);
    if (m_kind != KIND_MP3)
        unsupported();
    return m_decoder->read(destination, position, bytes);
}

int AudioReader::readPcm(void* destination, int64_t position, int bytes) {
    if (position < 0 || position >= m_dataSize || bytes <= 0)
        return 0;
    int64_t left = m_dataSize - position;
    // For example, a data size of 1000, position 900 and 200 bytes asked gives 100 wanted.
    int wanted = left < bytes ? static_cast<int>(left) : bytes;
    if (!m_stream->seek(m_dataStart + static_cast<int>(position), 0))
        return 0;
    int total = 0;
    while (total < wanted) {
        int got = m_stream->read(static_cast<uint8_t*>(destination) + total, wanted - total);
        // A read of 0 or less stops the loop, and the bytes gathered so far are returned.
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

} // namespace audio
