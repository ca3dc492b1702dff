// PNG through libpng: the whole image decoded at once into one level.
#include "img/ImageFormat.h"

#include "img/PngDecoder.h"

#include <cstring>

namespace img {

namespace {

using gr::SurfaceFormat;

// Decodes the whole PNG in the constructor and keeps it as a single level, so reading starts only
// after the full image is in memory.
class PngFileDecoder : public LevelDecoder {
public:
    PngFileDecoder(io::InputStream* in, const lang::String& name) : LevelDecoder(in, name) {
        PngImage image;
        decodePng(in, name.c_str(), MAX_IMAGE_BYTES, image);
        ImageHeader& h = m_header;
        h.width = image.width;
        h.height = image.height;
        h.format = image.format;
        h.paletteFormat = image.paletteFormat;
        // Only palettized images carry a palette; other formats leave the header's palette
        // untouched.
        if (h.format.type() == SurfaceFormat::SURFACE_P8)
            std::memcpy(h.palette, image.palette, sizeof(h.palette));
        h.bits = h.format.bitsPerPixel();
        h.pitch = h.format.getPitch(h.width);
        m_levels.resize(1);
        // Moving the rows avoids copying the decoded image.
        m_levels[0].bytes = std::move(image.pixels);
        m_levels[0].width = h.width;
        m_levels[0].height = h.height;
    }
};

std::unique_ptr<ImageDecoder> open(io::InputStream* in, const lang::String& name) {
    return std::make_unique<PngFileDecoder>(in, name);
}

} // namespace

extern const ImageFormat PNG_FORMAT = {io::FILEFORMAT_PNG, &open};

} // namespace img
