/*
 * Builds a PathName by copying the given text into the pool, or a directory and a name joined with
 * one '/'. The copy is normalised in place, and then the drive, directory, base name and extension
 * are copied out as further pool texts. allocate hands out pool bytes in order and never frees
 * them. reset makes pool[0] the empty text that every missing part points to. Copies duplicate the
 * pool and rebase each pointer by its offset.
 */
#include "io/PathName.h"

#include "io/IOException.h"
#include "io/NumberText.h"

#include <cstring>

namespace io {

PathName::PathName() { reset(); }

PathName::PathName(const char* path) {
    reset();
    if (!path)
        path = "";
    if (std::strlen(path) > static_cast<size_t>(MAX_PATH_LENGTH))
        throw IOException(lang::Format("Too long path name: \"{0}\"", path));
    parse(path, nullptr);
}

PathName::PathName(const char* directory, const char* name) {
    reset();
    if (!directory)
        directory = "";
    if (!name)
        name = "";
    // Both parts share one 254-byte work area: the directory with its
    // terminator, then the name with its terminator.
    size_t dirLen = std::strlen(directory);
    size_t nameLen = std::strlen(name);
    // dirLen + 1 + nameLen + 1 must fit the 254-byte work area, which nameLen <= 252 - dirLen
    // guarantees.
    if (dirLen > static_cast<size_t>(MAX_PATH_LENGTH) || nameLen > 252 - dirLen)
        throw IOException(lang::Format("Too long path name: \"{0}\" and \"{1}\"", directory, name));
    char work[254];
    std::memcpy(work, directory, dirLen + 1);
    std::memcpy(work + dirLen + 1, name, nameLen + 1);
    parse(work, work + dirLen + 1);
}

PathName::PathName(const PathName& other) { *this = other; }

PathName& PathName::operator=(const PathName& other) {
    if (this == &other)
        return *this;
    std::memcpy(m_pool, other.m_pool, sizeof(m_pool));
    m_used = other.m_used;
    m_path = m_pool + (other.m_path - other.m_pool);
    m_drive = m_pool + (other.m_drive - other.m_pool);
    m_directory = m_pool + (other.m_directory - other.m_pool);
    m_baseName = m_pool + (other.m_baseName - other.m_pool);
    m_extension = m_pool + (other.m_extension - other.m_pool);
    return *this;
}

void PathName::reset() {
    m_pool[0] = 0;
    m_used = 1;
    m_path = m_drive = m_directory = m_baseName = m_extension = m_pool;
}

char* PathName::allocate(int bytes, const char* builtPath) {
    // Example for "c:/dir/file.txt" (15 characters): the joined path takes 17 bytes, then "c:" 3,
    // "/dir/" 6, "file" 5 and ".txt" 5, so m_used grows from 1 to 37.
    if (m_used + bytes > POOL_SIZE)
        throw IOException(lang::Format("Path name buffer overflow, {0} bytes. Initial path name was \"{1}\".",
                                       numberText(m_used + bytes), builtPath ? builtPath : ""));
    char* p = m_pool + m_used;
    m_used += bytes;
    return p;
}

char* PathName::copyText(const char* text, int len) {
    char* p = allocate(len + 1, m_path);
    std::memcpy(p, text, static_cast<size_t>(len));
    p[len] = 0;
    return p;
}

void PathName::removeDots(char* path) {
    size_t length = std::strlen(path);
    char* end = path + length; // the terminator
    char* cur = path;
    while (*cur && cur[1]) {
        char* from = nullptr; // start of the text to delete
        char* to = nullptr;   // last character to delete
        // Example: in "a/b/../c" the cursor sits on the '..' at 4 and the walk back stops at the
        // '/' at 1. Bytes 2 to 6 ("b/../") are deleted, giving "a/c".
        if (cur[0] == '.' && cur[1] == '.' && cur[2]) {
            if (cur == path)
                break;
            // Back to just after the second '/' left of the cursor.
            char* p = cur - 1;
            int slashes = 0;
            while (p >= path) {
                if (*p == '/' && ++slashes == 2)
                    break;
                --p;
            }
            from = p + 1;
            to = cur + 2;
        } else if (cur[0] == '.' && cur[1] == '/') {
            char* p = cur - 1;
            while (p >= path && *p != '/')
                --p;
            from = p + 1;
            to = cur + 1;
        }
        if (!from) {
            ++cur;
            continue;
        }
        size_t tail = static_cast<size_t>(end - (to + 1)) + 1; // with the terminator
        std::memmove(from, to + 1, tail);
        char* newEnd = from + (tail - 1);
        // Zeroes the freed bytes after the new terminator.
        std::memset(newEnd, 0, static_cast<size_t>(end - newEnd));
        end = newEnd;
        // Resumes at the deletion point, so a '..' moved there is seen: "a/b/c/../../d" becomes
        // "a/b/../d" with the cursor on that '..', then "a/d".
        cur = from;
    }
}

// An empty second part still counts: joined to a folder it leaves the
// trailing '/', so the result names the folder and never a file beside it.
void PathName::parse(const char* first, const char* second) {
    // A leading separator on the second part is dropped when there is a first part, so "dir" and
    // "/x" join as "dir/x".
    if (*first && second && (*second == '/' || *second == '\\'))
        ++second;
    int firstLen = static_cast<int>(std::strlen(first));
    int secondLen = second ? static_cast<int>(std::strlen(second)) : 0;

    // The two extra bytes hold the joining '/' and the terminator.
    char* path = allocate(firstLen + secondLen + 2, nullptr);
    std::memcpy(path, first, static_cast<size_t>(firstLen));
    int len = firstLen;
    if (second) {
        if (firstLen > 0 && first[firstLen - 1] != '/' && first[firstLen - 1] != '\\')
            path[len++] = '/';
        std::memcpy(path + len, second, static_cast<size_t>(secondLen));
        len += secondLen;
    }
    path[len] = 0;
    m_path = path;

    for (char* p = path; *p; ++p) {
        if (*p == '\\')
            *p = '/';
    }
    removeDots(path);

    const char* rest = path;
    // Only the first ':' marks a drive, and the drive text keeps it, as in "c:".
    if (const char* colon = std::strchr(path, ':')) {
        m_drive = copyText(path, static_cast<int>(colon - path) + 1);
        rest = colon + 1;
    }
    if (const char* slash = std::strrchr(rest, '/')) {
        m_directory = copyText(rest, static_cast<int>(slash - rest) + 1);
        rest = slash + 1;
    }
    // The last '.' of the last segment splits the base name from the extension, and the extension
    // keeps its dot: "a.tar.gz" gives "a.tar" and ".gz". With no dot the extension stays the empty
    // pool text.
    if (const char* dot = std::strrchr(rest, '.')) {
        m_baseName = copyText(rest, static_cast<int>(dot - rest));
        m_extension = copyText(dot, static_cast<int>(std::strlen(dot)));
    } else if (*rest) {
        m_baseName = copyText(rest, static_cast<int>(std::strlen(rest)));
    }
}

PathName PathName::parent() const {
    char text[POOL_SIZE];
    size_t len = std::strlen(m_path);
    std::memcpy(text, m_path, len + 1);
    // Examples: "a/b/c" gives "a/b", "a/b/" gives "a", and "c" gives an empty PathName.
    if (len > 0 && text[len - 1] == '/')
        text[--len] = 0;
    char* slash = std::strrchr(text, '/');
    if (slash)
        *slash = 0;
    else
        text[0] = 0;
    return PathName(text);
}

lang::String PathName::fileName() const { return lang::String(m_baseName) + m_extension; }

} // namespace io
