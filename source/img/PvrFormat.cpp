// PVR (version 2 headers and the 44-byte first version): uncompressed and
// PVRTC or ETC1 pixels, mip levels and cube faces, all read into memory.
#include "img/ImageFormat.h"

#include "lang/Throwable.h"

#include <algorithm>
#include <cstring>

namespace img {

namespace {

using gr::SurfaceFormat;
using lang::Format;
using lang::IOException;

// The surface format a PVR header's pixel-type byte (and its alpha flag) names.
SurfaceFormat pvrSurfaceFormat(uint32_t flags, const lang::String& name) {
    // The low byte picks the pixel type; for PVRTC, bit 0x8000 chooses the alpha variant.
    switch (flags & 0xFF) {
    case 0x10:
        return SurfaceFormat::SURFACE_R4G4B4A4;
    case 0x11:
        return SurfaceFormat::SURFACE_R5G5B5A1;
    case 0x12:
        return SurfaceFormat::SURFACE_A8B8G8R8;
    case 0x13:
        return SurfaceFormat::SURFACE_R5G6B5;
    case 0x15:
        return SurfaceFormat::SURFACE_B8G8R8;
    case 0x16:
        return SurfaceFormat::SURFACE_L8;
    case 0x17:
        return SurfaceFormat::SURFACE_A8L8;
    case 0x18:
        return (flags & 0x8000) ? SurfaceFormat::SURFACE_RGBA_PVRTC_GL_2BPP : SurfaceFormat::SURFACE_RGB_PVRTC_GL_2BPP;
    case 0x19:
        return (flags & 0x8000) ? SurfaceFormat::SURFACE_RGBA_PVRTC_GL_4BPP : SurfaceFormat::SURFACE_RGB_PVRTC_GL_4BPP;
    case 0x1A:
        return SurfaceFormat::SURFACE_A8R8G8B8;
    case 0x36:
        return SurfaceFormat::SURFACE_ETC1_RGB_4BPP;
    default:
        // Unknown types throw lang::Exception rather than IOException.
        throw lang::Exception(Format("Unsupported surface format {0} while reading PVR texture: {1}",
                                     static_cast<double>(flags & 0xFF), name));
    }
}

// Reads every face and mip level into m_levels in its constructor.
class PvrDecoder : public LevelDecoder {
public:
    PvrDecoder(io::InputStream* in, const lang::String& name);

private:
    void readLevels(uint32_t faces);
};

PvrDecoder::PvrDecoder(io::InputStream* in, const lang::String& name) : LevelDecoder(in, name) {
    uint8_t h[52];
    // Zeroing lets a short header leave its unread fields, the face count among them, at zero.
    std::memset(h, 0, sizeof(h));
    readFully(h, 4);
    uint32_t headerSize = le32(h);
    // The 44-byte first version lacks the tag and the surface count.
    if (headerSize < 44)
        corrupted("PVR {0} header corrupted");
    // Example: a 44-byte header reads 40 more bytes and keeps bytes 44 to 51 zero, while a 60-byte
    // header reads 48 and skips 8.
    readFully(h + 4, static_cast<int>(std::min<uint32_t>(headerSize, 52) - 4));
    if (headerSize > 52)
        skipFully(static_cast<int64_t>(headerSize) - 52);

    uint32_t height = le32(h + 4);
    uint32_t width = le32(h + 8);
    uint32_t mipCount = le32(h + 12);
    uint32_t flags = le32(h + 16);
    uint32_t faces = headerSize >= 52 ? le32(h + 48) : 1;
    // A zero face count means a single surface.
    if (faces == 0)
        faces = 1;

    ImageHeader& header = m_header;
    header.format = pvrSurfaceFormat(flags, m_name);
    header.cubeMap = (flags & 0x1000) != 0;
    checkSize(width, height, header.format.bytesPerPixel());
    // More levels than halvings of a 32-bit size, or more faces than a cube has
    // (beyond a small slack), are not real files.
    if (mipCount > 31 || faces > 16)
        corrupted("PVR {0} header corrupted");
    header.width = static_cast<int>(width);
    header.height = static_cast<int>(height);
    header.mipLevels = static_cast<int>(mipCount) + 1;
    // Surfaces count the levels of every face; for example, 6 cube faces with 10 levels make 60.
    header.surfaces = header.mipLevels * static_cast<int>(faces);
    header.bits = header.format.bitsPerPixel();
    header.pitch = header.format.getPitch(header.width);

    // Level l measures max(1, size >> l) each way, so an 8 x 2 image with 3 extra levels has
    // levels of 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
    int64_t total = 0;
    for (int l = 0; l < header.mipLevels; ++l)
        total += header.format.getDataSize(std::max(1, header.width >> l), std::max(1, header.height >> l));
    // Every face repeats the same chain, so the limit is checked against all of them before any
    // pixel buffer is allocated.
    if (total * faces > MAX_IMAGE_BYTES)
        throw IOException(Format("Image {0} is too large ({1} x {2} pixels)", m_name, static_cast<double>(width),
                                 static_cast<double>(height)));
    readLevels(faces);
}

void PvrDecoder::readLevels(uint32_t faces) {
    const ImageHeader& header = m_header;
    m_levels.resize(header.surfaces);
    int index = 0;
    for (uint32_t f = 0; f < faces; ++f) {
        // Levels are stored face after face, each face's levels from largest down, so a surface's
        // index is face * mipLevels + level.
        for (int l = 0; l < header.mipLevels; ++l, ++index) {
            Level& level = m_levels[index];
            level.width = std::max(1, header.width >> l);
            level.height = std::max(1, header.height >> l);
            level.bytes.resize(static_cast<size_t>(header.format.getDataSize(level.width, level.height)));
            readFully(level.bytes.data(), static_cast<int>(level.bytes.size()));
        }
    }
}

// This is the factory that the PVR_FORMAT entry points to; the header and all pixels are read as
// the decoder is built.
std::unique_ptr<ImageDecoder> open(io::InputStream* in, const lang::String& name) {
    return std::make_unique<PvrDecoder>(in, name);
}

} // namespace

extern const ImageFormat PVR_FORMAT = {io::FILEFORMAT_PVR, &open};

} // namespace img
