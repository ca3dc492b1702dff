#pragma once
// Writes a file of the application-data folder without ever losing the
// previous version: the bytes go to a temporary file in the same folder, which
// replaces the old file (rename) only after everything was written and synced.
// A failed save leaves the old file as it was.

#include "io/OutputStream.h"

#include <cstdio>

namespace io {

class AppDataOutputStream : public OutputStream {
public:
    // name is relative to AppDataFolder::writing(). Throws IOException
    // "Failed to open {0} for writing" with the full path, also at once when
    // the path names a folder (an empty name names the folder itself).
    explicit AppDataOutputStream(const lang::String& name);
    // Commits like close(), but a failure can only be logged and the temporary
    // file removed; the old file stays. When an exception is unwinding through
    // the owner, the save is discarded instead.
    ~AppDataOutputStream() override;

    AppDataOutputStream(const AppDataOutputStream&) = delete;
    AppDataOutputStream& operator=(const AppDataOutputStream&) = delete;

    // Writes and flushes, so a full disk shows up here. Throws IOException
    // "Failed to write {1} bytes to {0}"; the stream is then failed: nothing
    // more is written and the old file is kept.
    int write(const void* buffer, int n) override;
    lang::String toString() override { return m_path; }

    // Syncs the temporary file and renames it over the target. Throws
    // IOException "Failed to write {1} bytes to {0}" when that fails (the old
    // file is kept), or when an earlier write failed.
    void close();

    // Drops everything written so far; the old file stays.
    void discard();

private:
    FILE* m_file = nullptr;
    lang::String m_path;
    lang::String m_tempPath;
    long long m_written = 0;
    bool m_failed = false;
    int m_uncaughtAtStart = 0;

    void removeTemp();
};

} // namespace io
