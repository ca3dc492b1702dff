/*
 * Finds the handler for the file kind and has it open a decoder, which reads the header. Header
 * queries and level reads then go to that decoder.
 */
#include "img/ImageReader.h"

#include "img/ImageFormat.h"
#include "io/InputStream.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <cstring>

namespace img {

ImageReader::ImageReader(io::InputStream* in, io::FileFormat kind) : m_kind(kind) {
    const ImageFormat* format = findImageFormat(kind);
    if (!format)
        throw lang::IOException(lang::Format("Unsupported image file format while reading {0}", in->toString()));
    m_decoder = format->open(in, in->toString());
}

ImageReader::~ImageReader() = default;

void ImageReader::readSurface(void* dst, int dstPitch, int width, int height, gr::SurfaceFormat dstFormat,
                              void* dstPalette) {
    const ImageHeader& h = header();
    // The copy size follows the palette's entry size, e.g. 4-byte entries copy 1024 bytes.
    if (dstPalette && h.paletteFormat.type() != gr::SurfaceFormat::SURFACE_UNKNOWN)
        std::memcpy(dstPalette, h.palette, static_cast<size_t>(256) * h.paletteFormat.bytesPerPixel());
    // The requested size is clamped to the current level's size.
    m_decoder->readLevel(static_cast<uint8_t*>(dst), dstPitch, std::min(width, h.width), std::min(height, h.height),
                         dstFormat);
}

} // namespace img
