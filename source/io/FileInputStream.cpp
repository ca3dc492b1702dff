/*
 * Reads bytes either from a plain file or from one region of a bundle's data file. The constructor
 * chooses the mode: when the installed FileBundle finds the name, m_regionStart, m_regionSize and
 * m_remaining describe that entry, and reads, skips and seeks stay inside it. Otherwise
 * m_remaining stays -1 and the calls go straight to the FILE.
 */
#include "io/FileInputStream.h"

#include "io/FileBundle.h"
#include "io/IOException.h"
#include "io/NumberText.h"

#include <climits>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace io {

lang::String FileInputStream::displayName(const lang::String& name) {
    if (name.length() <= 128)
        return name;
    // For a 200-character name this keeps characters 76 to 199, so the result is 128 characters
    // long.
    return lang::String("... ") + name.substring(name.length() - 124);
}

FILE* FileInputStream::openFile(const lang::String& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    struct stat info;
    if (file && (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode))) {
        std::fclose(file);
        file = nullptr;
    }
    return file;
}

FileInputStream::FileInputStream(const lang::String& name) : m_name(name) {
    lang::String path = name;
    if (const FileBundle* bundle = FileBundle::installed()) {
        if (const FileDescriptor* entry = bundle->find(name)) {
            path = entry->dataFile;
            m_regionStart = entry->offset;
            // A negative size gives an empty region rather than an unbounded one; setting
            // m_remaining switches the stream into bundled mode.
            m_regionSize = entry->size < 0 ? 0 : entry->size;
            m_remaining = m_regionSize;
        }
    }
    m_file = openFile(path);
    if (!m_file)
        throw IOException(lang::Format("Failed to open {0}", displayName(name)));
    // A negative offset in the index cannot name a region: refuse it rather
    // than read the data file from its start.
    if (m_regionStart < 0 || (m_regionStart >= 1 && std::fseek(m_file, m_regionStart, SEEK_SET) != 0)) {
        // A constructor that throws gets no destructor call, so the file is closed here.
        std::fclose(m_file);
        m_file = nullptr;
        throw IOException(lang::Format("Failed to seek {0}", name));
    }
}

bool FileInputStream::canOpen(const lang::String& name) {
    lang::String path = name;
    if (const FileBundle* bundle = FileBundle::installed()) {
        if (const FileDescriptor* entry = bundle->find(name)) {
            if (entry->offset < 0)
                return false;
            path = entry->dataFile;
        }
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode) && access(path.c_str(), R_OK) == 0;
}

FileInputStream::~FileInputStream() {
    if (m_file)
        std::fclose(m_file);
}

int FileInputStream::read(void* buffer, int n) {
    // Example: in a 100-byte region with 90 bytes read, read(buf, 50) asks fread for 10; at the
    // region end n becomes 0.
    if (m_remaining >= 0 && n > m_remaining)
        n = m_remaining;
    if (n <= 0)
        return 0;
    size_t got = std::fread(buffer, 1, static_cast<size_t>(n), m_file);
    // A short count with no error flag means the end of the file, and it is returned as it is.
    if (got < static_cast<size_t>(n) && std::ferror(m_file))
        throw IOException(lang::Format("Failed to read {1} bytes from {0}", m_name, numberText(n)));
    if (m_remaining > 0)
        m_remaining -= static_cast<int>(got);
    return static_cast<int>(got);
}

int FileInputStream::skip(int n) {
    // In bundled mode available() is m_remaining, so a skip cannot leave the region; for a plain
    // file it measures to the end of the file.
    int left = available();
    if (n > left)
        n = left;
    if (n <= 0)
        return 0;
    if (std::fseek(m_file, n, SEEK_CUR) != 0)
        throw IOException(lang::Format("Failed to skip {1} bytes from {0}", m_name, numberText(n)));
    if (m_remaining > 0)
        m_remaining -= n;
    return n;
}

bool FileInputStream::seek(int offset, int origin) {
    if (m_remaining < 0) {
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
            return false;
        }
        return std::fseek(m_file, offset, whence) == 0;
    }
    // Positions are relative to the region: with start 1000, size 200 and 150 remaining, current
    // is 50; seek(10, 1) moves the file to 1060 and leaves 140.
    long long current = static_cast<long long>(m_regionSize) - m_remaining;
    long long target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = current + offset;
        break;
    case 2:
        target = static_cast<long long>(m_regionSize) + offset;
        break;
    default:
        return false;
    }
    // A target equal to the size is accepted; the stream then sits at the region end with 0 left.
    if (target < 0 || target > m_regionSize)
        return false;
    if (std::fseek(m_file, static_cast<long>(m_regionStart + target), SEEK_SET) != 0)
        return false;
    m_remaining = static_cast<int>(m_regionSize - target);
    return true;
}

int FileInputStream::available() {
    if (m_remaining >= 0)
        return m_remaining;
    // Saves the position, seeks to the end to measure, then restores the position, so the next
    // read starts where it would have.
    long pos = std::ftell(m_file);
    if (pos < 0 || std::fseek(m_file, 0, SEEK_END) != 0)
        throw IOException(lang::Format("Failed to seek {0}", m_name));
    long end = std::ftell(m_file);
    if (end < 0 || std::fseek(m_file, pos, SEEK_SET) != 0)
        throw IOException(lang::Format("Failed to seek {0}", m_name));
    long left = end - pos;
    if (left < 0)
        return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

} // namespace io
