// Decodes image files (BMP, TGA, JPEG, PNG, NTX and PVR: the handlers of
// ImageFormats.cpp) into pixel rows of a requested surface format, one mip
// level at a time.
#pragma once

#include "formats/SurfaceFormat.h"
#include "img/ImageDecoder.h"
#include "io/FileFormat.h"
#include "lang/Object.h"

#include <cstdint>
#include <memory>

namespace io {
class InputStream;
} // namespace io

namespace img {

// Usage: construct over an open stream with the file's kind (which reads and
// checks the header), create a surface from width(), height() and format(),
// then call readSurface() once per mip level. Every failure throws
// lang::IOException naming the stream (a PVR file of an unknown pixel format
// throws lang::Exception). The stream must outlive the reader.
class ImageReader : public lang::Object {
public:
    // Images whose pixels would need more than this many bytes (at least 4 per
    // pixel) are refused before anything is allocated for them.
    static constexpr int64_t MAX_IMAGE_BYTES = ImageDecoder::MAX_IMAGE_BYTES;

    // Reads the header with the handler of kind (ImageFormat.h); a kind no
    // handler reads throws IOException "Unsupported image file format while
    // reading {0}".
    ImageReader(io::InputStream* in, io::FileFormat kind);
    ~ImageReader() override;

    ImageReader(const ImageReader&) = delete;
    ImageReader& operator=(const ImageReader&) = delete;

    // Size of the level that the next readSurface() call delivers.
    int width() const { return header().width; }
    int height() const { return header().height; }
    gr::SurfaceFormat format() const { return header().format; }
    // "UNKNOWN" when the file has no palette.
    gr::SurfaceFormat paletteFormat() const { return header().paletteFormat; }
    // Of the file's stored pixels (1 for a 1-bit BMP, whose rows are delivered
    // as "P8" indices).
    int bitsPerPixel() const { return header().bits; }
    // Bytes per stored row of the file (unpadded for the decoded kinds).
    int pitch() const { return header().pitch; }
    int mipLevels() const { return header().mipLevels; }
    // Levels times faces.
    int surfaces() const { return header().surfaces; }
    io::FileFormat fileKind() const { return m_kind; }
    bool bottomUp() const { return header().bottomUp; }
    bool cubeMap() const { return header().cubeMap; }
    // 256 entries in paletteFormat() (4 bytes each at most).
    const uint8_t* palette() const { return header().palette; }

    // Reads the current level into dst (rows dstPitch bytes apart, top row
    // first) converted into dstFormat, and moves on to the next level. Only
    // min(width, width()) x min(height, height()) pixels are written. When
    // dstPalette is given and the file has a palette, its 256 entries are also
    // copied there in paletteFormat().
    void readSurface(void* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat,
                     void* dstPalette = nullptr);

private:
    io::FileFormat m_kind;
    std::unique_ptr<ImageDecoder> m_decoder;

    const ImageHeader& header() const { return m_decoder->header(); }
};

} // namespace img
