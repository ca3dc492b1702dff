/*
 * Defines the virtual destructor and the fallback skip.
 */
#include "io/InputStream.h"

#include <cstdint>

namespace io {

InputStream::~InputStream() = default;

int InputStream::skip(int n) {
    uint8_t piece[256];
    int total = 0;
    while (total < n) {
        int want = n - total;
        if (want > static_cast<int>(sizeof(piece)))
            want = static_cast<int>(sizeof(piece));
        int got = read(piece, want);
        // Stops at the first empty read, so at the end of the data fewer than n bytes are skipped.
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}

} // namespace io
