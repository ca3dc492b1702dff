// Writes NTX textures: header, optional mip levels, optional compression.
#pragma once

#include "ImageFiles.h"
#include "formats/SurfaceFormat.h"

#include <cstdint>
#include <vector>

namespace tvhtool {

struct NtxOptions {
    gr::SurfaceFormat format = gr::SurfaceFormat::SURFACE_A8R8G8B8;
    bool mipmaps = false; // add levels down to 1 x 1, each a 2 x 2 box filter
    bool compress = false;
    int version = 260;
};

// The whole file. Level 0 must be at most 65535 pixels on each side.
std::vector<uint8_t> buildNtx(const RgbaImage& image, const NtxOptions& options);

// The compressed block for data (padded to whole 16-bit values): the 32-bit
// value count, the code table, the bit count and the bits.
std::vector<uint8_t> packNtx(const std::vector<uint8_t>& data);

} // namespace tvhtool
