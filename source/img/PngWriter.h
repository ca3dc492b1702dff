// Writes 8-bit RGBA PNG files: the program's screenshots, the data tool's
// atlases and pictures, and the tests' images.
#pragma once

#include "lang/String.h"

#include <cstdint>
#include <vector>

namespace img {

// rgba holds width x height pixels of R, G, B, A bytes, top row first.
// Throws lang::IOException when there are fewer pixels than that or the file
// cannot be written.
void writePng(const lang::String& path, const std::vector<uint8_t>& rgba, int width, int height);

} // namespace img
