// The canonical Huffman code over 16-bit symbols that compresses NTX files.
#pragma once

#include "lang/String.h"

#include <cstdint>
#include <vector>

namespace io {
class InputStream;
}

namespace img {

// Longest code the decoder accepts (and the encoder in tvhtool writes).
constexpr int NTX_MAX_CODE_LENGTH = 32;

// Reads one compressed block from in and appends exactly `values` 16-bit
// values (little-endian) to out. The output grows only as symbols are decoded.
// Throws IOException "NTX file {0} is corrupted" on a malformed code table or
// too few bits, and the short-read message when the stream ends early.
void unpackNtx(io::InputStream* in, const lang::String& name, int64_t values, std::vector<uint8_t>& out);

} // namespace img
