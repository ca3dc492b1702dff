/*
 * Wraps another input stream and counts the bytes read and skipped through it. Every typed read is
 * built on readFully, which throws when one read returns fewer than n bytes. Numbers are assembled
 * big-endian from bytes, and floating-point bit patterns are copied with memcpy. Both readUTF
 * forms take a signed 16-bit length from readShort first.
 */
#include "io/DataInputStream.h"

#include "io/IOException.h"
#include "io/NumberText.h"
#include "lang/UTFConverter.h"

#include <cstring>

namespace io {

namespace {

// The bytes 12 34 56 78 give 0x12345678.
uint32_t bigEndian32(const uint8_t* b) {
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}

} // namespace

DataInputStream::~DataInputStream() = default;

int DataInputStream::read(void* buffer, int n) {
    int got = m_in->read(buffer, n);
    m_bytesConsumed += got;
    return got;
}

int DataInputStream::skip(int n) {
    int got = m_in->skip(n);
    m_bytesConsumed += got;
    return got;
}

bool DataInputStream::seek(int offset, int origin) {
    if (!m_in->seek(offset, origin))
        return false;
    // Origin 0 makes the count the absolute offset. Origin 2 leaves it unchanged, since the end
    // position is not known here.
    if (origin == 0)
        m_bytesConsumed = offset;
    else if (origin == 1)
        m_bytesConsumed += offset;
    return true;
}

void DataInputStream::readFully(void* buffer, int n) {
    if (read(buffer, n) != n)
        throw IOException(lang::Format("Unexpected end of file in {0}.", toString()));
}

bool DataInputStream::readBoolean() { return readByte() != 0; }

int8_t DataInputStream::readByte() {
    uint8_t b;
    readFully(&b, 1);
    return static_cast<int8_t>(b);
}

char DataInputStream::readChar() { return static_cast<char>(readByte()); }

lang::String DataInputStream::readString(int n) {
    lang::String text;
    bool ended = false;
    // All n bytes are consumed even past the zero, so the stream stays at the end of the field.
    // For example, "AB\0C" with n 4 yields "AB" after consuming 4 bytes.
    for (int i = 0; i < n; ++i) {
        char c = readChar();
        if (c == 0)
            ended = true;
        else if (!ended)
            text.append(c);
    }
    return text;
}

double DataInputStream::readDouble() {
    uint8_t b[8];
    readFully(b, 8);
    // The first four bytes form the high word.
    uint64_t bits = (static_cast<uint64_t>(bigEndian32(b)) << 32) | bigEndian32(b + 4);
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

float DataInputStream::readFloat() {
    uint8_t b[4];
    readFully(b, 4);
    uint32_t bits = bigEndian32(b);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

int32_t DataInputStream::readInt() {
    uint8_t b[4];
    readFully(b, 4);
    return static_cast<int32_t>(bigEndian32(b));
}

int16_t DataInputStream::readShort() {
    uint8_t b[2];
    readFully(b, 2);
    // The bytes FF FE give 0xFFFE, which reads as -2.
    return static_cast<int16_t>((b[0] << 8) | b[1]);
}

char* DataInputStream::readUTF(char* buffer, int capacity) {
    int len = readShort();
    // Lengths of 0x8000 and above read as negative and are refused, so at most 32767 bytes are
    // accepted.
    if (len < 0)
        throw IOException(lang::Format("Invalid UTF-8 data in {0}.", toString()));
    // One byte must stay free for the terminator, so a capacity of 10 holds at most 9 bytes.
    if (len >= capacity)
        throw IOException(
            lang::Format("Too small buffer ({0}) for UTF-8 data in {1}.", numberText(capacity), toString()));
    readFully(buffer, len);
    buffer[len] = 0;
    return buffer;
}

lang::String DataInputStream::readUTF() {
    int len = readShort();
    if (len < 0)
        throw IOException(lang::Format("Invalid UTF-8 data in {0}.", toString()));
    if (len == 0)
        return lang::String();
    // m_scratch only grows and is reused by later calls.
    if (static_cast<int>(m_scratch.size()) < len + 1)
        m_scratch.resize(static_cast<size_t>(len) + 1);
    readFully(m_scratch.data(), len);
    m_scratch[static_cast<size_t>(len)] = 0;
    // The UTF-8 converter is built once, on the first call that reaches this line.
    static const lang::UTFConverter utf8(lang::UTFConverter::UTF8);
    return lang::String(m_scratch.data(), len, utf8);
}

} // namespace io
