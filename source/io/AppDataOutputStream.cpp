#include "io/AppDataOutputStream.h"

#include "io/AppDataFolder.h"
#include "io/IOException.h"
#include "io/NumberText.h"
#include "io/PathName.h"
#include "lang/Debug.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io {

namespace {

// Makes sure the rename itself survives a crash.
void syncDirectoryOf(const lang::String& path) {
    int slash = path.lastIndexOf('/');
    lang::String dir = slash < 0 ? lang::String(".") : (slash == 0 ? lang::String("/") : path.substring(0, slash));
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A folder can never be replaced by the rename; refusing it here keeps the
// failure at the open, before a temporary file is left inside the folder.
bool namesFolder(const lang::String& path) {
    if (path.empty() || path.endsWith("/"))
        return true;
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Whether name is "<base>.<pid>-<count>.tmp", a temporary of ours for the
// file base; gives the pid.
bool temporaryOf(const char* name, const lang::String& base, long& pid) {
    size_t baseLength = static_cast<size_t>(base.length());
    if (std::strncmp(name, base.c_str(), baseLength) != 0 || name[baseLength] != '.')
        return false;
    const char* p = name + baseLength + 1;
    char* end = nullptr;
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    pid = std::strtol(p, &end, 10);
    if (*end != '-' || !std::isdigit(static_cast<unsigned char>(end[1])))
        return false;
    std::strtol(end + 1, &end, 10);
    return std::strcmp(end, ".tmp") == 0;
}

// A save cut short by a crash or a kill leaves its temporary file behind, and
// every such run would add one. The next save of the same file removes those
// whose writer is gone; a process that still runs may be saving right now.
void removeStaleTemporaries(const lang::String& path) {
    int slash = path.lastIndexOf('/');
    lang::String dir = slash < 0 ? lang::String(".") : (slash == 0 ? lang::String("/") : path.substring(0, slash));
    lang::String base = slash < 0 ? path : path.substring(slash + 1);
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return;
    while (dirent* entry = ::readdir(folder)) {
        long pid = 0;
        if (!temporaryOf(entry->d_name, base, pid) || pid <= 0 || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

} // namespace

AppDataOutputStream::AppDataOutputStream(const lang::String& name)
    : m_path(PathName(AppDataFolder::writing(), name).toString()), m_uncaughtAtStart(std::uncaught_exceptions()) {
    // A name of our own beside the target, so the rename stays inside one
    // file system; O_EXCL keeps two writers from sharing one temporary file.
    static unsigned counter = 0;
    int attempts = namesFolder(m_path) ? 0 : 100;
    if (attempts > 0)
        removeStaleTemporaries(m_path);
    for (int attempt = 0; attempt < attempts && !m_file; ++attempt) {
        m_tempPath = m_path + "." + numberText(static_cast<long long>(::getpid())) + "-" +
                     numberText(static_cast<long long>(counter++)) + ".tmp";
        int fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        m_file = ::fdopen(fd, "wb");
        if (!m_file) {
            ::close(fd);
            ::unlink(m_tempPath.c_str());
            break;
        }
    }
    if (!m_file)
        throw IOException(lang::Format("Failed to open {0} for writing", m_path));
}

AppDataOutputStream::~AppDataOutputStream() {
    if (!m_file)
        return;
    // Destroyed by an exception that left the save half-done: keep the old file.
    if (std::uncaught_exceptions() > m_uncaughtAtStart) {
        discard();
        return;
    }
    try {
        close();
    } catch (const lang::Throwable& e) {
        lang::debugPrint("Failed to save %s, the previous file is kept: %s\n", m_path.c_str(), e.getMessage().c_str());
    }
}

int AppDataOutputStream::write(const void* buffer, int n) {
    if (n <= 0)
        return 0;
    if (!m_file || m_failed)
        throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_path, numberText(n)));
    size_t put = std::fwrite(buffer, 1, static_cast<size_t>(n), m_file);
    if (put < static_cast<size_t>(n) || std::fflush(m_file) != 0) {
        m_failed = true;
        throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_path, numberText(n)));
    }
    m_written += n;
    return n;
}

void AppDataOutputStream::close() {
    if (!m_file)
        return;
    FILE* file = m_file;
    m_file = nullptr;
    bool ok = !m_failed && std::fflush(file) == 0 && !std::ferror(file) && ::fsync(::fileno(file)) == 0;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(m_tempPath.c_str(), m_path.c_str()) == 0) {
        syncDirectoryOf(m_path);
        return;
    }
    removeTemp();
    throw IOException(lang::Format("Failed to write {1} bytes to {0}", m_path, numberText(m_written)));
}

void AppDataOutputStream::discard() {
    if (!m_file)
        return;
    std::fclose(m_file);
    m_file = nullptr;
    removeTemp();
}

void AppDataOutputStream::removeTemp() { ::unlink(m_tempPath.c_str()); }

} // namespace io
