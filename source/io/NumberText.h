#pragma once
// Integers in messages are passed as decimal text: a number argument would be
// rendered with "%g" and large counts would show as 1e+06.

#include "lang/String.h"

#include <cstdio>

namespace io {

inline lang::String numberText(long long value) {
    char text[24];
    std::snprintf(text, sizeof(text), "%lld", value);
    return lang::String(text);
}

} // namespace io
