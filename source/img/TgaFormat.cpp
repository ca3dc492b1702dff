// TGA: colour-mapped, true-colour and grey images of 8, 16, 24 and 32 bits,
// raw or run-length encoded, bottom-up or top-down.
#include "img/ImageFormat.h"

#include "lang/Throwable.h"

namespace img {

namespace {

using gr::SurfaceFormat;
using lang::Format;
using lang::IOException;

// TgaDecoder does all its work in the constructor. It reads the 18-byte header and checks it,
// skips the ID field, reads any colour map and picks the surface format. It then fills m_header
// and m_rle for RowDecoder's row reading.
class TgaDecoder : public RowDecoder {
public:
    TgaDecoder(io::InputStream* in, const lang::String& name);

private:
    void readColourMap(int mapType, int mapFirst, int mapLength, int mapEntryBits);
    void chooseFormat(int depth, int baseType, int mapLength);
};

TgaDecoder::TgaDecoder(io::InputStream* in, const lang::String& name) : RowDecoder(in, name) {
    uint8_t h[18];
    readFully(h, 18);
    int idLength = h[0];
    int mapType = h[1];
    int imageType = h[2];
    int width = static_cast<int>(le16(h + 12));
    int height = static_cast<int>(le16(h + 14));
    int depth = h[16];
    int descriptor = h[17];

    // Header byte 1 (colour-map type) may only be 0 or 1, and the two top bits of the descriptor
    // byte must be clear.
    if (mapType > 1 || depth % 8 != 0 || (descriptor & 0xC0) != 0)
        corrupted("Invalid bits per pixel in {0}");
    if (imageType > 8 && depth < 8)
        corrupted("RLE Targa ({0}) not supported with 4-bit images");
    // The low three bits give the image kind, and bit 3 marks run-length encoding. Only bits 0, 1
    // and 3 may be set, so the allowed types are 1-3 and 9-11. For example, 10 gives baseType 2
    // (true colour, RLE), while 4 gives baseType 4 and is refused.
    int baseType = imageType & 7;
    if (baseType < 1 || baseType > 3 || (imageType & ~0x0B) != 0)
        throw IOException(Format("Unsupported TGA image type ({1}) in {0}", m_name, static_cast<double>(imageType)));
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        corrupted("Invalid bits per pixel in {0}");

    // The stream is sequential: the ID field sits between the header and the colour map, so it
    // must be skipped before the map is read.
    skipFully(idLength);
    int mapLength = static_cast<int>(le16(h + 5));
    // The header holds the first map index in bytes 3-4, the map length in bytes 5-6 and the entry
    // bit size in byte 7.
    readColourMap(mapType, static_cast<int>(le16(h + 3)), mapLength, h[7]);
    chooseFormat(depth, baseType, mapLength);
    checkSize(width, height, depth / 8);
    ImageHeader& header = m_header;
    header.width = width;
    header.height = height;
    header.bits = depth;
    // Rows have no padding, so a 24-bit image 10 pixels wide has a pitch of 3 * 10 = 30 bytes.
    header.pitch = (depth + 7) / 8 * width;
    // When descriptor bit 0x20 is clear, the first stored row is the bottom row.
    header.bottomUp = (descriptor & 0x20) == 0;
    m_rle = imageType > 8;
}

void TgaDecoder::readColourMap(int mapType, int mapFirst, int mapLength, int mapEntryBits) {
    if (mapLength > 0) {
        // The map may hold at most 256 entries and must start at index 0.
        if (mapLength > 256 || mapFirst != 0)
            corrupted("Invalid color map length in {0}");
        // The entry size is rounded up to whole bytes: 15 or 16 bits give 2 bytes, 24 bits give 3
        // and 32 bits give 4. One-byte entries are refused.
        int entryBytes = (mapEntryBits + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4)
            corrupted("Invalid bits per pixel in {0}");
        readPaletteEntries(mapLength, entryBytes);
    } else if (mapType == 1) {
        corrupted("Invalid color map type in {0}");
    }
}

void TgaDecoder::chooseFormat(int depth, int baseType, int mapLength) {
    SurfaceFormat& format = m_header.format;
    switch (depth) {
    case 8:
        if (baseType == 3) {
            // Grey-scale images carry no colour map.
            format = SurfaceFormat::SURFACE_L8;
        } else {
            if (mapLength == 0)
                corrupted("Invalid color map type in {0}");
            format = SurfaceFormat::SURFACE_P8;
        }
        break;
    case 16:
        format = SurfaceFormat::SURFACE_R5G5B5;
        break;
    case 24:
        format = SurfaceFormat::SURFACE_R8G8B8;
        break;
    default:
        format = SurfaceFormat::SURFACE_A8R8G8B8;
        break;
    }
    // Only the palettised format keeps a palette format; every other format resets it to a default
    // SurfaceFormat.
    if (format.type() != SurfaceFormat::SURFACE_P8)
        m_header.paletteFormat = SurfaceFormat();
}

std::unique_ptr<ImageDecoder> open(io::InputStream* in, const lang::String& name) {
    return std::make_unique<TgaDecoder>(in, name);
}

} // namespace

extern const ImageFormat TGA_FORMAT = {io::FILEFORMAT_TGA, &open};

} // namespace img
