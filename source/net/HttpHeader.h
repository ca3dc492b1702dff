#pragma once
// Reading an HTTP response header from a byte source, kept apart from the
// socket so that it can be tested and fuzzed from plain bytes.

#include "lang/String.h"

#include <functional>

namespace net {

class HttpHeader {
public:
    // A server that sends more than this without ending its header is broken
    // or hostile.
    static constexpr int MAX_SIZE = 64 * 1024;

    // Receives one byte per call of receive(buffer, 1) until the header ends
    // with "\r\n\r\n" or receive returns 0. Throws Exception "HTTP header too
    // long" after MAX_SIZE bytes without an end.
    static lang::String read(const std::function<int(void* buffer, int count)>& receive);

    // The number after the first "Content-Length: " (exact case, one blank),
    // read like strtol; -1 without one. A negative or out-of-range number also
    // gives -1 (unknown length) instead of a wrapped value.
    static int contentLength(const char* header, int length);
};

} // namespace net
