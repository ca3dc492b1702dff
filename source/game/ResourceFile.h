// Shared reading of the engine's binary resource files: the whole file is read
// into memory with one read and parsed from there.
#pragma once

#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "lang/String.h"

#include <cstdint>

namespace game {

class ResourceFile {
public:
    // "TUV8" read as a big-endian 32-bit value.
    static constexpr int32_t MAGIC = 0x54555638;

    // Reads the file (through the installed bundle when it has the name).
    // Throws the IOException of FileInputStream when it cannot be opened.
    explicit ResourceFile(const lang::String& fileName);
    // Parses bytes held by the caller (fuzzing, tests); name is used in messages.
    ResourceFile(const lang::String& name, const void* data, int size);

    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    io::DataInputStream& in() { return m_in; }
    const lang::String& fileName() const { return m_name; }

    // Reads the first 32-bit value. With the magic, also reads the length and
    // throws IOException "Malformed TUV8 file: {0}" when fewer bytes follow
    // (unsigned comparison); returns true. Without it, seeks back to 0 and
    // returns false.
    bool readHeader();

    // The path of an image the file names, relative to the file's folder.
    // An empty name would name the folder itself: IOException
    // "Missing image name in {0}".
    lang::String imagePath(const lang::String& imageName) const;

    // Identifier and size of the next chunk.
    void readChunk(int32_t* id, int32_t* size);
    // Skips n bytes of a chunk; a size reaching past the end skips to the end,
    // a negative size skips nothing.
    void skip(int32_t n);
    // Skips what is left of a chunk of size bytes after consumed of them were
    // read; sizes near the 32-bit limits cannot overflow.
    void skipRest(int32_t size, int32_t consumed);
    // Throws IOException "Invalid count {0} in {1}" for a negative count, so
    // that a corrupt file is reported instead of read as an empty one.
    int readCount16();
    // "Unexpected end of file in {0}." for data that stops early.
    [[noreturn]] void endOfFile();

    static constexpr int32_t id(const char (&text)[5]) {
        return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24) |
                                    (static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16) |
                                    (static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8) |
                                    static_cast<uint32_t>(static_cast<uint8_t>(text[3])));
    }

private:
    // Messages from readFully name the stream; they must name the file.
    class NamedBytes : public io::ByteArrayInputStream {
    public:
        lang::String name;
        lang::String toString() override { return name; }
    };

    lang::String m_name;
    NamedBytes m_bytes;
    io::DataInputStream m_in;
};

} // namespace game
