#pragma once
// Growable in-memory output stream; the owner reads the bytes through data()/size().

#include "io/OutputStream.h"

#include <cstdint>
#include <vector>

namespace io {

class ByteArrayOutputStream : public OutputStream {
public:
    ByteArrayOutputStream();
    ~ByteArrayOutputStream() override;

    // Appends all n bytes and returns n.
    int write(const void* buffer, int n) override;
    lang::String toString() override;

    const uint8_t* data() const { return bytes_.data(); }
    int size() const { return static_cast<int>(bytes_.size()); }
    // Drops the contents, keeping the allocated room.
    void clear() { bytes_.clear(); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace io
