/*
 * Opens a file under the reading folder through FileInputStream::openFile and serves it with C
 * stdio. read returns short counts at end of file, seek maps origins 0, 1 and 2 to SEEK_SET,
 * SEEK_CUR and SEEK_END, and available measures what is left by seeking to the end and back.
 */
#include "io/AppDataInputStream.h"

#include "io/AppDataFolder.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "io/NumberText.h"
#include "io/PathName.h"

#include <climits>

namespace io {

AppDataInputStream::AppDataInputStream(const lang::String& name)
    : m_path(PathName(AppDataFolder::reading(), name).toString()) {
    m_file = FileInputStream::openFile(m_path);
    if (!m_file)
        throw IOException(lang::Format("Failed to open {0}", FileInputStream::displayName(m_path)));
}

AppDataInputStream::~AppDataInputStream() {
    if (m_file)
        std::fclose(m_file);
}

int AppDataInputStream::read(void* buffer, int n) {
    if (n <= 0)
        return 0;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(n), m_file);
    // A short count without a stream error means end of file, so the bytes read so far are
    // returned, possibly 0.
    if (got < static_cast<size_t>(n) && std::ferror(m_file))
        throw IOException(lang::Format("Failed to read {1} bytes from {0}", m_path, numberText(n)));
    return static_cast<int>(got);
}

bool AppDataInputStream::seek(int offset, int origin) {
    int whence;
    switch (origin) {
    case 0:
        whence = SEEK_SET;
        break;
    case 1:
        whence = SEEK_CUR;
        break;
    case 2:
        whence = SEEK_END;
        break;
    default:
        // Any other origin is refused without touching the file.
        return false;
    }
    return std::fseek(m_file, offset, whence) == 0;
}

int AppDataInputStream::available() {
    long pos = std::ftell(m_file);
    bool ok = pos >= 0 && std::fseek(m_file, 0, SEEK_END) == 0;
    long end = ok ? std::ftell(m_file) : -1;
    // The old position is restored so the next read continues where the previous one stopped.
    ok = ok && end >= 0 && std::fseek(m_file, pos, SEEK_SET) == 0;
    if (!ok || std::ferror(m_file))
        throw IOException(lang::Format("Failed to seek {0}", m_path));
    long left = end - pos;
    if (left < 0)
        return 0;
    // Stream sizes are int, so a larger remainder is reported as INT_MAX.
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

} // namespace io
