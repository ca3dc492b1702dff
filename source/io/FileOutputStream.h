#pragma once
// Output stream over a file opened for binary writing (created or truncated).

#include "io/OutputStream.h"

#include <cstdio>

namespace io {

class FileOutputStream : public OutputStream {
public:
    // Throws FileNotFoundException "Failed to open {0} for writing".
    explicit FileOutputStream(const lang::String& name);
    // Closes the file; a failure to flush here can only be logged, so callers
    // that must know call close() first.
    ~FileOutputStream() override;

    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    int write(const void* buffer, int n) override;
    lang::String toString() override { return m_name; }

    // Flushes and closes; throws IOException "Failed to write {1} bytes to {0}"
    // when buffered bytes could not be written. Further writes throw.
    void close();

private:
    FILE* m_file = nullptr;
    lang::String m_name;
    long long m_written = 0;
};

} // namespace io
