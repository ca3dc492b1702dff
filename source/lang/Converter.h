// Text encoder interface: decodes and encodes one code point at a time.
#pragma once

#include "lang/Object.h"

#include <cstdint>

namespace lang {

class Converter : public Object {
public:
    ~Converter() override {}
    // Reads one code point from [src, srcEnd). On success stores the bytes
    // consumed and the code point. On failure may store the bytes to skip.
    virtual bool decode(const uint8_t* src, const uint8_t* srcEnd, int* srcBytes, uint32_t* codePoint) const = 0;
    // Writes one code point into [dst, dstEnd); fails when it does not fit or
    // cannot be represented.
    virtual bool encode(uint8_t* dst, uint8_t* dstEnd, int* dstBytes, uint32_t codePoint) const = 0;
};

} // namespace lang
