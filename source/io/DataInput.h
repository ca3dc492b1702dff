#pragma once
// Reading of big-endian binary values and length-prefixed UTF-8 strings, as the
// engine's binary resource formats store them.

#include "lang/String.h"

#include <cstdint>

namespace io {

class DataInput {
public:
    virtual int skip(int n) = 0;
    virtual int read(void* buffer, int n) = 0;
    // Exactly n bytes or IOException "Unexpected end of file in {0}.".
    virtual void readFully(void* buffer, int n) = 0;
    virtual bool readBoolean() = 0;
    virtual int8_t readByte() = 0;
    virtual char readChar() = 0;
    // n bytes; the text before the first zero byte (n <= 0: empty).
    virtual lang::String readString(int n) = 0;
    virtual double readDouble() = 0;
    virtual float readFloat() = 0;
    virtual int32_t readInt() = 0;
    virtual int16_t readShort() = 0;
    // A 16-bit byte count and that many bytes, copied into buffer and
    // zero-terminated; no decoding. Returns buffer.
    virtual char* readUTF(char* buffer, int capacity) = 0;
    // A 16-bit byte count and that many bytes of UTF-8.
    virtual lang::String readUTF() = 0;

protected:
    // Not deleted through this interface.
    ~DataInput() = default;
};

} // namespace io
