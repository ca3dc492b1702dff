// Decoders for the 4 x 4 texel blocks of the DXT1, DXT3, DXT5 and ETC1 formats.
#pragma once

#include <cstdint>

namespace gr {

// Each decoder reads one block and writes 16 "A8R8G8B8" texels, row by row,
// into out[16]. DXT blocks are 8 (DXT1) or 16 bytes, ETC1 blocks 8 bytes.
void decodeDXT1Block(const uint8_t* block, uint32_t out[16]);
void decodeDXT3Block(const uint8_t* block, uint32_t out[16]);
void decodeDXT5Block(const uint8_t* block, uint32_t out[16]);
void decodeETC1Block(const uint8_t* block, uint32_t out[16]);

} // namespace gr
