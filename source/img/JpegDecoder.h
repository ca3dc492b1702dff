// libjpeg decompression over an engine stream. libjpeg reports fatal errors by
// calling a handler that must not return; ours long-jumps back into the small
// frame that called libjpeg, and that frame's caller throws. No C++ object with
// a destructor lives between the jump and its target.
#pragma once

#include <cstdint>
#include <memory>

namespace io {
class InputStream;
}

namespace img {

class JpegDecoder {
public:
    // Reads the header and starts decompression. Throws IOException
    // "JPEG {0} reading failed" on any libjpeg failure, and the size limit's
    // exception (through checkSize) before any image buffer is made.
    JpegDecoder(io::InputStream* in, const char* name, int64_t maxBytes);
    ~JpegDecoder();

    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    int width() const;
    int height() const;
    // 1 (grey) or 3 (red, green, blue bytes); other counts were refused.
    int components() const;

    // Decodes the next scanline into row (width * components bytes).
    void readScanline(uint8_t* row);
    // Finishes decompression after the last scanline.
    void finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace img
