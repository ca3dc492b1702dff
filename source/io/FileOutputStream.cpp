/*
 * Writes bytes to a file through stdio and counts them in m_written, which only feeds the failure
 * message of close(). After close() m_file is null, so writing any bytes throws and the destructor
 * has nothing left to close.
 */
#include "io/FileOutputStream.h"

#include "io/IOException.h"
#include "io/NumberText.h"
#include "lang/Debug.h"

namespace io {

FileOutputStream::FileOutputStream(const lang::String& name) : m_name(name) {
    m_file = std::fopen(name.c_str(), "wb");
    if (!m_file)
        throw FileNotFoundException(lang::Format("Failed to open {0} for writing", name));
}

FileOutputStream::~FileOutputStream() {
    if (m_file && std::fclose(m_file) != 0)
        lang::debugPrint("Failed to close %s\n", m_name.c_str());
}

int FileOutputStream::write(const void* buffer, int n) {
    if (n <= 0)
        return 0;
    if (!m_file)
        throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_name, numberText(n)));
    size_t put = std::fwrite(buffer, 1, static_cast<size_t>(n), m_file);
    if (put < static_cast<size_t>(n) && std::ferror(m_file))
        throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_name, numberText(n)));
    m_written += static_cast<long long>(put);
    return static_cast<int>(put);
}

void FileOutputStream::close() {
    if (!m_file)
        return;
    FILE* file = m_file;
    // m_file is cleared before anything can throw, so a failed close still leaves the stream
    // closed; fclose is evaluated before failed, so it runs even after a failed flush.
    m_file = nullptr;
    bool failed = std::fflush(file) != 0 || std::ferror(file);
    failed = std::fclose(file) != 0 || failed;
    if (failed)
        throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_name, numberText(m_written)));
}

} // namespace io
