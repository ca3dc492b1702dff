// Whole-image PNG decoding through libpng over an engine stream.
#pragma once

#include "formats/SurfaceFormat.h"

#include <cstdint>
#include <vector>

namespace io {
class InputStream;
}

namespace img {

struct PngImage {
    int width = 0;
    int height = 0;
    // "L8", "A8L8", "B8G8R8", "A8B8G8R8", or "P8" with an "A8R8G8B8" palette.
    gr::SurfaceFormat format;
    gr::SurfaceFormat paletteFormat;
    uint8_t palette[256 * 4];
    std::vector<uint8_t> pixels; // rows of format.getPitch(width) bytes, top first
};

// Decodes the whole file (its 8 signature bytes not yet read). Throws
// IOException with name in the message on any failure, and refuses images
// needing more than maxBytes (at 4 bytes a pixel) before decoding them.
void decodePng(io::InputStream* in, const char* name, int64_t maxBytes, PngImage& out);

} // namespace img
