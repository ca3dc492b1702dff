// Pixel formats of textures, images and decoded files, with the converters
// that move pixels between them.
#pragma once

#include <cstdint>

namespace gr {

// A pixel format. The value indexes constant name and layout tables; the
// object is a plain 32-bit value, copied freely.
class SurfaceFormat {
public:
    enum SurfaceFormatType : int32_t {
        SURFACE_UNKNOWN = 0,
        SURFACE_R8G8B8,
        SURFACE_B8G8R8,
        SURFACE_A8R8G8B8,
        SURFACE_X8R8G8B8,
        SURFACE_X8B8G8R8,
        SURFACE_A8B8G8R8,
        SURFACE_R5G6B5,
        SURFACE_R5G5B5,
        SURFACE_R6G6B6,
        SURFACE_P4,
        SURFACE_P8,
        SURFACE_L8,
        SURFACE_A8L8,
        SURFACE_A1R5G5B5,
        SURFACE_X4R4G4B4,
        SURFACE_A4R4G4B4,
        SURFACE_A4B4G4R4,
        SURFACE_R4G4B4A4,
        SURFACE_A1B5G5R5,
        SURFACE_R5G5B5A1,
        SURFACE_R3G3B2,
        SURFACE_R3G2B3,
        SURFACE_A8,
        SURFACE_A8R3G3B2,
        SURFACE_A8R3G2B3,
        SURFACE_DXT1,
        SURFACE_DXT3,
        SURFACE_DXT5,
        SURFACE_RGB_PVRTC_GL_2BPP,
        SURFACE_RGBA_PVRTC_GL_2BPP,
        SURFACE_RGB_PVRTC_GL_4BPP,
        SURFACE_RGBA_PVRTC_GL_4BPP,
        SURFACE_ETC1_RGB_4BPP,
        SURFACE_R16F,
        SURFACE_G16R16F,
        SURFACE_A16B16G16R16F,
        SURFACE_R32F,
        SURFACE_G32R32F,
        SURFACE_A32B32G32R32F,
        SURFACE_D32,
        SURFACE_D24,
        SURFACE_D16,
        SURFACE_D24S8,
        SURFACE_LAST
    };

    SurfaceFormat() : m_type(SURFACE_UNKNOWN) {}
    // Values outside the table become SURFACE_UNKNOWN.
    SurfaceFormat(SurfaceFormatType type);

    SurfaceFormatType type() const { return m_type; }
    bool operator==(const SurfaceFormat& other) const = default;

    // The stored name, e.g. "A8R8G8B8".
    const char* toString() const;
    int bitsPerPixel() const;
    // (bits + 7) / 8: 1 for "P4", 0 for the block-compressed formats.
    int bytesPerPixel() const;
    uint32_t redMask() const;
    uint32_t greenMask() const;
    uint32_t blueMask() const;
    uint32_t alphaMask() const;

    bool hasAlpha() const { return alphaMask() != 0; }
    // DXT, PVRTC and ETC1.
    bool compressed() const;
    bool isPVRTC() const;
    bool isFloat() const;
    bool isDepth() const;
    bool isPalettized() const { return m_type == SURFACE_P4 || m_type == SURFACE_P8; }
    // A layout the pixel converter reads and writes channel by channel.
    bool isPlain() const;

    // Bytes of one stored row of a level of the given width. For block formats
    // a "row" is one row of blocks: 4 pixel rows for DXT and ETC1, 8 for PVRTC.
    // Sub-byte rows ("P4" of odd width) round up to whole bytes.
    int getPitch(int width) const;
    // Number of stored rows of a level of the given height (see getPitch).
    int getRows(int height) const;
    // Bytes of a whole level: getPitch(width) * getRows(height), in 64 bits.
    int64_t getDataSize(int width, int height) const;

    // Converts n pixels from srcFormat at src into this format at dst.
    // srcPalette (256 entries of srcPaletteFormat) is used only when the source
    // is "P4" or "P8". Equal formats are copied; block-compressed formats on
    // either side write nothing (see copyRect). Depth formats write nothing.
    void copyPixels(void* dst, SurfaceFormat srcFormat, const void* src, const void* srcPalette,
                    SurfaceFormat srcPaletteFormat, int n) const;
    void copyPixels(void* dst, SurfaceFormat srcFormat, const void* src, int n) const {
        copyPixels(dst, srcFormat, src, nullptr, SurfaceFormat(), n);
    }

    // Converts a width x height block: row by row for plain sources; "DXT1",
    // "DXT3", "DXT5" and "ETC1_RGB_4BPP" sources are decoded to "A8R8G8B8" first
    // (equal compressed formats are copied row of blocks by row of blocks).
    // PVRTC sources are copied only into PVRTC of the same kind.
    void copyRect(void* dst, int dstPitch, SurfaceFormat srcFormat, const void* src, int srcPitch, int width,
                  int height, const void* srcPalette = nullptr, SurfaceFormat srcPaletteFormat = SurfaceFormat()) const;

    static const char* toString(SurfaceFormatType type);

private:
    SurfaceFormatType m_type;
};

} // namespace gr
