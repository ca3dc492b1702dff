#pragma once
// Input stream over a file. When a file bundle is installed and knows the name,
// the bytes come from the bundle's data file, limited to the entry's region.

#include "io/InputStream.h"

#include <cstdio>

namespace io {

class FileInputStream : public InputStream {
public:
    // Throws IOException "Failed to open {0}" / "Failed to seek {0}".
    explicit FileInputStream(const lang::String& name);
    ~FileInputStream() override;

    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    int read(void* buffer, int n) override;
    int skip(int n) override;
    // Inside a bundle region a target outside the region is refused (false),
    // so reads can never run into the neighbouring entries. Never throws.
    bool seek(int offset, int origin) override;
    int available() override;
    lang::String toString() override { return m_name; }

    // True when the bytes come from a bundle entry.
    bool isBundled() const { return m_remaining >= 0; }

    // Whether a stream of that name would open: the installed bundle knows the
    // name (and its data file opens), or the name is a readable file that is
    // not a folder. Never throws, so it can ask about files that may be absent.
    static bool canOpen(const lang::String& name);

    // A name as shown in open failures: longer than 128 characters, it becomes
    // "... " followed by its last 124 characters.
    static lang::String displayName(const lang::String& name);

    // fopen in binary read mode that refuses a folder (null, as for a missing
    // file): on Linux a folder opens like a file and fails only on the first
    // read, after available() has answered a huge size.
    static FILE* openFile(const lang::String& path);

private:
    FILE* m_file = nullptr;
    lang::String m_name;
    int m_regionStart = 0;
    int m_regionSize = 0;
    int m_remaining = -1; // -1: plain file, unbounded
};

} // namespace io
