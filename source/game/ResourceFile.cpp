/*
 * Loads a resource file's bytes into memory, from disk or from a caller's buffer, and gives its
 * parsers header, chunk, count and path helpers. Both constructors bind m_in to m_bytes, so every
 * read goes through the in-memory stream, which names the file in its messages.
 */
#include "game/ResourceFile.h"

#include "io/FileInputStream.h"
#include "io/PathName.h"
#include "lang/Throwable.h"

namespace game {

ResourceFile::ResourceFile(const lang::String& fileName) : m_name(fileName), m_in(&m_bytes) {
    m_bytes.name = fileName;
    io::FileInputStream file(fileName);
    // A negative available() is treated as an empty file, and a read that returns fewer bytes than
    // announced throws instead of leaving a partly filled buffer.
    int size = file.available();
    if (size < 0)
        size = 0;
    m_bytes.setData(nullptr, size);
    int got = size > 0 ? file.read(m_bytes.data(), size) : 0;
    if (got != size)
        throw lang::IOException(lang::Format("Unexpected end of file in {0}.", fileName));
}

ResourceFile::ResourceFile(const lang::String& name, const void* data, int size) : m_name(name), m_in(&m_bytes) {
    m_bytes.name = name;
    m_bytes.setData(data, size);
}

bool ResourceFile::readHeader() {
    // Without the magic, the stream is put back at its first byte, so the caller reads the file
    // from the start in another layout.
    if (m_in.readInt() != MAGIC) {
        m_in.seek(0, 0);
        return false;
    }
    // The unsigned comparison makes a negative length compare as huge: -1 becomes 4294967295, so
    // it is rejected.
    uint32_t length = static_cast<uint32_t>(m_in.readInt());
    if (static_cast<uint32_t>(m_in.available()) < length)
        throw lang::IOException(lang::Format("Malformed TUV8 file: {0}", m_name));
    return true;
}

lang::String ResourceFile::imagePath(const lang::String& imageName) const {
    if (imageName.empty())
        throw lang::IOException(lang::Format("Missing image name in {0}", m_name));
    // For a file a/b/sheet.dat that names img.png, the result is a/b/img.png.
    return io::PathName(io::PathName(m_name).parent().toString(), imageName).toString();
}

void ResourceFile::readChunk(int32_t* id, int32_t* size) {
    *id = m_in.readInt();
    *size = m_in.readInt();
}

void ResourceFile::skip(int32_t n) {
    if (n > 0)
        m_in.skip(n);
}

void ResourceFile::skipRest(int32_t size, int32_t consumed) {
    // For size 10 with 4 consumed, 6 bytes are skipped; if more was consumed than the size,
    // nothing is skipped.
    int64_t rest = static_cast<int64_t>(size) - consumed;
    if (rest > 0)
        m_in.skip(static_cast<int32_t>(rest));
}

int ResourceFile::readCount16() {
    int n = m_in.readShort();
    if (n < 0)
        throw lang::IOException(lang::Format("Invalid count {0} in {1}", n, m_name));
    return n;
}

void ResourceFile::endOfFile() { throw lang::IOException(lang::Format("Unexpected end of file in {0}.", m_name)); }

} // namespace game
