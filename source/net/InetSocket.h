#pragma once
// A TCP client socket. Every connect, send and receive is bounded by the
// socket's time-out (10 seconds unless changed), so a silent peer cannot hang
// the caller. The implementation for the platform lives in a sub-folder.

#include "lang/Object.h"
#include "lang/String.h"
#include "net/NameResolver.h"

namespace net {

class InetSocket : public lang::Object {
public:
    static constexpr int DEFAULT_TIMEOUT_MILLIS = 10000;

    InetSocket();
    ~InetSocket() override;

    InetSocket(const InetSocket&) = delete;
    InetSocket& operator=(const InetSocket&) = delete;

    // Resolves host for the service (a port number as text) and connects to
    // the first address that answers, the look-up and all connection attempts
    // together within one time-out. Throws Exception "Failed to resolve
    // address for {0}" (with ": no answer within {1} ms" when the look-up took
    // too long), "Failed to create sockey to {0}" or "Could not connect to
    // host {0}".
    void connect(const lang::String& host, const lang::String& service = "80");

    // Sends all count bytes within the time-out. Throws Exception "Trying to
    // send to unconnected socket" or "Send failed, error: {0}" (errno;
    // ETIMEDOUT when the time-out passes).
    void send(const void* bytes, int count);

    // Receives until count bytes have arrived or the peer has closed; returns
    // the total. Never writes more than count bytes. Throws Exception "Trying
    // to recv from unconnected socket" or "Receive failed, error: {0}" (errno;
    // ETIMEDOUT when the call takes longer than the time-out; the bytes of a
    // call that timed out are not reported as a short read, which would look
    // like the end of the data). timeoutMillis < 0 uses the socket's time-out.
    int receive(void* buffer, int count, int timeoutMillis = -1);

    bool isConnected() const { return m_connected; }
    void close();

    void setTimeoutMillis(int millis) { m_timeoutMillis = millis; }
    int timeoutMillis() const { return m_timeoutMillis; }

    // The look-up connect uses; NameResolver::system() unless changed.
    void setLookup(NameResolver::Lookup lookup) { m_lookup = std::move(lookup); }

private:
    int m_handle = -1;
    bool m_connected = false;
    int m_timeoutMillis = DEFAULT_TIMEOUT_MILLIS;
    NameResolver::Lookup m_lookup = NameResolver::system();
};

} // namespace net
