#pragma once
// An input stream over the body of one HTTP/1.1 GET response: the constructor
// connects, sends the request and reads the header; reads then come straight
// from the socket. No TLS, redirects, status check or chunked decoding.

#include "io/InputStream.h"
#include "lang/Object.h"
#include "net/InetSocket.h"
#include "net/InetStream.h"

namespace net {

class HttpFileInputStream : public io::InputStream {
public:
    struct Options {
        // The service always uses port 80; tests talk to a local server.
        int port = 80;
        // Bounds the look-up and connect together, the send, and the whole
        // header.
        int timeoutMillis = InetSocket::DEFAULT_TIMEOUT_MILLIS;
        // The host name look-up; empty means the system's.
        NameResolver::Lookup lookup;
    };

    // Throws Exception "Missing filename in url {0}" and the socket's
    // exceptions; the socket is released when the constructor throws.
    HttpFileInputStream(const lang::String& url, const lang::String& userAgent);
    HttpFileInputStream(const lang::String& url, const lang::String& userAgent, const Options& options);
    ~HttpFileInputStream() override;

    // Receives up to n bytes (fewer only when the server closed).
    int read(void* buffer, int n) override;
    bool seek(int, int) override { return false; }
    // The header's Content-Length (not reduced by reads); -1 when absent.
    int available() override { return m_contentLength; }
    lang::String toString() override { return lang::String(); }

    // Host and path of url as the request uses them. Throws Exception
    // "Missing filename in url {0}" when there is no path.
    static void splitUrl(const lang::String& url, lang::String& host, lang::String& path);
    // The exact request bytes for url.
    static lang::String requestText(const lang::String& url, const lang::String& userAgent);

private:
    lang::Ptr<InetStream> m_stream;
    int m_contentLength = -1;
};

} // namespace net
