/*
 * Reads an HTTP response header one byte at a time from a source the caller gives, and pulls the
 * Content-Length out of the header text.
 */
#include "net/HttpHeader.h"

#include "lang/Throwable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace net {

lang::String HttpHeader::read(const std::function<int(void*, int)>& receive) {
    std::vector<char> text;
    for (;;) {
        size_t n = text.size();
        // The end is checked before the size limit, so a header that ends at exactly MAX_SIZE
        // bytes is accepted; the returned text keeps the final "\r\n\r\n".
        if (n >= 4 && std::memcmp(text.data() + n - 4, "\r\n\r\n", 4) == 0)
            break;
        if (n >= static_cast<size_t>(MAX_SIZE))
            throw lang::Exception(lang::Format("HTTP header too long"));
        char c;
        // Taking one byte per call means no body byte is consumed. A zero or negative return ends
        // the header early with what has arrived.
        if (receive(&c, 1) <= 0)
            break;
        text.push_back(c);
    }
    return lang::String(text.data(), static_cast<int>(text.size()));
}

int HttpHeader::contentLength(const char* header, int length) {
    static const char key[] = "Content-Length: ";
    const int keyLen = 16;
    for (int i = 0; i + keyLen <= length; ++i) {
        if (std::memcmp(header + i, key, keyLen) != 0)
            continue;
        // strtol needs a terminated text; copy the digits' neighbourhood.
        char number[32];
        int n = 0;
        // At most 31 bytes are copied, and strtol stops at the first non-digit, so
        // "Content-Length: 42\r\n" gives 42.
        for (int j = i + keyLen; j < length && n < static_cast<int>(sizeof(number)) - 1; ++j)
            number[n++] = header[j];
        number[n] = 0;
        errno = 0;
        long value = std::strtol(number, nullptr, 10);
        if (errno == ERANGE || value < 0 || value > INT_MAX)
            return -1;
        return static_cast<int>(value);
    }
    return -1;
}

} // namespace net
