// The engine's own decimal number reader.
#pragma once

#include "lang/String.h"

namespace lang {

class Double {
public:
    // Reads a decimal number with optional sign, fraction and exponent
    // (e, E, d or D); text after the number is ignored; blank text is 0.
    // The result is rounded to single precision; overflow gives +-HUGE_VAL.
    // Throws FormatException "Double::parse(<text>) failed" on a malformed
    // fraction or exponent.
    static float parse(const String& text);
    static float parse(const char* text) { return parse(String(text ? text : "")); }
};

} // namespace lang
