#pragma once
// A normalised path split into drive, directory, base name and extension.
// Backslashes become slashes and "." and ".." segments are resolved. All texts
// live in a fixed 500-byte pool inside the value, so a PathName never touches
// the heap.

#include "lang/String.h"

namespace io {

class PathName {
public:
    static constexpr int POOL_SIZE = 500;
    static constexpr int MAX_PATH_LENGTH = 249;

    PathName();
    // Throws IOException "Too long path name: "{0}"" beyond 249 characters.
    explicit PathName(const char* path);
    explicit PathName(const lang::String& path) : PathName(path.c_str()) {}
    // Joins directory and name with one '/'; an empty name leaves the
    // directory with its trailing '/'. Throws IOException
    // "Too long path name: "{0}" and "{1}"" when they do not fit.
    PathName(const char* directory, const char* name);
    PathName(const lang::String& directory, const lang::String& name) : PathName(directory.c_str(), name.c_str()) {}

    // The texts point into the pool, so copies rebase them onto their own pool.
    PathName(const PathName& other);
    PathName& operator=(const PathName& other);

    lang::String toString() const { return lang::String(m_path); }
    // The path cut at its last '/' (one trailing '/' ignored); empty when none.
    PathName parent() const;
    // Base name and extension.
    lang::String fileName() const;

    const char* path() const { return m_path; }
    const char* drive() const { return m_drive; }
    const char* directory() const { return m_directory; }
    const char* baseName() const { return m_baseName; }
    const char* extension() const { return m_extension; }
    // Pool bytes in use (1 for an empty PathName: the shared empty text).
    int poolUsed() const { return m_used; }

private:
    char* m_path;
    char* m_drive;
    char* m_directory;
    char* m_baseName;
    char* m_extension;
    int m_used;
    char m_pool[POOL_SIZE];

    void reset();
    void parse(const char* first, const char* second);
    char* allocate(int bytes, const char* builtPath);
    char* copyText(const char* text, int len);
    static void removeDots(char* path);
};

} // namespace io
