/*
 * Appends big-endian integers, length-counted strings and raw bytes to a growing byte vector.
 * chunk and containerFile frame a finished ByteWriter with a 4-byte tag and its 32-bit size, so
 * chunks are built in their own writer first.
 */
#include "ResourceWriter.h"

#include "lang/Throwable.h"

namespace tvhtool {

// Only the low 16 bits are written, high byte first: 0x1234 gives 12 34, and -1 gives FF FF.
void ByteWriter::i16(int v) {
    u8((v >> 8) & 0xFF);
    u8(v & 0xFF);
}

void ByteWriter::i32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    u8(static_cast<int>(u >> 24));
    u8(static_cast<int>((u >> 16) & 0xFF));
    u8(static_cast<int>((u >> 8) & 0xFF));
    u8(static_cast<int>(u & 0xFF));
}

void ByteWriter::utf(const std::string& text) {
    // 32767 keeps the count readable as a positive signed 16-bit value.
    if (text.size() > 32767)
        throw lang::IOException(
            lang::Format("Text of {0} bytes is too long for a resource string", static_cast<double>(text.size())));
    i16(static_cast<int>(text.size()));
    raw(text.data(), text.size());
}

void ByteWriter::raw(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void ByteWriter::chunk(const char* id, const ByteWriter& data) {
    tag(id);
    i32(static_cast<int32_t>(data.size()));
    raw(data.bytes().data(), data.size());
}

std::vector<uint8_t> containerFile(const ByteWriter& chunks) {
    ByteWriter file;
    file.tag("TUV8");
    file.i32(static_cast<int32_t>(chunks.size()));
    file.raw(chunks.bytes().data(), chunks.size());
    return file.bytes();
}

// -32768 and 32767 pass; 40000 throws with what, the value and where in the message.
int16_t checkedInt16(long long value, const char* what, const std::string& where) {
    if (value < -32768 || value > 32767)
        throw lang::IOException(
            lang::Format("{0} {1} is out of range in {2}", what, static_cast<double>(value), where.c_str()));
    return static_cast<int16_t>(value);
}

} // namespace tvhtool
