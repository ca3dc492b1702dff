#include "img/ImageReader.h"

#include "img/JpegDecoder.h"
#include "img/NtxUnpacker.h"
#include "img/PngDecoder.h"
#include "io/ByteArrayInputStream.h"
#include "io/InputStream.h"
#include "lang/Throwable.h"

#include <algorithm>
#include <cstring>

namespace img {

using gr::SurfaceFormat;
using lang::Format;
using lang::IOException;

namespace {

uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

constexpr int NTX_VERSION_MIN = 259;
constexpr int NTX_VERSION_MAX = 260;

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

} // namespace

ImageReader::ImageReader(io::InputStream* in, io::FileFormat kind) : m_in(in), m_kind(kind) {
    std::memset(m_palette, 0, sizeof(m_palette));
    m_name = in->toString();
    switch (kind) {
    case io::FILEFORMAT_BMP:
        readBMP();
        break;
    case io::FILEFORMAT_TGA:
        readTGA();
        break;
    case io::FILEFORMAT_JPG:
        readJPG();
        break;
    case io::FILEFORMAT_PNG:
        readPNG();
        break;
    case io::FILEFORMAT_NTX:
        readNTX();
        break;
    case io::FILEFORMAT_PVR:
        readPVR();
        break;
    default:
        throw IOException(Format("Unsupported image file format while reading {0}", m_name));
    }
}

ImageReader::~ImageReader() = default;

// ---- helpers ----------------------------------------------------------------

void ImageReader::readFully(void* buffer, int bytes) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    int done = 0;
    while (done < bytes) {
        int n = m_in->read(p + done, bytes - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done < bytes)
        throw IOException(Format("Failed to read {0} bytes from {1}", static_cast<double>(bytes), m_name));
}

void ImageReader::skipFully(int64_t bytes) {
    uint8_t scratch[256];
    while (bytes > 0) {
        int step = bytes > 0x40000000 ? 0x40000000 : static_cast<int>(bytes);
        int n = m_in->skip(step);
        if (n <= 0) {
            // Some streams cannot skip past their end silently; reading tells.
            int chunk = std::min<int64_t>(bytes, sizeof(scratch));
            readFully(scratch, chunk);
            n = chunk;
        }
        bytes -= n;
    }
}

void ImageReader::checkSize(int64_t width, int64_t height, int bytesPerPixel) {
    if (width <= 0 || height <= 0)
        throw IOException(Format("Image {0} has an invalid size ({1} x {2})", m_name, static_cast<double>(width),
                                 static_cast<double>(height)));
    // Each side alone is bounded first, so that the product cannot overflow.
    if (width > MAX_IMAGE_BYTES / 4 || height > MAX_IMAGE_BYTES / 4 ||
        width * height * std::max(bytesPerPixel, 4) > MAX_IMAGE_BYTES)
        throw IOException(Format("Image {0} is too large ({1} x {2} pixels)", m_name, static_cast<double>(width),
                                 static_cast<double>(height)));
}

void ImageReader::corrupted(const char* what) { throw IOException(Format(what, m_name)); }

// Entries stored blue, green, red[, fourth] become red, green, blue, fourth.
void ImageReader::readPaletteEntries(int count, int entryBytes) {
    uint8_t entries[256 * 4];
    readFully(entries, count * entryBytes);
    for (int i = 0; i < count; ++i) {
        const uint8_t* e = entries + i * entryBytes;
        uint8_t* p = m_palette + 4 * i;
        if (entryBytes == 2) {
            // 5-5-5 entries (TGA colour maps of 15 or 16 bits).
            uint32_t v = le16(e);
            p[0] = static_cast<uint8_t>(((v >> 10) & 31) << 3);
            p[1] = static_cast<uint8_t>(((v >> 5) & 31) << 3);
            p[2] = static_cast<uint8_t>((v & 31) << 3);
            p[3] = 0;
        } else {
            p[0] = e[2];
            p[1] = e[1];
            p[2] = e[0];
            p[3] = entryBytes == 4 ? e[3] : 0;
        }
    }
    m_paletteFormat = SurfaceFormat::SURFACE_X8B8G8R8;
}

// ---- BMP --------------------------------------------------------------------

void ImageReader::readBMP() {
    uint8_t file[14];
    readFully(file, 14);
    if (file[0] != 0x42 || file[1] != 0x4D)
        corrupted("BMP {0} header corrupted, id invalid");
    uint32_t dataOffset = le32(file + 10);

    BmpHeader bmp;
    uint8_t sizeBytes[4];
    readFully(sizeBytes, 4);
    bmp.size = le32(sizeBytes);
    // 108 and 124 are the V4 and V5 headers of current tools.
    if (bmp.size < 12 || bmp.size > 124)
        corrupted("BMP {0} header corrupted, header wrong size");
    uint8_t h[124];
    readFully(h + 4, static_cast<int>(bmp.size) - 4);
    readBMPInfoHeader(h, bmp);

    m_bottomUp = bmp.height > 0;
    int64_t height = bmp.height < 0 ? -bmp.height : bmp.height;
    checkSize(bmp.width, height, (bmp.bits + 7) / 8);
    m_width = static_cast<int>(bmp.width);
    m_height = static_cast<int>(height);
    m_bits = bmp.bits;

    int paletteBytes = 0;
    if (bmp.bits <= 8) {
        uint32_t colours = bmp.colours < 1 ? 1u << bmp.bits : bmp.colours;
        if (colours > 256)
            throw IOException(Format("BMP {0} header corrupted, invalid no of used colors ({1})", m_name,
                                     static_cast<double>(colours)));
        readPaletteEntries(static_cast<int>(colours), bmp.entryBytes);
        paletteBytes = static_cast<int>(colours) * bmp.entryBytes;
    }
    int64_t gap = static_cast<int64_t>(dataOffset) - bmp.size - 14 - bmp.maskBytes - paletteBytes;
    if (gap < 0)
        throw IOException(
            Format("BMP {0} header corrupted, invalid data offset ({1})", m_name, static_cast<double>(dataOffset)));
    skipFully(gap);

    if (m_format.type() == SurfaceFormat::SURFACE_UNKNOWN) {
        switch (bmp.bits) {
        // One-bit rows are widened to indices as they are read.
        case 1:
        case 8:
            m_format = SurfaceFormat::SURFACE_P8;
            break;
        case 4:
            m_format = SurfaceFormat::SURFACE_P4;
            break;
        case 16:
            m_format = SurfaceFormat::SURFACE_R5G5B5;
            break;
        case 24:
            m_format = SurfaceFormat::SURFACE_R8G8B8;
            break;
        default:
            m_format = SurfaceFormat::SURFACE_X8R8G8B8;
            break;
        }
    }
    // Rows are padded to whole 32-bit words.
    m_pitch = static_cast<int>((static_cast<int64_t>(bmp.bits) * m_width + 31) / 32 * 4);
}

// h holds the information header from byte 4 on (its size field is read).
void ImageReader::readBMPInfoHeader(const uint8_t* h, BmpHeader& bmp) {
    if (bmp.size == 12) {
        bmp.width = le16(h + 4);
        bmp.height = static_cast<int16_t>(le16(h + 6));
        bmp.bits = static_cast<int>(le16(h + 10));
        bmp.entryBytes = 3;
        if (bmp.bits != 1 && bmp.bits != 4 && bmp.bits != 8 && bmp.bits != 24)
            throw IOException(Format("BMP {0} header corrupted, invalid bits per pixel ({1})", m_name,
                                     static_cast<double>(bmp.bits)));
        return;
    }
    if (bmp.size != 40 && bmp.size != 64 && bmp.size != 108 && bmp.size != 124)
        throw IOException(Format("BMP {0} header corrupted, invalid compression ({1})", m_name, 0.0));
    // Signed 32-bit sizes: a negative height means the rows run top-down.
    bmp.width = static_cast<int32_t>(le32(h + 4));
    bmp.height = static_cast<int32_t>(le32(h + 8));
    int planes = static_cast<int>(le16(h + 12));
    bmp.bits = static_cast<int>(le16(h + 14));
    uint32_t compression = le32(h + 16);
    bmp.colours = le32(h + 32);
    int bits = bmp.bits;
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
        readBMPBitFields(h, compression, bmp);
}

void ImageReader::readBMPBitFields(const uint8_t* h, uint32_t compression, BmpHeader& bmp) {
    uint32_t masks[4] = {0, 0, 0, 0};
    if (bmp.size >= 108) {
        for (int i = 0; i < 4; ++i)
            masks[i] = le32(h + 40 + 4 * i);
    } else {
        // A 40-byte header keeps its three masks right after it.
        uint8_t m[12];
        readFully(m, 12);
        bmp.maskBytes = 12;
        for (int i = 0; i < 3; ++i)
            masks[i] = le32(m + 4 * i);
    }
    m_format = formatFromMasks(bmp.bits, masks[0], masks[1], masks[2], masks[3]);
    if (m_format.type() == SurfaceFormat::SURFACE_UNKNOWN && masks[3] != 0)
        m_format = formatFromMasks(bmp.bits, masks[0], masks[1], masks[2], 0);
    if (m_format.type() == SurfaceFormat::SURFACE_UNKNOWN)
        throw IOException(
            Format("BMP {0} header corrupted, invalid compression ({1})", m_name, static_cast<double>(compression)));
}

// ---- TGA --------------------------------------------------------------------

void ImageReader::readTGA() {
    uint8_t h[18];
    readFully(h, 18);
    int idLength = h[0];
    int mapType = h[1];
    int imageType = h[2];
    int mapFirst = static_cast<int>(le16(h + 3));
    int mapLength = static_cast<int>(le16(h + 5));
    int mapEntryBits = h[7];
    int width = static_cast<int>(le16(h + 12));
    int height = static_cast<int>(le16(h + 14));
    int depth = h[16];
    int descriptor = h[17];

    if (mapType > 1 || depth % 8 != 0 || (descriptor & 0xC0) != 0)
        corrupted("Invalid bits per pixel in {0}");
    if (imageType > 8 && depth < 8)
        corrupted("RLE Targa ({0}) not supported with 4-bit images");
    int baseType = imageType & 7;
    if (baseType < 1 || baseType > 3 || (imageType & ~0x0B) != 0)
        throw IOException(Format("Unsupported TGA image type ({1}) in {0}", m_name, static_cast<double>(imageType)));
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
        corrupted("Invalid bits per pixel in {0}");

    skipFully(idLength);
    if (mapLength > 0) {
        if (mapLength > 256 || mapFirst != 0)
            corrupted("Invalid color map length in {0}");
        int entryBytes = (mapEntryBits + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4)
            corrupted("Invalid bits per pixel in {0}");
        readPaletteEntries(mapLength, entryBytes);
    } else if (mapType == 1) {
        corrupted("Invalid color map type in {0}");
    }

    switch (depth) {
    case 8:
        if (baseType == 3) {
            // Grey-scale images carry no colour map.
            m_format = SurfaceFormat::SURFACE_L8;
            m_paletteFormat = SurfaceFormat();
        } else {
            if (mapLength == 0)
                corrupted("Invalid color map type in {0}");
            m_format = SurfaceFormat::SURFACE_P8;
        }
        break;
    case 16:
        m_format = SurfaceFormat::SURFACE_R5G5B5;
        break;
    case 24:
        m_format = SurfaceFormat::SURFACE_R8G8B8;
        break;
    default:
        m_format = SurfaceFormat::SURFACE_A8R8G8B8;
        break;
    }
    if (m_format.type() != SurfaceFormat::SURFACE_P8)
        m_paletteFormat = SurfaceFormat();
    checkSize(width, height, depth / 8);
    m_width = width;
    m_height = height;
    m_bits = depth;
    m_pitch = (depth + 7) / 8 * width;
    m_bottomUp = (descriptor & 0x20) == 0;
    m_rle = imageType > 8;
}

// ---- JPEG -------------------------------------------------------------------

void ImageReader::readJPG() {
    m_jpeg.reset(new JpegDecoder(m_in, m_name.c_str(), MAX_IMAGE_BYTES));
    int components = m_jpeg->components();
    checkSize(m_jpeg->width(), m_jpeg->height(), 4);
    // Grey files are read as "L8"; CMYK and other layouts stay unsupported.
    if (components != 3 && components != 1)
        corrupted("Grayscale JPG ({0}) is not supported");
    m_width = m_jpeg->width();
    m_height = m_jpeg->height();
    m_format = components == 3 ? SurfaceFormat::SURFACE_B8G8R8 : SurfaceFormat::SURFACE_L8;
    m_bits = components * 8;
    m_pitch = components * m_width;
}

// ---- PNG --------------------------------------------------------------------

void ImageReader::readPNG() {
    PngImage image;
    decodePng(m_in, m_name.c_str(), MAX_IMAGE_BYTES, image);
    m_width = image.width;
    m_height = image.height;
    m_format = image.format;
    m_paletteFormat = image.paletteFormat;
    if (m_format.type() == SurfaceFormat::SURFACE_P8)
        std::memcpy(m_palette, image.palette, sizeof(m_palette));
    m_bits = m_format.bitsPerPixel();
    m_pitch = m_format.getPitch(m_width);
    m_levels.resize(1);
    m_levels[0].bytes = std::move(image.pixels);
    m_levels[0].width = m_width;
    m_levels[0].height = m_height;
}

// ---- NTX --------------------------------------------------------------------

void ImageReader::readNTX() {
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
    int formatValue = static_cast<int>(le16(h + 6));
    int paletteCount = static_cast<int>(le16(h + 8));
    int flags = h[10];
    m_ntxFlag = (flags & 1) != 0;
    // Our writer counts the mip levels after the first in the first reserved
    // byte; other writers leave it zero.
    int extraLevels = h[11];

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
        m_format = SurfaceFormat::SURFACE_P8;
        m_paletteFormat = headerFormat;
    } else {
        m_format = headerFormat;
    }
    checkSize(width, height, m_format.bytesPerPixel());
    m_width = width;
    m_height = height;
    m_bits = m_format.bitsPerPixel();
    m_pitch = m_width * m_bits / 8;
    int paletteBytes = paletteCount * m_paletteFormat.bytesPerPixel();
    int64_t pixelBytes = 0;
    for (int l = 0; l <= extraLevels; ++l) {
        int w = std::max(1, width >> l), hh = std::max(1, height >> l);
        pixelBytes += static_cast<int64_t>(w) * hh * m_format.bytesPerPixel();
        if (l > 0 && w == 1 && hh == 1 && l < extraLevels)
            corrupted("NTX file {0} is corrupted");
    }
    m_mipLevels = m_surfaces = extraLevels + 1;

    if (flags & 2) {
        uint8_t countBytes[4];
        readFully(countBytes, 4);
        int64_t expected = paletteBytes + pixelBytes;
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
    if (paletteCount > 0) {
        uint8_t entries[256 * 4];
        readFully(entries, paletteBytes);
        std::memcpy(m_palette, entries, paletteBytes);
    }
}

// ---- PVR --------------------------------------------------------------------

// The surface format a PVR header's pixel-type byte (and its alpha flag) names.
static SurfaceFormat pvrSurfaceFormat(uint32_t flags, const lang::String& name) {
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
        throw lang::Exception(Format("Unsupported surface format {0} while reading PVR texture: {1}",
                                     static_cast<double>(flags & 0xFF), name));
    }
}

void ImageReader::readPVR() {
    uint8_t h[52];
    std::memset(h, 0, sizeof(h));
    readFully(h, 4);
    uint32_t headerSize = le32(h);
    // The 44-byte first version lacks the tag and the surface count.
    if (headerSize < 44)
        corrupted("PVR {0} header corrupted");
    readFully(h + 4, static_cast<int>(std::min<uint32_t>(headerSize, 52) - 4));
    if (headerSize > 52)
        skipFully(static_cast<int64_t>(headerSize) - 52);

    uint32_t height = le32(h + 4);
    uint32_t width = le32(h + 8);
    uint32_t mipCount = le32(h + 12);
    uint32_t flags = le32(h + 16);
    uint32_t faces = headerSize >= 52 ? le32(h + 48) : 1;
    if (faces == 0)
        faces = 1;

    m_format = pvrSurfaceFormat(flags, m_name);
    m_cubeMap = (flags & 0x1000) != 0;
    checkSize(width, height, m_format.bytesPerPixel());
    // More levels than halvings of a 32-bit size, or more faces than a cube has
    // (beyond a small slack), are not real files.
    if (mipCount > 31 || faces > 16)
        corrupted("PVR {0} header corrupted");
    m_width = static_cast<int>(width);
    m_height = static_cast<int>(height);
    m_mipLevels = static_cast<int>(mipCount) + 1;
    m_surfaces = m_mipLevels * static_cast<int>(faces);
    m_bits = m_format.bitsPerPixel();
    m_pitch = m_format.getPitch(m_width);

    int64_t total = 0;
    for (int l = 0; l < m_mipLevels; ++l)
        total += m_format.getDataSize(std::max(1, m_width >> l), std::max(1, m_height >> l));
    if (total * faces > MAX_IMAGE_BYTES)
        throw IOException(Format("Image {0} is too large ({1} x {2} pixels)", m_name, static_cast<double>(width),
                                 static_cast<double>(height)));

    m_levels.resize(m_surfaces);
    int index = 0;
    for (uint32_t f = 0; f < faces; ++f) {
        for (int l = 0; l < m_mipLevels; ++l, ++index) {
            Level& level = m_levels[index];
            level.width = std::max(1, m_width >> l);
            level.height = std::max(1, m_height >> l);
            level.bytes.resize(static_cast<size_t>(m_format.getDataSize(level.width, level.height)));
            readFully(level.bytes.data(), static_cast<int>(level.bytes.size()));
        }
    }
}

// ---- reading levels ---------------------------------------------------------

void ImageReader::readSurface(void* dstv, int dstPitch, int width, int height, SurfaceFormat dstFormat,
                              void* dstPalette) {
    uint8_t* dst = static_cast<uint8_t*>(dstv);
    width = std::min(width, m_width);
    height = std::min(height, m_height);
    if (dstPalette && m_paletteFormat.type() != SurfaceFormat::SURFACE_UNKNOWN)
        std::memcpy(dstPalette, m_palette, static_cast<size_t>(256) * m_paletteFormat.bytesPerPixel());
    switch (m_kind) {
    case io::FILEFORMAT_JPG:
        readJpegRows(dst, dstPitch, width, height, dstFormat);
        break;
    case io::FILEFORMAT_PNG:
    case io::FILEFORMAT_PVR:
        readLevel(dst, dstPitch, width, height, dstFormat);
        break;
    default:
        readRows(dst, dstPitch, width, height, dstFormat);
        break;
    }
}

void ImageReader::readRows(uint8_t* dst, int dstPitch, int width, int height, SurfaceFormat dstFormat) {
    readLevelRows(dst, dstPitch, width, height, dstFormat);
    // NTX levels follow each other in the stream.
    if (++m_level < m_mipLevels) {
        m_width = std::max(1, m_width / 2);
        m_height = std::max(1, m_height / 2);
        m_pitch = m_width * m_bits / 8;
    }
}

void ImageReader::readLevelRows(uint8_t* dst, int dstPitch, int width, int height, SurfaceFormat dstFormat) {
    int fileBytes = m_format.bytesPerPixel();
    // Unpadded top-down rows in the destination's own format: one read.
    if (m_kind == io::FILEFORMAT_NTX && m_format == dstFormat && width == m_width && height == m_height &&
        dstPitch == m_width * fileBytes) {
        readFully(dst, dstPitch * m_height);
        return;
    }
    // The scratch row holds one stored row, or one decoded run-length row,
    // plus the widened indices of a one-bit row.
    int rowBytes = std::max(m_pitch, m_width * fileBytes);
    std::vector<uint8_t> scratch(static_cast<size_t>(rowBytes) + (m_bits == 1 ? m_width : 0));
    uint8_t* indices = scratch.data() + rowBytes;
    for (int y = 0; y < m_height; ++y) {
        readRow(scratch.data());
        int target = m_bottomUp ? m_height - 1 - y : y;
        if (target >= height)
            continue;
        const uint8_t* row = scratch.data();
        if (m_bits == 1) {
            for (int x = 0; x < m_width; ++x)
                indices[x] = (scratch[x >> 3] >> (7 - (x & 7))) & 1;
            row = indices;
        }
        uint8_t* out = dst + static_cast<size_t>(target) * dstPitch;
        if (m_format == dstFormat)
            std::memcpy(out, row, (static_cast<size_t>(m_format.bitsPerPixel()) * width + 7) / 8);
        else
            dstFormat.copyPixels(out, m_format, row, m_palette, m_paletteFormat, width);
    }
}

void ImageReader::readRow(uint8_t* row) {
    if (!m_rle) {
        readFully(row, m_pitch);
        return;
    }
    int bytes = m_bits / 8;
    int x = 0;
    uint8_t pixel[4];
    while (x < m_width) {
        uint8_t header;
        readFully(&header, 1);
        int count = (header & 0x7F) + 1;
        if (header & 0x80) {
            readFully(pixel, bytes);
            // A run never spills into the next row.
            int n = std::min(count, m_width - x);
            for (int i = 0; i < n; ++i, ++x)
                std::memcpy(row + x * bytes, pixel, bytes);
        } else {
            int n = std::min(count, m_width - x);
            readFully(row + x * bytes, n * bytes);
            x += n;
            // Raw pixels past the row's end are read and dropped.
            for (int i = n; i < count; ++i)
                readFully(pixel, bytes);
        }
    }
}

void ImageReader::readJpegRows(uint8_t* dst, int dstPitch, int width, int height, SurfaceFormat dstFormat) {
    if (!m_jpeg)
        throw IOException(Format("Failed to read {0} bytes from {1}", static_cast<double>(m_pitch), m_name));
    std::vector<uint8_t> scratch(static_cast<size_t>(m_pitch));
    for (int y = 0; y < m_height; ++y) {
        m_jpeg->readScanline(scratch.data());
        if (y >= height)
            continue;
        uint8_t* out = dst + static_cast<size_t>(y) * dstPitch;
        if (m_format == dstFormat)
            std::memcpy(out, scratch.data(), static_cast<size_t>(m_format.bytesPerPixel()) * width);
        else
            dstFormat.copyPixels(out, m_format, scratch.data(), width);
    }
    m_jpeg->finish();
    m_jpeg.reset();
}

void ImageReader::readLevel(uint8_t* dst, int dstPitch, int width, int height, SurfaceFormat dstFormat) {
    if (m_level >= static_cast<int>(m_levels.size()))
        throw IOException(Format("No more mip levels in {0}", m_name));
    const Level& level = m_levels[m_level];
    if (m_format.isPVRTC() || (m_format.type() == SurfaceFormat::SURFACE_ETC1_RGB_4BPP && m_format == dstFormat)) {
        // Copied unchanged, but never beyond what the destination holds.
        size_t room = static_cast<size_t>(dstPitch) * dstFormat.getRows(height);
        std::memcpy(dst, level.bytes.data(), std::min(room, level.bytes.size()));
    } else {
        dstFormat.copyRect(dst, dstPitch, m_format, level.bytes.data(), m_format.getPitch(level.width), width, height,
                           m_palette, m_paletteFormat);
    }
    ++m_level;
    if (m_level < static_cast<int>(m_levels.size())) {
        m_width = m_levels[m_level].width;
        m_height = m_levels[m_level].height;
    }
}

} // namespace img
