#pragma once
// Abstract byte source. Streams are shared through lang::Ptr.

#include "lang/Object.h"
#include "lang/String.h"

namespace io {

class InputStream : public lang::Object {
public:
    ~InputStream() override;

    // Reads up to n bytes into buffer; returns the count read, 0 at the end of the data.
    virtual int read(void* buffer, int n) = 0;

    // Skips up to n bytes; returns the count skipped. The default reads and drops
    // the bytes in pieces of at most 256 bytes, so it works on any stream.
    virtual int skip(int n);

    // origin 0: from the start, 1: from the current position, 2: from the end
    // (offset <= 0). Returns false when the stream cannot move there.
    virtual bool seek(int offset, int origin) = 0;

    // Bytes left to read (-1 when the stream cannot tell).
    virtual int available() = 0;

    // Names the stream in messages (the file name for file streams).
    virtual lang::String toString() = 0;
};

} // namespace io
