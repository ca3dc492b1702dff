#include "io/ByteArrayOutputStream.h"

#include "lang/OutOfMemory.h"

#include <limits>

namespace io {

ByteArrayOutputStream::ByteArrayOutputStream() = default;
ByteArrayOutputStream::~ByteArrayOutputStream() = default;

int ByteArrayOutputStream::write(const void* buffer, int n) {
    if (n <= 0)
        return 0;
    // Sizes are signed 32-bit everywhere in the streams; refuse to grow past that.
    if (static_cast<long long>(bytes_.size()) + n > std::numeric_limits<int>::max())
        lang::throwOutOfMemory();
    const uint8_t* p = static_cast<const uint8_t*>(buffer);
    bytes_.insert(bytes_.end(), p, p + n);
    return n;
}

lang::String ByteArrayOutputStream::toString() { return lang::String("ByteArrayOutputStream"); }

} // namespace io
