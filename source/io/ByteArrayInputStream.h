#pragma once
// Input stream over an owned copy of a byte array.

#include "io/InputStream.h"

#include <cstdint>
#include <vector>

namespace io {

class ByteArrayInputStream : public InputStream {
public:
    ByteArrayInputStream();
    // Copies size bytes from data (data may be null only when size is 0).
    ByteArrayInputStream(const void* data, int size);
    ~ByteArrayInputStream() override;

    // Resizes the owned array to size bytes (new bytes zero), copies size bytes
    // from data when data is given, and rewinds. Loaders call it without data
    // and then read a file straight into data().
    void setData(const void* data, int size);

    uint8_t* data() { return bytes_.data(); }
    const uint8_t* data() const { return bytes_.data(); }
    int size() const { return static_cast<int>(bytes_.size()); }
    int position() const { return pos_; }

    int read(void* buffer, int n) override;
    int skip(int n) override;
    // Refuses (returns false) a target outside 0..size, so that a read can
    // never touch memory outside the array.
    bool seek(int offset, int origin) override;
    int available() override;
    lang::String toString() override;

private:
    std::vector<uint8_t> bytes_;
    int pos_ = 0;
};

} // namespace io
