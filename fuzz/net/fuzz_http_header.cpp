// HTTP response header from arbitrary bytes: read it as the socket would
// deliver them, then find the content length.

#include "lang/Throwable.h"
#include "net/HttpHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t pos = 0;
    try {
        lang::String header = net::HttpHeader::read([&](void* buffer, int count) {
            if (count <= 0 || pos >= size)
                return 0;
            size_t n = size - pos < static_cast<size_t>(count) ? size - pos : static_cast<size_t>(count);
            std::memcpy(buffer, data + pos, n);
            pos += n;
            return static_cast<int>(n);
        });
        if (header.length() > net::HttpHeader::MAX_SIZE || static_cast<size_t>(header.length()) != pos)
            __builtin_trap();
        int length = net::HttpHeader::contentLength(header.c_str(), header.length());
        if (length < -1)
            __builtin_trap();
    } catch (const lang::Throwable&) {
    }
    // The content length search also runs on the raw bytes.
    int raw = net::HttpHeader::contentLength(reinterpret_cast<const char*>(data),
                                             static_cast<int>(size > 1 << 20 ? 1 << 20 : size));
    if (raw < -1)
        __builtin_trap();
    return 0;
}
