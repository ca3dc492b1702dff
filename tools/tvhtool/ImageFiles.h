// Image loading and file writing shared by the commands.
#pragma once

#include "formats/SurfaceFormat.h"
#include "lang/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvhtool {

// Level 0 of any image the engine reads, as rows of red, green, blue, alpha
// bytes, top row first. Throws the reader's exceptions.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};
RgbaImage loadImage(const lang::String& path);

// Writes bytes to a file. Throws IOException on failure.
void writeFile(const lang::String& path, const void* data, size_t size);

} // namespace tvhtool
