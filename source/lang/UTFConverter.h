// The standard text encodings.
#pragma once

#include "lang/Converter.h"

namespace lang {

// Holds one encoding number, and decode and encode switch on it at each call.
class UTFConverter : public Converter {
public:
    // Any other number decodes and encodes nothing.
    enum Encoding {
        // UNKNOWN falls to the default case of both methods and fails.
        UNKNOWN = 0,
        ASCII = 1,
        UTF8 = 2,
        UTF16BE = 4,
        UTF16LE = 5,
        UTF32BE = 7,
        UTF32LE = 8,
    };

    explicit UTFConverter(int encoding) : m_encoding(encoding) {}

    bool decode(const uint8_t* src, const uint8_t* srcEnd, int* srcBytes, uint32_t* codePoint) const override;
    bool encode(uint8_t* dst, uint8_t* dstEnd, int* dstBytes, uint32_t codePoint) const override;

    int encoding() const { return m_encoding; }

private:
    // Kept as an int, so the constructor accepts numbers outside the enum.
    int m_encoding;
};

} // namespace lang
