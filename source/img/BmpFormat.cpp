// BMP: the Windows and OS/2 information headers (12 to 124 bytes), 1-, 4- and
// 8-bit palette images, 16-, 24- and 32-bit pixels, bit fields that match a
// pixel format; no run-length compression.
#include "img/ImageFormat.h"

#include "lang/Throwable.h"

namespace img {

namespace {

using gr::SurfaceFormat;
using lang::Format;
using lang::IOException;

// The formats whose channel masks match a BMP's bit fields.
SurfaceFormat formatFromMasks(int bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    static const SurfaceFormat::SurfaceFormatType candidates[] = {
        SurfaceFormat::SURFACE_A8R8G8B8, SurfaceFormat::SURFACE_X8R8G8B8, SurfaceFormat::SURFACE_A8B8G8R8,
        SurfaceFormat::SURFACE_X8B8G8R8, SurfaceFormat::SURFACE_R5G6B5,   SurfaceFormat::SURFACE_R5G5B5,
        SurfaceFormat::SURFACE_A1R5G5B5, SurfaceFormat::SURFACE_X4R4G4B4, SurfaceFormat::SURFACE_A4R4G4B4,
        SurfaceFormat::SURFACE_A4B4G4R4, SurfaceFormat::SURFACE_R4G4B4A4, SurfaceFormat::SURFACE_A1B5G5R5,
        SurfaceFormat::SURFACE_R5G5B5A1, SurfaceFormat::SURFACE_R6G6B6,
    };
    for (SurfaceFormat::SurfaceFormatType t : candidates) {
        SurfaceFormat f(t);
        if (f.bitsPerPixel() == bits && f.redMask() == r && f.greenMask() == g && f.blueMask() == b &&
            f.alphaMask() == a)
            return f;
    }
    return SurfaceFormat();
}

class BmpDecoder : public RowDecoder {
public:
    BmpDecoder(io::InputStream* in, const lang::String& name);

private:
    // What the information header says.
    struct Info {
        uint32_t size = 0; // of the information header, in bytes
        int64_t width = 0;
        int64_t height = 0; // negative: rows run top-down
        int bits = 0;
        int entryBytes = 4;   // of a palette entry
        uint32_t colours = 0; // palette entries in use; 0: all
        int maskBytes = 0;    // channel masks stored after the header
    };

    void readInfo(const uint8_t* h, Info& info);
    void readBitFields(const uint8_t* h, uint32_t compression, Info& info);
    static SurfaceFormat defaultFormat(int bits);
};

BmpDecoder::BmpDecoder(io::InputStream* in, const lang::String& name) : RowDecoder(in, name) {
    uint8_t file[14];
    readFully(file, 14);
    if (file[0] != 0x42 || file[1] != 0x4D)
        corrupted("BMP {0} header corrupted, id invalid");
    uint32_t dataOffset = le32(file + 10);

    Info info;
    uint8_t sizeBytes[4];
    readFully(sizeBytes, 4);
    info.size = le32(sizeBytes);
    // 108 and 124 are the V4 and V5 headers of current tools.
    if (info.size < 12 || info.size > 124)
        corrupted("BMP {0} header corrupted, header wrong size");
    uint8_t h[124];
    readFully(h + 4, static_cast<int>(info.size) - 4);
    readInfo(h, info);

    ImageHeader& header = m_header;
    header.bottomUp = info.height > 0;
    int64_t height = info.height < 0 ? -info.height : info.height;
    checkSize(info.width, height, (info.bits + 7) / 8);
    header.width = static_cast<int>(info.width);
    header.height = static_cast<int>(height);
    header.bits = info.bits;

    int paletteBytes = 0;
    if (info.bits <= 8) {
        uint32_t colours = info.colours < 1 ? 1u << info.bits : info.colours;
        if (colours > 256)
            throw IOException(Format("BMP {0} header corrupted, invalid no of used colors ({1})", m_name,
                                     static_cast<double>(colours)));
        readPaletteEntries(static_cast<int>(colours), info.entryBytes);
        paletteBytes = static_cast<int>(colours) * info.entryBytes;
    }
    int64_t gap = static_cast<int64_t>(dataOffset) - info.size - 14 - info.maskBytes - paletteBytes;
    if (gap < 0)
        throw IOException(
            Format("BMP {0} header corrupted, invalid data offset ({1})", m_name, static_cast<double>(dataOffset)));
    skipFully(gap);

    if (header.format.type() == SurfaceFormat::SURFACE_UNKNOWN)
        header.format = defaultFormat(info.bits);
    // Rows are padded to whole 32-bit words.
    header.pitch = static_cast<int>((static_cast<int64_t>(info.bits) * header.width + 31) / 32 * 4);
}

SurfaceFormat BmpDecoder::defaultFormat(int bits) {
    switch (bits) {
    // One-bit rows are widened to indices as they are read.
    case 1:
    case 8:
        return SurfaceFormat::SURFACE_P8;
    case 4:
        return SurfaceFormat::SURFACE_P4;
    case 16:
        return SurfaceFormat::SURFACE_R5G5B5;
    case 24:
        return SurfaceFormat::SURFACE_R8G8B8;
    default:
        return SurfaceFormat::SURFACE_X8R8G8B8;
    }
}

// h holds the information header from byte 4 on (its size field is read).
void BmpDecoder::readInfo(const uint8_t* h, Info& info) {
    if (info.size == 12) {
        info.width = le16(h + 4);
        info.height = static_cast<int16_t>(le16(h + 6));
        info.bits = static_cast<int>(le16(h + 10));
        info.entryBytes = 3;
        if (info.bits != 1 && info.bits != 4 && info.bits != 8 && info.bits != 24)
            throw IOException(Format("BMP {0} header corrupted, invalid bits per pixel ({1})", m_name,
                                     static_cast<double>(info.bits)));
        return;
    }
    if (info.size != 40 && info.size != 64 && info.size != 108 && info.size != 124)
        throw IOException(Format("BMP {0} header corrupted, invalid compression ({1})", m_name, 0.0));
    // Signed 32-bit sizes: a negative height means the rows run top-down.
    info.width = static_cast<int32_t>(le32(h + 4));
    info.height = static_cast<int32_t>(le32(h + 8));
    int planes = static_cast<int>(le16(h + 12));
    info.bits = static_cast<int>(le16(h + 14));
    uint32_t compression = le32(h + 16);
    info.colours = le32(h + 32);
    int bits = info.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw IOException(
            Format("BMP {0} header corrupted, invalid bits per pixel ({1})", m_name, static_cast<double>(bits)));
    if (planes != 1)
        throw IOException(
            Format("BMP {0} header corrupted, invalid planes ({1})", m_name, static_cast<double>(planes)));
    // Bit fields (3) describe 16- and 32-bit pixels by their channel masks.
    bool bitFields = compression == 3 && (bits == 16 || bits == 32);
    if (compression != 0 && !bitFields)
        throw IOException(
            Format("BMP {0} header corrupted, invalid compression ({1})", m_name, static_cast<double>(compression)));
    if (bitFields)
        readBitFields(h, compression, info);
}

void BmpDecoder::readBitFields(const uint8_t* h, uint32_t compression, Info& info) {
    uint32_t masks[4] = {0, 0, 0, 0};
    if (info.size >= 108) {
        for (int i = 0; i < 4; ++i)
            masks[i] = le32(h + 40 + 4 * i);
    } else {
        // A 40-byte header keeps its three masks right after it.
        uint8_t m[12];
        readFully(m, 12);
        info.maskBytes = 12;
        for (int i = 0; i < 3; ++i)
            masks[i] = le32(m + 4 * i);
    }
    SurfaceFormat& format = m_header.format;
    format = formatFromMasks(info.bits, masks[0], masks[1], masks[2], masks[3]);
    if (format.type() == SurfaceFormat::SURFACE_UNKNOWN && masks[3] != 0)
        format = formatFromMasks(info.bits, masks[0], masks[1], masks[2], 0);
    if (format.type() == SurfaceFormat::SURFACE_UNKNOWN)
        throw IOException(
            Format("BMP {0} header corrupted, invalid compression ({1})", m_name, static_cast<double>(compression)));
}

std::unique_ptr<ImageDecoder> open(io::InputStream* in, const lang::String& name) {
    return std::make_unique<BmpDecoder>(in, name);
}

} // namespace

extern const ImageFormat BMP_FORMAT = {io::FILEFORMAT_BMP, &open};

} // namespace img
