// BSD-socket implementation of InetSocket.

#include "net/InetSocket.h"

#include "lang/Throwable.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

namespace net {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll treats a negative time-out as waiting forever; with 0, a deadline that
// has passed becomes an immediate check.
int millisLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for events on fd until the deadline, retrying after signals.
// Returns false on time-out (errno = ETIMEDOUT) or error.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        // The time left is recomputed on each pass, so retries after signals never extend the
        // deadline. A positive result also covers error and hang-up events, which the next call on
        // fd reports.
        int r = ::poll(&p, 1, millisLeft(deadline));
        if (r > 0)
            return true;
        if (r == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (errno != EINTR)
            return false;
    }
}

// Non-blocking connect bounded by the deadline.
bool connectWithin(int fd, const sockaddr* addr, socklen_t len, Clock::time_point deadline) {
    // The socket stays non-blocking after this, which is why send and receive handle EAGAIN and
    // wait with poll.
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    if (::connect(fd, addr, len) != 0) {
        // EINTR does not abort a connect: the attempt goes on in the background and is awaited
        // like EINPROGRESS.
        if (errno != EINPROGRESS && errno != EINTR)
            return false;
        if (!waitFor(fd, POLLOUT, deadline))
            return false;
        int err = 0;
        socklen_t errLen = sizeof(err);
        // Once the socket is writable, SO_ERROR holds the outcome of the background connect, and
        // any nonzero value means this address failed.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen) != 0 || err != 0)
            return false;
    }
    return true;
}

} // namespace

InetSocket::InetSocket() = default;

InetSocket::~InetSocket() { close(); }

void InetSocket::close() {
    if (m_handle >= 0)
        ::close(m_handle);
    m_handle = -1;
    m_connected = false;
}

void InetSocket::connect(const lang::String& host, const lang::String& service) {
    // Closing first means m_handle stays -1 until an address connects, so a failed connect leaves
    // no earlier connection open.
    close();
    // One deadline for the look-up and all addresses together.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_timeoutMillis);
    std::vector<SocketAddress> addresses;
    // resolve gets the full time-out, and the connects get only what is left of the deadline set
    // above.
    switch (NameResolver::resolve(m_lookup, host.c_str(), service.c_str(), m_timeoutMillis, addresses)) {
    case NameResolver::Outcome::Resolved:
        break;
    case NameResolver::Outcome::TimedOut:
        throw lang::Exception(
            lang::Format("Failed to resolve address for {0}: no answer within {1} ms", host, m_timeoutMillis));
    case NameResolver::Outcome::Unknown:
        throw lang::Exception(lang::Format("Failed to resolve address for {0}", host));
    }

    for (size_t i = 0; i < addresses.size(); ++i) {
        const SocketAddress& a = addresses[i];
        // SOCK_CLOEXEC keeps the descriptor from passing to programs started with exec.
        int fd = ::socket(a.family, a.type | SOCK_CLOEXEC, a.protocol);
        if (fd < 0) {
            // Only a socket failure on the first address throws; on a later address the failure
            // just skips that address.
            if (i == 0)
                throw lang::Exception(lang::Format("Failed to create sockey to {0}", host));
            continue;
        }
        const sockaddr* addr = reinterpret_cast<const sockaddr*>(a.address.data());
        // The address bytes are used as the sockaddr and their count as its length.
        if (connectWithin(fd, addr, static_cast<socklen_t>(a.address.size()), deadline)) {
            m_handle = fd;
            break;
        }
        ::close(fd);
    }
    // m_handle is still -1 when every address failed or the deadline ran out.
    if (m_handle < 0)
        throw lang::Exception(lang::Format("Could not connect to host {0}", host));
    m_connected = true;
}

void InetSocket::send(const void* bytes, int count) {
    if (!m_connected)
        throw lang::Exception(lang::Format("Trying to send to unconnected socket"));
    const char* p = static_cast<const char*>(bytes);
    // One deadline covers the whole send, however many partial writes it takes.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(m_timeoutMillis);
    while (count > 0) {
        // MSG_NOSIGNAL: a peer that closed must give an error, not SIGPIPE.
        ssize_t sent = ::send(m_handle, p, static_cast<size_t>(count), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            // The socket is non-blocking, so a full send buffer gives EAGAIN: the loop waits for
            // POLLOUT until the deadline and retries, and a failed wait throws with errno set to
            // ETIMEDOUT or to the poll error.
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_handle, POLLOUT, deadline))
                continue;
            throw lang::Exception(lang::Format("Send failed, error: {0}", errno));
        }
        p += sent;
        // send may take fewer bytes than asked, and the rest goes in the next pass.
        count -= static_cast<int>(sent);
    }
}

int InetSocket::receive(void* buffer, int count, int timeoutMillis) {
    if (!m_connected)
        throw lang::Exception(lang::Format("Trying to recv from unconnected socket"));
    if (timeoutMillis < 0)
        timeoutMillis = m_timeoutMillis;
    char* p = static_cast<char*>(buffer);
    int total = 0;
    // One deadline for the whole call: a peer that trickles bytes cannot
    // stretch it.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMillis);
    while (total < count) {
        if (!waitFor(m_handle, POLLIN, deadline))
            throw lang::Exception(lang::Format("Receive failed, error: {0}", errno));
        ssize_t got = ::recv(m_handle, p + total, static_cast<size_t>(count - total), 0);
        if (got < 0) {
            // An EAGAIN after poll reported data is retried through waitFor.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            throw lang::Exception(lang::Format("Receive failed, error: {0}", errno));
        }
        // A zero return means the peer closed, so the call returns the bytes received so far,
        // which may be fewer than count or none.
        if (got == 0)
            break;
        total += static_cast<int>(got);
    }
    return total;
}

} // namespace net
