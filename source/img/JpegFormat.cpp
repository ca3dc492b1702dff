// JPEG through libjpeg: three-component and grey files, one level, decoded
// scanline by scanline as the level is read.
#include "img/ImageFormat.h"

#include "img/JpegDecoder.h"
#include "lang/Throwable.h"

#include <cstring>

namespace img {

namespace {

using gr::SurfaceFormat;

// Decoder for one JPEG level: the libjpeg session in m_jpeg is opened by the constructor and
// released once readLevel has consumed every scanline.
class JpegFileDecoder : public ImageDecoder {
public:
    JpegFileDecoder(io::InputStream* in, const lang::String& name);
    void readLevel(uint8_t* dst, int dstPitch, int width, int height, SurfaceFormat dstFormat) override;

private:
    std::unique_ptr<JpegDecoder> m_jpeg;
};

JpegFileDecoder::JpegFileDecoder(io::InputStream* in, const lang::String& name)
    : ImageDecoder(in, name), m_jpeg(new JpegDecoder(in, name.c_str(), MAX_IMAGE_BYTES)) {
    int components = m_jpeg->components();
    // Checked at 4 bytes a pixel whatever the component count, so grey and RGB files face the same
    // size limit.
    checkSize(m_jpeg->width(), m_jpeg->height(), 4);
    // Grey files are read as "L8"; CMYK and other layouts stay unsupported.
    if (components != 3 && components != 1)
        corrupted("Grayscale JPG ({0}) is not supported");
    ImageHeader& h = m_header;
    h.width = m_jpeg->width();
    h.height = m_jpeg->height();
    h.format = components == 3 ? SurfaceFormat::SURFACE_B8G8R8 : SurfaceFormat::SURFACE_L8;
    h.bits = components * 8;
    // The pitch is the tight scanline: a 640-pixel RGB file has 1920 bytes a row, and a grey one
    // has 640.
    h.pitch = components * h.width;
}

void JpegFileDecoder::readLevel(uint8_t* dst, int dstPitch, int width, int height, SurfaceFormat dstFormat) {
    const ImageHeader& h = m_header;
    if (!m_jpeg)
        throw lang::IOException(
            lang::Format("Failed to read {0} bytes from {1}", static_cast<double>(h.pitch), m_name));
    std::vector<uint8_t> scratch(static_cast<size_t>(h.pitch));
    // Every scanline is decoded even when fewer rows are asked for, because finish must follow the
    // last one; rows from height on are dropped.
    for (int y = 0; y < h.height; ++y) {
        m_jpeg->readScanline(scratch.data());
        if (y >= height)
            continue;
        uint8_t* out = dst + static_cast<size_t>(y) * dstPitch;
        // When the formats match, width pixels are copied raw; otherwise each row is converted
        // from the header format.
        if (h.format == dstFormat)
            std::memcpy(out, scratch.data(), static_cast<size_t>(h.format.bytesPerPixel()) * width);
        else
            dstFormat.copyPixels(out, h.format, scratch.data(), width);
    }
    m_jpeg->finish();
    // Releasing the decoder makes any later readLevel call throw the short-read exception.
    m_jpeg.reset();
}

std::unique_ptr<ImageDecoder> open(io::InputStream* in, const lang::String& name) {
    return std::make_unique<JpegFileDecoder>(in, name);
}

} // namespace

extern const ImageFormat JPEG_FORMAT = {io::FILEFORMAT_JPG, &open};

} // namespace img
