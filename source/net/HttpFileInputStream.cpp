/*
 * Fetches one file over plain HTTP and exposes the response body as an input stream. The
 * constructor splits the URL, builds the request text, connects a socket owned by an InetStream,
 * sends the request and consumes the header through HttpHeader::read, keeping its Content-Length
 * for available(). After that, read hands out body bytes straight from the socket. splitUrl and
 * requestText are static, so the request bytes can be built and checked without a connection.
 */
#include "net/HttpFileInputStream.h"

#include "lang/Throwable.h"
#include "net/HttpHeader.h"

#include <chrono>
#include <cstdio>

namespace net {

void HttpFileInputStream::splitUrl(const lang::String& url, lang::String& host, lang::String& path) {
    int start = url.indexOf("://");
    start = start < 0 ? 0 : start + 3;
    int end = start;
    while (end < url.length() && url[end] != ':' && url[end] != '/')
        ++end;
    host = url.substring(start, end);
    int slash = url.indexOf('/', start);
    if (slash < 0)
        throw lang::Exception(lang::Format("Missing filename in url {0}", url));
    path = url.substring(slash);
}

lang::String HttpFileInputStream::requestText(const lang::String& url, const lang::String& userAgent) {
    lang::String host, path;
    splitUrl(url, host, path);
    lang::String request = "GET " + path + " HTTP/1.1\r\n";
    request += "Host: " + host + "\r\n";
    request += "Accept: */*\r\n";
    if (!userAgent.empty())
        request += "User-Agent: " + userAgent + "\r\n";
    // Connection: close makes the server end the body by closing, which read then reports as a
    // short count.
    request += "Connection: close\r\n\r\n";
    return request;
}

HttpFileInputStream::HttpFileInputStream(const lang::String& url, const lang::String& userAgent)
    : HttpFileInputStream(url, userAgent, Options()) {}

HttpFileInputStream::HttpFileInputStream(const lang::String& url, const lang::String& userAgent,
                                         const Options& options) {
    lang::String host, path;
    splitUrl(url, host, path);
    lang::String request = requestText(url, userAgent);

    m_stream = new InetStream;
    InetSocket& socket = m_stream->socket();
    socket.setTimeoutMillis(options.timeoutMillis);
    if (options.lookup)
        socket.setLookup(options.lookup);
    char port[16];
    std::snprintf(port, sizeof(port), "%d", options.port);
    socket.connect(host, port);
    socket.send(request.c_str(), request.length());

    // A server that trickles its header byte by byte must not keep us longer
    // than one time-out in all.
    using Clock = std::chrono::steady_clock;
    // Each receive call gets the time left until this deadline, clamped at 0, so the header as a
    // whole cannot outlast one time-out.
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(options.timeoutMillis);
    lang::String header = HttpHeader::read([&](void* buffer, int count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return socket.receive(buffer, count, left < 0 ? 0 : static_cast<int>(left));
    });
    m_contentLength = HttpHeader::contentLength(header.c_str(), header.length());
}

HttpFileInputStream::~HttpFileInputStream() = default;

// n <= 0 returns 0 without touching the socket; otherwise the read blocks until n bytes arrive,
// the server closes or the socket's time-out passes.
int HttpFileInputStream::read(void* buffer, int n) {
    if (n <= 0)
        return 0;
    return m_stream->socket().receive(buffer, n);
}

} // namespace net
