/*
 * Reads from an owned vector through the cursor pos_, which read, skip and seek move and which
 * available turns into size minus pos_. read and skip clamp n to available. A request past the end
 * therefore gets only what is left, and a non-positive n gets 0.
 */
#include "io/ByteArrayInputStream.h"

#include <cstring>

namespace io {

ByteArrayInputStream::ByteArrayInputStream() = default;

ByteArrayInputStream::ByteArrayInputStream(const void* data, int size) { setData(data, size); }

ByteArrayInputStream::~ByteArrayInputStream() = default;

void ByteArrayInputStream::setData(const void* data, int size) {
    if (size < 0)
        size = 0;
    // assign zero-fills the whole array first, so without data the caller gets size zero bytes to
    // fill through data().
    bytes_.assign(static_cast<size_t>(size), 0);
    if (data && size > 0)
        std::memcpy(bytes_.data(), data, static_cast<size_t>(size));
    pos_ = 0;
}

int ByteArrayInputStream::read(void* buffer, int n) {
    int count = available();
    if (n < count)
        count = n;
    if (count <= 0)
        return 0;
    std::memcpy(buffer, bytes_.data() + pos_, static_cast<size_t>(count));
    pos_ += count;
    return count;
}

int ByteArrayInputStream::skip(int n) {
    int count = available();
    if (n < count)
        count = n;
    if (count <= 0)
        return 0;
    pos_ += count;
    return count;
}

bool ByteArrayInputStream::seek(int offset, int origin) {
    long long target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        target = static_cast<long long>(pos_) + offset;
        break;
    case 2:
        target = static_cast<long long>(size()) + offset;
        break;
    default:
        return false;
    }
    // With size 10 and pos_ 4, seek(-5, 1) targets -1 and is refused. seek(0, 2) targets 10 and is
    // allowed, after which available is 0.
    if (target < 0 || target > size())
        return false;
    pos_ = static_cast<int>(target);
    return true;
}

int ByteArrayInputStream::available() { return size() - pos_; }

lang::String ByteArrayInputStream::toString() { return lang::String("ByteArrayInputStream"); }

} // namespace io
