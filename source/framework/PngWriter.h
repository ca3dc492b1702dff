// Writes screenshots as PNG files.
#pragma once

#include "lang/String.h"

#include <cstdint>
#include <vector>

namespace framework {

// rgba holds width x height pixels of R, G, B, A bytes, top row first.
// Throws lang::IOException when the file cannot be written.
void writePng(const lang::String& path, const std::vector<uint8_t>& rgba, int width, int height);

} // namespace framework
