// Writing of the engine's chunked resource files: "TUV8", the length of the
// rest, then chunks of a 4-byte identifier, a 32-bit size and the data. All
// integers big-endian; strings are a 16-bit byte count and UTF-8 bytes.
#pragma once

#include "lang/String.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tvhtool {

class ByteWriter {
public:
    void u8(int v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
    void i16(int v);
    void i32(int32_t v);
    // Throws IOException when the text does not fit a 16-bit count.
    void utf(const std::string& text);
    void raw(const void* data, size_t size);
    void tag(const char* id) { raw(id, 4); }
    // Appends a chunk: identifier, size, data.
    void chunk(const char* id, const ByteWriter& data);

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

// "TUV8", the length of chunks, then chunks.
std::vector<uint8_t> containerFile(const ByteWriter& chunks);

// Throws IOException "{what} {value} is out of range in {where}" unless
// the value fits a signed 16-bit field.
int16_t checkedInt16(long long value, const char* what, const std::string& where);

} // namespace tvhtool
