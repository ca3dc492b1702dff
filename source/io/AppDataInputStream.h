#pragma once
// Reads a file of the application-data folder. Never consults the file bundle;
// bytes pass through unchanged (callers decrypt protected data themselves).

#include "io/InputStream.h"

#include <cstdio>

namespace io {

class AppDataInputStream : public InputStream {
public:
    // name is relative to AppDataFolder::reading(). Throws IOException
    // "Failed to open {0}" with the full path, also when it names a folder
    // (an empty name names the folder itself), and PathName's length errors.
    explicit AppDataInputStream(const lang::String& name);
    ~AppDataInputStream() override;

    AppDataInputStream(const AppDataInputStream&) = delete;
    AppDataInputStream& operator=(const AppDataInputStream&) = delete;

    int read(void* buffer, int n) override;
    bool seek(int offset, int origin) override;
    int available() override;
    lang::String toString() override { return m_path; }

private:
    FILE* m_file = nullptr;
    lang::String m_path;
};

} // namespace io
