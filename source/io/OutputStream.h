#pragma once
// Abstract byte sink. Streams are shared through lang::Ptr.

#include "lang/Object.h"
#include "lang/String.h"

namespace io {

class OutputStream : public lang::Object {
public:
    ~OutputStream() override;

    // Writes n bytes; returns the count written. Failures throw IOException.
    virtual int write(const void* buffer, int n) = 0;

    // Names the stream in messages.
    virtual lang::String toString() = 0;
};

} // namespace io
