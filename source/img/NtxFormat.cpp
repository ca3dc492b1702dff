// NTX, the engine's own texture container: a 14-byte header, an optional
// palette and the levels' top-down rows, all optionally packed (NtxUnpacker).
#include "img/ImageFormat.h"

#include "img/NtxUnpacker.h"
#include "io/ByteArrayInputStream.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <cstring>

namespace img {

namespace {

using gr::SurfaceFormat;
using lang::Format;
using lang::IOException;

constexpr int NTX_VERSION_MIN = 259;
constexpr int NTX_VERSION_MAX = 260;

class NtxDecoder : public RowDecoder {
public:
    NtxDecoder(io::InputStream* in, const lang::String& name);

private:
    // The palette and pixels of a packed file, unpacked.
    std::unique_ptr<io::ByteArrayInputStream> m_unpacked;

    void readFormat(int formatValue, int paletteCount);
    int64_t levelBytes(int width, int height, int extraLevels);
    void unpack(int64_t expected);
};

NtxDecoder::NtxDecoder(io::InputStream* in, const lang::String& name) : RowDecoder(in, name) {
    m_wholeLevels = true;
    uint8_t h[14];
    readFully(h, 14);
    int version = static_cast<int>(le16(h));
    if (version < NTX_VERSION_MIN || version > NTX_VERSION_MAX)
        throw IOException(Format("NTX file {0} has incorrect version ({1}, "
                                 "expected to be from {2} to {3}",
                                 m_name, static_cast<double>(version), static_cast<double>(NTX_VERSION_MIN),
                                 static_cast<double>(NTX_VERSION_MAX)));
    int width = static_cast<int>(le16(h + 2));
    int height = static_cast<int>(le16(h + 4));
    int paletteCount = static_cast<int>(le16(h + 8));
    int flags = h[10];
    // Our writer counts the mip levels after the first in the first reserved
    // byte; other writers leave it zero.
    int extraLevels = h[11];

    readFormat(static_cast<int>(le16(h + 6)), paletteCount);
    ImageHeader& header = m_header;
    checkSize(width, height, header.format.bytesPerPixel());
    header.width = width;
    header.height = height;
    header.bits = header.format.bitsPerPixel();
    header.pitch = header.width * header.bits / 8;
    int paletteBytes = paletteCount * header.paletteFormat.bytesPerPixel();
    int64_t pixelBytes = levelBytes(width, height, extraLevels);
    header.mipLevels = header.surfaces = extraLevels + 1;

    if (flags & 2)
        unpack(paletteBytes + pixelBytes);
    if (paletteCount > 0) {
        uint8_t entries[256 * 4];
        readFully(entries, paletteBytes);
        std::memcpy(header.palette, entries, paletteBytes);
    }
}

void NtxDecoder::readFormat(int formatValue, int paletteCount) {
    SurfaceFormat headerFormat(static_cast<SurfaceFormat::SurfaceFormatType>(formatValue));
    // Rows are read pixel by pixel, so only formats with whole-byte pixels fit.
    if (formatValue >= SurfaceFormat::SURFACE_LAST || headerFormat.bitsPerPixel() < 8 || headerFormat.compressed() ||
        headerFormat.isDepth() ||
        (paletteCount > 0 && (headerFormat.bitsPerPixel() > 32 || headerFormat.isPalettized())))
        throw IOException(
            Format("NTX file {0} has an unsupported pixel format ({1})", m_name, static_cast<double>(formatValue)));
    if (paletteCount > 256)
        corrupted("NTX file {0} is corrupted");
    if (paletteCount > 0) {
        m_header.format = SurfaceFormat::SURFACE_P8;
        m_header.paletteFormat = headerFormat;
    } else {
        m_header.format = headerFormat;
    }
}

// The bytes of every level's pixels; a chain of levels longer than halving
// allows is refused.
int64_t NtxDecoder::levelBytes(int width, int height, int extraLevels) {
    int64_t total = 0;
    for (int l = 0; l <= extraLevels; ++l) {
        int w = std::max(1, width >> l), hh = std::max(1, height >> l);
        total += static_cast<int64_t>(w) * hh * m_header.format.bytesPerPixel();
        if (l > 0 && w == 1 && hh == 1 && l < extraLevels)
            corrupted("NTX file {0} is corrupted");
    }
    return total;
}

void NtxDecoder::unpack(int64_t expected) {
    uint8_t countBytes[4];
    readFully(countBytes, 4);
    int64_t values = le32(countBytes);
    // The decoded block holds the palette and pixels, padded to 16 bits.
    if (values * 2 < expected || values * 2 > expected + 1)
        corrupted("NTX file {0} is corrupted");
    m_unpacked.reset(new io::ByteArrayInputStream());
    std::vector<uint8_t> bytes;
    unpackNtx(m_in, m_name, values, bytes);
    m_unpacked->setData(bytes.data(), static_cast<int>(bytes.size()));
    m_in = m_unpacked.get();
}

std::unique_ptr<ImageDecoder> open(io::InputStream* in, const lang::String& name) {
    return std::make_unique<NtxDecoder>(in, name);
}

} // namespace

extern const ImageFormat NTX_FORMAT = {io::FILEFORMAT_NTX, &open};

} // namespace img
