/*
 * Guards a single running copy with an exclusive flock on a lock file. The holder binds a Unix
 * socket beside it, and a listener thread calls the raise handler for each 'R' byte received. A
 * later copy fails to take the lock, connects and sends that byte. The destructor stops the thread
 * through a pipe before closing descriptors and drops the lock last.
 */
#include "framework/posix/SingleInstance.h"

#include "lang/Debug.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace framework {

namespace {

constexpr char RAISE_REQUEST = 'R';

// The file-name form of argument 0: path separators and other odd characters
// become '_'; a name too long for a socket address becomes its hash.
lang::String fileNameFor(const lang::String& name, int room) {
    lang::String out;
    for (int i = 0; i < name.length(); ++i) {
        char c = name[i];
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
        out += plain ? c : '_';
    }
    if (out.length() <= room)
        return out;
    // When the cleaned name does not fit, a 64-bit multiply-xor hash of the raw name is written as
    // 16 hex digits, which is why the constructor never passes a room below 16.
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < name.length(); ++i)
        h = (h ^ static_cast<unsigned char>(name[i])) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return lang::String(hex);
}

} // namespace

lang::String SingleInstance::defaultFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it is set, non-empty and writable; otherwise /tmp.
    if (runtime && *runtime && access(runtime, W_OK) == 0)
        return lang::String(runtime);
    return lang::String("/tmp");
}

SingleInstance::SingleInstance(const lang::String& name, const lang::String& folder) {
    sockaddr_un addr;
    // Room in a socket address for the name after "folder/tarvenholt-" and ".sock".
    int room = static_cast<int>(sizeof addr.sun_path) - 1 - folder.length() - 17;
    lang::String base = folder + "/tarvenholt-" + fileNameFor(name, room < 16 ? 16 : room);
    m_lockPath = base + ".lock";
    m_socketPath = base + ".sock";
}

SingleInstance::~SingleInstance() {
    if (m_listener.joinable()) {
        char stop = 0;
        // The byte wakes the listener's poll; joining before closing the descriptors keeps the
        // thread from polling closed ones.
        ssize_t n = write(m_stopPipe[1], &stop, 1);
        (void)n;
        m_listener.join();
    }
    if (m_listenFd >= 0) {
        close(m_listenFd);
        unlink(m_socketPath.c_str());
    }
    for (int fd : m_stopPipe)
        if (fd >= 0)
            close(fd);
    // The lock goes last, after the socket file is unlinked, so a new holder's fresh socket is not
    // removed by this one.
    if (m_lockFd >= 0)
        close(m_lockFd); // releases the lock
}

bool SingleInstance::acquire() {
    m_lockFd = open(m_lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_lockFd < 0) {
        // Without a lock file nothing can be guarded; running beats refusing to start.
        lang::debugPrint("framework: cannot open lock file %s: %s\n", m_lockPath.c_str(), std::strerror(errno));
        return true;
    }
    // The lock is non-blocking, so a second copy fails at once instead of waiting.
    if (flock(m_lockFd, LOCK_EX | LOCK_NB) == 0) {
        startListening();
        return true;
    }
    close(m_lockFd);
    m_lockFd = -1;
    // False is returned whether or not the first copy was reached.
    if (!askFirstToRaise())
        lang::debugPrint("framework: another instance runs but did not answer at %s\n", m_socketPath.c_str());
    return false;
}

void SingleInstance::startListening() {
    // A socket left by a crashed instance is stale: we hold the lock now.
    unlink(m_socketPath.c_str());
    m_listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, m_socketPath.c_str(), sizeof addr.sun_path - 1);
    // A failure at any step leaves no listener thread, yet acquire still reports success.
    if (m_listenFd < 0 || bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listenFd, 4) != 0 || pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        lang::debugPrint("framework: cannot listen at %s: %s\n", m_socketPath.c_str(), std::strerror(errno));
        if (m_listenFd >= 0) {
            close(m_listenFd);
            m_listenFd = -1;
        }
        return;
    }
    m_listener = std::thread([this] { listenLoop(); });
}

void SingleInstance::listenLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // EINTR retries; any other poll error ends the thread.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Activity on the stop pipe ends the loop, even with a connection waiting.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        int client = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // A silent client must not stall the listener.
        pollfd in = {client, POLLIN, 0};
        char request = 0;
        // Only an 'R' byte received within one second triggers onRaise, which runs on this thread.
        if (poll(&in, 1, 1000) > 0 && read(client, &request, 1) == 1 && request == RAISE_REQUEST && m_onRaise)
            m_onRaise();
        close(client);
    }
}

bool SingleInstance::askFirstToRaise() {
    // The first instance may hold the lock a moment before its socket listens.
    for (int attempt = 0; attempt < 20; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        sockaddr_un addr;
        std::memset(&addr, 0, sizeof addr);
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, m_socketPath.c_str(), sizeof addr.sun_path - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            char request = RAISE_REQUEST;
            bool sent = write(fd, &request, 1) == 1;
            close(fd);
            return sent;
        }
        close(fd);
        usleep(50 * 1000);
    }
    return false;
}

} // namespace framework
