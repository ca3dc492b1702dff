/*
 * Describes every surface format by a table indexed by its type, answers size and mask queries
 * from it, and converts pixels between formats. copyPixels picks one path per row. Equal formats
 * are copied. Plain formats of 8 or more bits go through a byte shuffle or the mask-and-shift unit
 * path. Palette indices whose palette is already in the destination format copy whole entries.
 * Anything else is read pixel by pixel as 8-bit channels or floats and then packed or written as
 * floats. copyRect splits a rectangle into rows for copyPixels, and first decodes DXT and ETC1
 * blocks into A8R8G8B8 rows.
 */
#include "formats/SurfaceFormat.h"

#include "formats/ByteShuffle.h"
#include "formats/HalfFloat.h"
#include "formats/TextureBlocks.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace gr {

namespace {

// One entry per format: bits per pixel and the integer channel masks within a little-endian unit;
// a mask is zero where the format has no integer channel there, as in palette, float, depth and
// compressed formats.
struct Descriptor {
    SurfaceFormat::SurfaceFormatType type;
    int bits;
    uint32_t red, green, blue, alpha;
};

// Indexed directly by SurfaceFormatType, so it must follow the enum order; only the descriptor
// table is checked for that below.
constexpr const char* names[SurfaceFormat::SURFACE_LAST] = {
    "UNKNOWN",
    "R8G8B8",
    "B8G8R8",
    "A8R8G8B8",
    "X8R8G8B8",
    "X8B8G8R8",
    "A8B8G8R8",
    "R5G6B5",
    "R5G5B5",
    "R6G6B6",
    "P4",
    "P8",
    "L8",
    "A8L8",
    "A1R5G5B5",
    "X4R4G4B4",
    "A4R4G4B4",
    "A4B4G4R4",
    "R4G4B4A4",
    "A1B5G5R5",
    "R5G5B5A1",
    "R3G3B2",
    "R3G2B3",
    "A8",
    "A8R3G3B2",
    "A8R3G2B3",
    "DXT1",
    "DXT3",
    "DXT5",
    "RGB_PVRTC_GL_2BPP",
    "RGBA_PVRTC_GL_2BPP",
    "RGB_PVRTC_GL_4BPP",
    "RGBA_PVRTC_GL_4BPP",
    "ETC1_RGB_4BPP",
    "R16F",
    "G16R16F",
    "A16B16G16R16F",
    "R32F",
    "G32R32F",
    "A32B32G32R32F",
    "D32",
    "D24",
    "D16",
    "D24S8",
};

using SF = SurfaceFormat;

// L8 repeats one mask in red, green and blue, so a luminance byte unpacks as grey; the DXT entries
// give 0 bits because getPitch sizes those formats by blocks instead.
constexpr Descriptor descriptors[SurfaceFormat::SURFACE_LAST] = {
    {SF::SURFACE_UNKNOWN, 0, 0, 0, 0, 0},
    {SF::SURFACE_R8G8B8, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {SF::SURFACE_B8G8R8, 24, 0xFF, 0xFF00, 0xFF0000, 0},
    {SF::SURFACE_A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {SF::SURFACE_X8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {SF::SURFACE_X8B8G8R8, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {SF::SURFACE_A8B8G8R8, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {SF::SURFACE_R5G6B5, 16, 0xF800, 0x7E0, 0x1F, 0},
    {SF::SURFACE_R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {SF::SURFACE_R6G6B6, 32, 0x3F000, 0xFC0, 0x3F, 0},
    {SF::SURFACE_P4, 4, 0, 0, 0, 0},
    {SF::SURFACE_P8, 8, 0, 0, 0, 0},
    {SF::SURFACE_L8, 8, 0xFF, 0xFF, 0xFF, 0},
    {SF::SURFACE_A8L8, 16, 0xFF, 0xFF, 0xFF, 0xFF00},
    {SF::SURFACE_A1R5G5B5, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {SF::SURFACE_X4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0},
    {SF::SURFACE_A4R4G4B4, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {SF::SURFACE_A4B4G4R4, 16, 0xF, 0xF0, 0xF00, 0xF000},
    {SF::SURFACE_R4G4B4A4, 16, 0xF000, 0xF00, 0xF0, 0xF},
    {SF::SURFACE_A1B5G5R5, 16, 0x1F, 0x3E0, 0x7C00, 0x8000},
    {SF::SURFACE_R5G5B5A1, 16, 0xF800, 0x7C0, 0x3E, 0x1},
    {SF::SURFACE_R3G3B2, 8, 0xE0, 0x1C, 0x3, 0},
    {SF::SURFACE_R3G2B3, 8, 0xE0, 0x18, 0x7, 0},
    {SF::SURFACE_A8, 8, 0, 0, 0, 0xFF},
    {SF::SURFACE_A8R3G3B2, 16, 0xE0, 0x1C, 0x3, 0xFF00},
    {SF::SURFACE_A8R3G2B3, 16, 0xE0, 0x18, 0x7, 0xFF00},
    {SF::SURFACE_DXT1, 0, 0, 0, 0, 0},
    {SF::SURFACE_DXT3, 0, 0, 0, 0, 0},
    {SF::SURFACE_DXT5, 0, 0, 0, 0, 0},
    {SF::SURFACE_RGB_PVRTC_GL_2BPP, 2, 0, 0, 0, 0},
    {SF::SURFACE_RGBA_PVRTC_GL_2BPP, 2, 0, 0, 0, 0},
    {SF::SURFACE_RGB_PVRTC_GL_4BPP, 4, 0, 0, 0, 0},
    {SF::SURFACE_RGBA_PVRTC_GL_4BPP, 4, 0, 0, 0, 0},
    {SF::SURFACE_ETC1_RGB_4BPP, 4, 0, 0, 0, 0},
    {SF::SURFACE_R16F, 16, 0, 0, 0, 0},
    {SF::SURFACE_G16R16F, 32, 0, 0, 0, 0},
    {SF::SURFACE_A16B16G16R16F, 64, 0, 0, 0, 0},
    {SF::SURFACE_R32F, 32, 0, 0, 0, 0},
    {SF::SURFACE_G32R32F, 64, 0, 0, 0, 0},
    {SF::SURFACE_A32B32G32R32F, 128, 0, 0, 0, 0},
    {SF::SURFACE_D32, 32, 0, 0, 0, 0},
    {SF::SURFACE_D24, 24, 0, 0, 0, 0},
    {SF::SURFACE_D16, 16, 0, 0, 0, 0},
    {SF::SURFACE_D24S8, 32, 0, 0, 0, 0},
};

// desc indexes the table by type without searching, so entry i must describe type i; the
// static_assert turns any reordering into a compile error.
constexpr bool tablesInOrder() {
    for (int i = 0; i < SurfaceFormat::SURFACE_LAST; ++i)
        if (descriptors[i].type != i)
            return false;
    return true;
}
static_assert(tablesInOrder(), "descriptor table out of order");

// No range check: callers pass m_type, which the constructor keeps within the table.
const Descriptor& desc(SurfaceFormat::SurfaceFormatType t) { return descriptors[t]; }

// ---- integer channel layouts --------------------------------------------

// How one channel moves between a pixel and the top of an 8-bit value.
struct Channel {
    // Example for the red mask 0x7C00 of R5G5B5: shift 10, up 3, mul 8.
    uint32_t mask = 0;
    int shift = 0; // position of the lowest mask bit
    int up = 0;    // 8 - channel bits
    // Source side: moves the channel to the top of a byte. The low bits stay
    // zero (a 5-bit 31 becomes 248), except that a one-bit channel becomes 0
    // or 255, so that an opaque 1-bit alpha stays opaque.
    uint32_t mul = 1;
    // ORed in convertPlain, so an absent channel reads 0xFF without a branch; present channels
    // keep 0 here, and for absent ones mul 0 has already zeroed the product.
    uint32_t absent = 0; // 0xFF when the format lacks the channel (mask 0, mul 0)
};

struct Layout {
    Channel ch[4]; // r, g, b, a
    uint32_t fill; // destination bits outside every mask, set to one
    int bytes;     // unit size (1..4)
};

// Example for X8R8G8B8: every channel has up 0 and mul 1, alpha is absent, and fill is 0xFF000000,
// so the unused top byte is written as 0xFF.
Layout layoutOf(SurfaceFormat f) {
    const Descriptor& d = desc(f.type());
    uint32_t masks[4] = {d.red, d.green, d.blue, d.alpha};
    Layout l{};
    uint32_t all = 0;
    for (int c = 0; c < 4; ++c) {
        uint32_t m = masks[c];
        all |= m;
        l.ch[c].mask = m;
        if (m) {
            l.ch[c].shift = __builtin_ctz(m);
            l.ch[c].up = 8 - __builtin_popcount(m);
            // A 1-bit channel multiplies by 255 so that 1 becomes 255; wider channels shift up by
            // multiplying, so a 6-bit 63 becomes 252.
            l.ch[c].mul = l.ch[c].up == 7 ? 0xFFu : 1u << l.ch[c].up;
        } else {
            l.ch[c].mul = 0;
            l.ch[c].absent = 0xFFu;
        }
    }
    // Rounds up, so P4 has a 1-byte unit.
    l.bytes = (d.bits + 7) / 8;
    // Units of 32 bits or more take all ones, because shifting 1u by 32 is undefined.
    uint32_t unit = d.bits >= 32 ? 0xFFFFFFFFu : (1u << d.bits) - 1u;
    l.fill = unit & ~all;
    return l;
}

// Builds the unit from bytes in little-endian order, so units of 1 to 3 bytes and unaligned
// pointers both work.
template <int B>
inline uint32_t readUnit(const uint8_t* p) {
    if constexpr (B == 1)
        return p[0];
    else if constexpr (B == 2)
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    else if constexpr (B == 3)
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
    else {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v; // little-endian hosts only
    }
}

template <int B>
inline void writeUnit(uint8_t* p, uint32_t v) {
    if constexpr (B == 1)
        p[0] = static_cast<uint8_t>(v);
    else if constexpr (B == 2) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    } else if constexpr (B == 3) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    } else
        std::memcpy(p, &v, 4);
}

// Turns a runtime unit size into one of the fixed readers; any size other than 1, 2 or 3 reads 4
// bytes.
uint32_t readUnitN(const uint8_t* p, int bytes) {
    switch (bytes) {
    case 1:
        return readUnit<1>(p);
    case 2:
        return readUnit<2>(p);
    case 3:
        return readUnit<3>(p);
    default:
        return readUnit<4>(p);
    }
}

// Splits a unit into four 8-bit channel values; absent channels give 0xFF.
inline void unpack(const Layout& s, uint32_t px, uint32_t out[4]) {
    for (int c = 0; c < 4; ++c) {
        const Channel& ch = s.ch[c];
        // Example for the R5G6B5 green mask 0x7E0: a field of 63 gives 63 * 4 = 252.
        out[c] = ch.mask ? ((px & ch.mask) >> ch.shift) * ch.mul : 0xFFu;
    }
}

// Starts from the fill bits and keeps the top bits of each 8-bit value: 248 >> 3 = 31 for a 5-bit
// channel, masked so a high value cannot spill into its neighbour.
inline uint32_t pack(const Layout& d, const uint32_t v[4]) {
    uint32_t px = d.fill;
    for (int c = 0; c < 4; ++c) {
        const Channel& ch = d.ch[c];
        if (ch.mask)
            px |= ((v[c] >> ch.up) << ch.shift) & ch.mask;
    }
    return px;
}

template <int SB, int DB>
void convertPlain(uint8_t* dst, const Layout& dl, const uint8_t* src, const Layout& sl, int n) {
    // The channel arithmetic is spelled out per channel so that the compiler
    // keeps it in registers; this is the hot path of texture uploads.
    const Channel s0 = sl.ch[0], s1 = sl.ch[1], s2 = sl.ch[2], s3 = sl.ch[3];
    const Channel d0 = dl.ch[0], d1 = dl.ch[1], d2 = dl.ch[2], d3 = dl.ch[3];
    const uint32_t fill = dl.fill;
    for (int i = 0; i < n; ++i) {
        uint32_t px = readUnit<SB>(src + i * SB);
        // Example for A1R5G5B5 to A8R8G8B8 with the alpha bit set: 1 * 255 = 255, and up 0 with
        // shift 24 puts it at 0xFF000000.
        uint32_t r = (((px & s0.mask) >> s0.shift) * s0.mul) | s0.absent;
        uint32_t g = (((px & s1.mask) >> s1.shift) * s1.mul) | s1.absent;
        uint32_t b = (((px & s2.mask) >> s2.shift) * s2.mul) | s2.absent;
        uint32_t a = (((px & s3.mask) >> s3.shift) * s3.mul) | s3.absent;
        uint32_t out = fill;
        out |= ((r >> d0.up) << d0.shift) & d0.mask;
        out |= ((g >> d1.up) << d1.shift) & d1.mask;
        out |= ((b >> d2.up) << d2.shift) & d2.mask;
        out |= ((a >> d3.up) << d3.shift) & d3.mask;
        writeUnit<DB>(dst + i * DB, out);
    }
}

template <int SB>
void convertPlainTo(uint8_t* dst, const Layout& dl, const uint8_t* src, const Layout& sl, int n) {
    switch (dl.bytes) {
    case 1:
        convertPlain<SB, 1>(dst, dl, src, sl, n);
        break;
    case 2:
        convertPlain<SB, 2>(dst, dl, src, sl, n);
        break;
    case 3:
        convertPlain<SB, 3>(dst, dl, src, sl, n);
        break;
    default:
        convertPlain<SB, 4>(dst, dl, src, sl, n);
        break;
    }
}

// The two switches turn both runtime unit sizes into template arguments, giving sixteen fixed
// loops; any size other than 1, 2 or 3 is handled as 4.
void convertPlainAny(uint8_t* dst, const Layout& dl, const uint8_t* src, const Layout& sl, int n) {
    switch (sl.bytes) {
    case 1:
        convertPlainTo<1>(dst, dl, src, sl, n);
        break;
    case 2:
        convertPlainTo<2>(dst, dl, src, sl, n);
        break;
    case 3:
        convertPlainTo<3>(dst, dl, src, sl, n);
        break;
    default:
        convertPlainTo<4>(dst, dl, src, sl, n);
        break;
    }
}

// ---- floating-point layouts ---------------------------------------------

int floatChannels(SurfaceFormat f) {
    switch (f.type()) {
    case SF::SURFACE_R16F:
    case SF::SURFACE_R32F:
        return 1;
    case SF::SURFACE_G16R16F:
    case SF::SURFACE_G32R32F:
        return 2;
    case SF::SURFACE_A16B16G16R16F:
    case SF::SURFACE_A32B32G32R32F:
        return 4;
    default:
        return 0;
    }
}

// Relies on enum order: the three 16-bit float types sit together between R16F and A16B16G16R16F.
bool isHalf(SurfaceFormat f) { return f.type() >= SF::SURFACE_R16F && f.type() <= SF::SURFACE_A16B16G16R16F; }

// Channels of a float pixel in memory order r, g, b, a; absent ones read as 1.
void readFloatPixel(SurfaceFormat f, const uint8_t* p, float out[4]) {
    int n = floatChannels(f);
    for (int c = 0; c < 4; ++c) {
        if (c >= n) {
            out[c] = 1.0f;
            continue;
        }
        if (isHalf(f)) {
            uint16_t h;
            std::memcpy(&h, p + 2 * c, 2);
            out[c] = halfToFloat(h);
        } else {
            std::memcpy(&out[c], p + 4 * c, 4);
        }
    }
}

// Writes only the channels the format has, so the rest of v is dropped and no byte past the pixel
// is touched.
void writeFloatPixel(SurfaceFormat f, uint8_t* p, const float v[4]) {
    int n = floatChannels(f);
    for (int c = 0; c < n; ++c) {
        if (isHalf(f)) {
            uint16_t h = floatToHalf(v[c]);
            std::memcpy(p + 2 * c, &h, 2);
        } else {
            std::memcpy(p + 4 * c, &v[c], 4);
        }
    }
}

// Clamps to 0..1 and rounds to nearest: 0.5 gives 127.5 + 0.5, which truncates to 128.
uint32_t floatToByte(float f) {
    if (!(f > 0.0f))
        return 0; // also catches NaN
    if (f >= 1.0f)
        return 255;
    return static_cast<uint32_t>(f * 255.0f + 0.5f);
}

// ---- one source pixel as 8-bit channels or floats -------------------------

// Reads pixel i of a non-float source into 8-bit channels, resolving palettes.
struct ByteSource {
    // Only src, format and layout are needed without a palette; the palette fields are set by
    // copyPixels when its palette test passes.
    const uint8_t* src = nullptr;
    SurfaceFormat format;
    Layout layout{};
    const uint8_t* palette = nullptr;
    Layout paletteLayout{};
    int paletteBytes = 0;
    bool paletteFloat = false;
    SurfaceFormat paletteFormat;

    // The checks run in this order: a float source, then a palette lookup, then a 4-bit unit, then
    // whole units.
    void channels(int i, uint32_t out[4]) const {
        if (format.isFloat()) {
            float f[4];
            readFloatPixel(format, src + i * layout.bytes, f);
            for (int c = 0; c < 4; ++c)
                out[c] = floatToByte(f[c]);
            return;
        }
        if (palette) {
            // P4 holds two indices per byte, even pixels in the high nibble: pixel 3 is the low
            // nibble of src[1].
            int index = format.type() == SF::SURFACE_P8 ? src[i] : (src[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
            const uint8_t* entry = palette + index * paletteBytes;
            if (paletteFloat) {
                float f[4];
                readFloatPixel(paletteFormat, entry, f);
                for (int c = 0; c < 4; ++c)
                    out[c] = floatToByte(f[c]);
            } else {
                unpack(paletteLayout, readUnitN(entry, paletteBytes), out);
            }
            return;
        }
        // A 4-bit source without a palette unpacks its nibble through the layout, in the same
        // nibble order as palette indices.
        if (format.bitsPerPixel() == 4) {
            unpack(layout, (src[i >> 1] >> ((i & 1) ? 0 : 4)) & 15, out);
            return;
        }
        unpack(layout, readUnitN(src + i * layout.bytes, layout.bytes), out);
    }
};

// Float and palettized formats count as convertible; unknown, compressed and depth formats do not.
bool convertible(SurfaceFormat f) { return f.type() != SF::SURFACE_UNKNOWN && !f.compressed() && !f.isDepth(); }

// Example with 4-bit pixels and n = 5: memcpy moves 2 bytes, then byte 2 takes only the high
// nibble from src and keeps its low nibble in dst.
void copySameFormat(uint8_t* dst, const uint8_t* src, int bits, int n) {
    std::memcpy(dst, src, static_cast<size_t>(n) * bits / 8);
    if (bits == 4 && (n & 1)) {
        // The odd last pixel is the high nibble of its byte.
        int last = n / 2;
        dst[last] = static_cast<uint8_t>((dst[last] & 0x0F) | (src[last] & 0xF0));
    }
}

// Indices into a palette whose entries are already in the destination format.
void copyPaletteEntries(uint8_t* dst, int bytes, const uint8_t* src, bool p8, const uint8_t* palette, int n) {
    for (int i = 0; i < n; ++i) {
        int index = p8 ? src[i] : (src[i >> 1] >> ((i & 1) ? 0 : 4)) & 15;
        std::memcpy(dst + i * bytes, palette + index * bytes, bytes);
    }
}

// A float source skips the byte channels, so float to float keeps full precision apart from any
// half rounding.
void writeFloatPixels(uint8_t* dst, SF dstFormat, const ByteSource& in, int n) {
    int bytes = dstFormat.bytesPerPixel();
    const bool floatSource = in.format.isFloat();
    for (int i = 0; i < n; ++i) {
        float f[4];
        if (floatSource) {
            readFloatPixel(in.format, in.src + i * in.format.bytesPerPixel(), f);
        } else {
            uint32_t v[4];
            in.channels(i, v);
            for (int c = 0; c < 4; ++c)
                f[c] = static_cast<float>(v[c]) * 0.003921569f;
        }
        writeFloatPixel(dstFormat, dst + i * bytes, f);
    }
}

// For 4-bit destinations each write reads the existing byte and keeps its other nibble.
void writePackedPixels(uint8_t* dst, const Layout& dl, int bits, const ByteSource& in, int n) {
    if (bits == 4) {
        for (int i = 0; i < n; ++i) {
            uint32_t v[4];
            in.channels(i, v);
            uint32_t px = pack(dl, v) & 15;
            uint8_t& b = dst[i >> 1];
            // Destination nibbles fill the low half of each byte first.
            b = (i & 1) ? static_cast<uint8_t>((b & 0x0F) | px << 4) : static_cast<uint8_t>((b & 0xF0) | px);
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        uint32_t v[4];
        in.channels(i, v);
        uint32_t px = pack(dl, v);
        switch (dl.bytes) {
        case 1:
            writeUnit<1>(dst + i, px);
            break;
        case 2:
            writeUnit<2>(dst + 2 * i, px);
            break;
        case 3:
            writeUnit<3>(dst + 3 * i, px);
            break;
        default:
            writeUnit<4>(dst + 4 * i, px);
            break;
        }
    }
}

} // namespace

// Does nothing unless both formats are plain with 8 or more bits and n is positive; it never uses
// the byte shuffles, so it serves as their reference.
void convertPlainPixels(void* dst, SurfaceFormat dstFormat, const void* src, SurfaceFormat srcFormat, int n) {
    if (n > 0 && srcFormat.isPlain() && dstFormat.isPlain() && srcFormat.bitsPerPixel() >= 8 &&
        dstFormat.bitsPerPixel() >= 8)
        convertPlainAny(static_cast<uint8_t*>(dst), layoutOf(dstFormat), static_cast<const uint8_t*>(src),
                        layoutOf(srcFormat), n);
}

// Clamping to SURFACE_UNKNOWN keeps m_type a valid index, which the table lookups below rely on.
SurfaceFormat::SurfaceFormat(SurfaceFormatType type)
    : m_type(type >= SURFACE_UNKNOWN && type < SURFACE_LAST ? type : SURFACE_UNKNOWN) {}

const char* SurfaceFormat::toString(SurfaceFormatType type) {
    return type >= SURFACE_UNKNOWN && type < SURFACE_LAST ? names[type] : names[0];
}

const char* SurfaceFormat::toString() const { return names[m_type]; }
int SurfaceFormat::bitsPerPixel() const { return desc(m_type).bits; }
int SurfaceFormat::bytesPerPixel() const { return (desc(m_type).bits + 7) / 8; }
uint32_t SurfaceFormat::redMask() const { return desc(m_type).red; }
uint32_t SurfaceFormat::greenMask() const { return desc(m_type).green; }
uint32_t SurfaceFormat::blueMask() const { return desc(m_type).blue; }
uint32_t SurfaceFormat::alphaMask() const { return desc(m_type).alpha; }

bool SurfaceFormat::compressed() const { return m_type >= SURFACE_DXT1 && m_type <= SURFACE_ETC1_RGB_4BPP; }
bool SurfaceFormat::isPVRTC() const {
    return m_type >= SURFACE_RGB_PVRTC_GL_2BPP && m_type <= SURFACE_RGBA_PVRTC_GL_4BPP;
}
bool SurfaceFormat::isFloat() const { return m_type >= SURFACE_R16F && m_type <= SURFACE_A32B32G32R32F; }
bool SurfaceFormat::isDepth() const { return m_type >= SURFACE_D32 && m_type <= SURFACE_D24S8; }
bool SurfaceFormat::isPlain() const { return m_type != SURFACE_UNKNOWN && !compressed() && !isFloat() && !isDepth(); }

// Bytes in one row, or one row of blocks. DXT1 at width 10 is 3 blocks of 8 bytes, so 24. PVRTC
// rows are 8-pixel bands: width 16 at 2 bits is 16 * 8 * 2 / 8 = 32. Other formats round bits up:
// P4 at width 5 takes 3 bytes.
int SurfaceFormat::getPitch(int width) const {
    int bits = bitsPerPixel();
    switch (m_type) {
    case SURFACE_DXT1:
        return (width + 3) / 4 * 8;
    case SURFACE_DXT3:
    case SURFACE_DXT5:
        return (width + 3) / 4 * 16;
    case SURFACE_RGB_PVRTC_GL_2BPP:
    case SURFACE_RGBA_PVRTC_GL_2BPP:
        return std::max(width, 16) * bits;
    case SURFACE_RGB_PVRTC_GL_4BPP:
    case SURFACE_RGBA_PVRTC_GL_4BPP:
        return std::max(width, 8) * bits;
    case SURFACE_ETC1_RGB_4BPP:
        // Whole 8-byte blocks: equal to max(width, 4) * 2 for widths that are
        // multiples of 4, and room for the last partial block otherwise.
        return (std::max(width, 4) + 3) / 4 * bits * 2;
    default:
        return (width * bits + 7) / 8;
    }
}

// Counts rows in the units getPitch uses. Compressed blocks are 4 rows tall, with at least one
// ETC1 block. PVRTC uses 8-row bands and floors: height 20 gives 2.
int SurfaceFormat::getRows(int height) const {
    if (m_type >= SURFACE_DXT1 && m_type <= SURFACE_DXT5)
        return (height + 3) / 4;
    if (m_type == SURFACE_ETC1_RGB_4BPP)
        return (std::max(height, 4) + 3) / 4;
    if (isPVRTC())
        return std::max(height, 8) / 8;
    return height;
}

// Multiplies in 64 bits so that large surfaces do not overflow int.
int64_t SurfaceFormat::getDataSize(int width, int height) const {
    return static_cast<int64_t>(getPitch(width)) * getRows(height);
}

// Converts n pixels of one row into this format. Palettized sources use srcPalette only when it
// passes the tests below.
void SurfaceFormat::copyPixels(void* dstv, SurfaceFormat srcFormat, const void* srcv, const void* srcPalette,
                               SurfaceFormat srcPaletteFormat, int n) const {
    if (n <= 0)
        return;
    uint8_t* dst = static_cast<uint8_t*>(dstv);
    const uint8_t* src = static_cast<const uint8_t*>(srcv);
    SurfaceFormat dstFormat = *this;
    if (!convertible(srcFormat) || !convertible(dstFormat))
        return;

    // Equal formats are copied byte for byte, and a palettized source is copied as indices.
    if (srcFormat == dstFormat) {
        copySameFormat(dst, src, bitsPerPixel(), n);
        return;
    }

    // A palette counts only if it is present, the source is palettized, and the palette's own
    // format is convertible and not palettized; otherwise indices take the plain or unit path.
    bool palette =
        srcPalette && srcFormat.isPalettized() && convertible(srcPaletteFormat) && !srcPaletteFormat.isPalettized();

    // Plain to plain without a palette: whole bytes moved where both keep a
    // byte per channel, else the unit path.
    if (!palette && srcFormat.isPlain() && dstFormat.isPlain() && srcFormat.bitsPerPixel() >= 8 &&
        dstFormat.bitsPerPixel() >= 8) {
        if (ByteShuffle shuffle = findByteShuffle(srcFormat, dstFormat))
            shuffle(dst, src, n);
        else
            convertPlainAny(dst, layoutOf(dstFormat), src, layoutOf(srcFormat), n);
        return;
    }

    // Copies whole palette entries when they already match the destination; a 4-bit destination
    // goes through ByteSource instead.
    if (palette && srcPaletteFormat == dstFormat && dstFormat.bitsPerPixel() >= 8) {
        copyPaletteEntries(dst, dstFormat.bytesPerPixel(), src, srcFormat.type() == SURFACE_P8,
                           static_cast<const uint8_t*>(srcPalette), n);
        return;
    }

    // The general path: each pixel is read as four 8-bit channels, or as floats, and then written
    // in the destination format.
    ByteSource in;
    in.src = src;
    in.format = srcFormat;
    in.layout = layoutOf(srcFormat);
    if (palette) {
        in.palette = static_cast<const uint8_t*>(srcPalette);
        in.paletteFormat = srcPaletteFormat;
        in.paletteLayout = layoutOf(srcPaletteFormat);
        in.paletteBytes = srcPaletteFormat.bytesPerPixel();
        in.paletteFloat = srcPaletteFormat.isFloat();
    }
    if (dstFormat.isFloat())
        writeFloatPixels(dst, dstFormat, in, n);
    else
        writePackedPixels(dst, layoutOf(dstFormat), dstFormat.bitsPerPixel(), in, n);
}

// Converts a rectangle row by row using the given pitches; block-compressed sources take pitches
// per row of blocks.
void SurfaceFormat::copyRect(void* dstv, int dstPitch, SurfaceFormat srcFormat, const void* srcv, int srcPitch,
                             int width, int height, const void* srcPalette, SurfaceFormat srcPaletteFormat) const {
    if (width <= 0 || height <= 0)
        return;
    uint8_t* dst = static_cast<uint8_t*>(dstv);
    const uint8_t* src = static_cast<const uint8_t*>(srcv);
    SurfaceFormat dstFormat = *this;

    // Compressed formats copy here too, since getPitch and getRows count rows of blocks.
    if (srcFormat == dstFormat) {
        // Same layout: a straight copy, row (or row of blocks) at a time.
        if (srcFormat.type() == SURFACE_UNKNOWN)
            return;
        int rowBytes = getPitch(width);
        int rows = getRows(height);
        // When both pitches equal the packed row size, the rows are contiguous and one memcpy
        // covers them.
        if (rowBytes == srcPitch && rowBytes == dstPitch) {
            std::memcpy(dst, src, static_cast<size_t>(rowBytes) * rows);
            return;
        }
        for (int y = 0; y < rows; ++y)
            std::memcpy(dst + static_cast<size_t>(y) * dstPitch, src + static_cast<size_t>(y) * srcPitch, rowBytes);
        return;
    }

    SurfaceFormat::SurfaceFormatType st = srcFormat.type();
    // Only DXT and ETC1 are decoded; a PVRTC source reaches the row loop, where copyPixels returns
    // without writing because compressed formats are not convertible.
    if (st == SURFACE_DXT1 || st == SURFACE_DXT3 || st == SURFACE_DXT5 || st == SURFACE_ETC1_RGB_4BPP) {
        if (!convertible(dstFormat))
            return;
        void (*decode)(const uint8_t*, uint32_t*) = st == SURFACE_DXT1   ? decodeDXT1Block
                                                    : st == SURFACE_DXT3 ? decodeDXT3Block
                                                    : st == SURFACE_DXT5 ? decodeDXT5Block
                                                                         : decodeETC1Block;
        int blockBytes = (st == SURFACE_DXT3 || st == SURFACE_DXT5) ? 16 : 8;
        // Example: width 10 gives 3 blocks per row, a 48-texel buffer and a row stride of 12
        // texels.
        int blocksWide = (width + 3) / 4;
        // Four decoded rows of A8R8G8B8 texels at a time.
        std::vector<uint32_t> rowBuffer(static_cast<size_t>(blocksWide) * 16);
        uint32_t* rows = rowBuffer.data();
        SurfaceFormat argb(SURFACE_A8R8G8B8);
        // srcPitch steps one row of blocks; each decoded block fills a 4 by 4 tile of the buffer,
        // read as A8R8G8B8.
        for (int by = 0; by * 4 < height; ++by) {
            const uint8_t* blockRow = src + static_cast<size_t>(by) * srcPitch;
            for (int bx = 0; bx < blocksWide; ++bx) {
                uint32_t texels[16];
                decode(blockRow + bx * blockBytes, texels);
                for (int y = 0; y < 4; ++y)
                    std::memcpy(rows + static_cast<size_t>(y) * blocksWide * 4 + bx * 4, texels + y * 4, 16);
            }
            // In the last row of blocks, only the rows that fall inside the height are written.
            for (int y = 0; y < 4 && by * 4 + y < height; ++y)
                copyPixels(dst + static_cast<size_t>(by * 4 + y) * dstPitch, argb,
                           rows + static_cast<size_t>(y) * blocksWide * 4, width);
        }
        return;
    }

    // Every other source converts one row per copyPixels call, passing the palette on unchanged.
    for (int y = 0; y < height; ++y)
        copyPixels(dst + static_cast<size_t>(y) * dstPitch, srcFormat, src + static_cast<size_t>(y) * srcPitch,
                   srcPalette, srcPaletteFormat, width);
}

} // namespace gr
