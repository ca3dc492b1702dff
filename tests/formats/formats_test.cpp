/*
 * Checks the graphics format helpers: the SurfaceFormat table of names, sizes and masks, and the
 * pitch and row rules. It also covers pixel conversion between plain, palette and float formats,
 * rectangle copies that decode DXT and ETC1 blocks, the half-float routines, and the VertexFormat
 * layout and element conversions. convertOne passes a single pixel through copyPixels so expected
 * results can be written as plain integers. Pixels move in and out of uint32_t and byte buffers by
 * memcpy, so the expected integers assume the host stores values least significant byte first.
 */
#include "formats/ByteShuffle.h"
#include "formats/HalfFloat.h"
#include "formats/SurfaceFormat.h"
#include "formats/TextureBlocks.h"
#include "formats/VertexFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using gr::SurfaceFormat;
using SF = gr::SurfaceFormat;

namespace {

// Puts the pixel in a 4-byte buffer, converts that one pixel and reads the destination back,
// keeping only its bytesPerPixel low bytes. For a 2-byte destination the mask is (1 << 16) - 1 =
// 0xFFFF. The 4-byte case skips the mask because shifting 1u by 32 is undefined.
uint32_t convertOne(SF::SurfaceFormatType from, uint32_t pixel, SF::SurfaceFormatType to) {
    uint8_t src[4], dst[4] = {0, 0, 0, 0};
    std::memcpy(src, &pixel, 4);
    SurfaceFormat(to).copyPixels(dst, SurfaceFormat(from), src, 1);
    uint32_t out;
    std::memcpy(&out, dst, 4);
    int bytes = SurfaceFormat(to).bytesPerPixel();
    return bytes >= 4 ? out : out & ((1u << (8 * bytes)) - 1);
}

} // namespace

TEST(SurfaceFormat, NamesBitsAndMasksFollowTheTable) {
    EXPECT_STREQ("UNKNOWN", SurfaceFormat().toString());
    EXPECT_STREQ("A8R8G8B8", SurfaceFormat(SF::SURFACE_A8R8G8B8).toString());
    EXPECT_STREQ("R5G5B5A1", SurfaceFormat(SF::SURFACE_R5G5B5A1).toString());
    EXPECT_STREQ("ETC1_RGB_4BPP", SurfaceFormat(SF::SURFACE_ETC1_RGB_4BPP).toString());
    EXPECT_STREQ("D24S8", SurfaceFormat(SF::SURFACE_D24S8).toString());
    EXPECT_EQ(43, SF::SURFACE_D24S8);
    EXPECT_EQ(24, SurfaceFormat(SF::SURFACE_B8G8R8).bitsPerPixel());
    EXPECT_EQ(0xFFu, SurfaceFormat(SF::SURFACE_B8G8R8).redMask());
    // R5G6B5 green takes the 6 bits above blue's 5: 0x3F << 5 = 0x7E0. Likewise, A8R3G2B3 puts its
    // 2 green bits above 3 blue bits: 0x3 << 3 = 0x18.
    EXPECT_EQ(0x7E0u, SurfaceFormat(SF::SURFACE_R5G6B5).greenMask());
    EXPECT_EQ(0xF000u, SurfaceFormat(SF::SURFACE_A4B4G4R4).alphaMask());
    EXPECT_EQ(0x18u, SurfaceFormat(SF::SURFACE_A8R3G2B3).greenMask());
    EXPECT_EQ(128, SurfaceFormat(SF::SURFACE_A32B32G32R32F).bitsPerPixel());
    EXPECT_TRUE(SurfaceFormat(SF::SURFACE_A1R5G5B5).hasAlpha());
    EXPECT_FALSE(SurfaceFormat(SF::SURFACE_X8R8G8B8).hasAlpha());
    EXPECT_TRUE(SurfaceFormat(SF::SURFACE_DXT5).compressed());
    EXPECT_TRUE(SurfaceFormat(SF::SURFACE_ETC1_RGB_4BPP).compressed());
    EXPECT_FALSE(SurfaceFormat(SF::SURFACE_R16F).compressed());
    EXPECT_TRUE(SurfaceFormat(SF::SURFACE_G16R16F).isFloat());
    EXPECT_TRUE(SurfaceFormat(SF::SURFACE_D16).isDepth());
    // Values outside the table are unknown rather than read past it.
    EXPECT_EQ(SF::SURFACE_UNKNOWN, SurfaceFormat(static_cast<SF::SurfaceFormatType>(99)).type());
}

// pitch is the bytes in one row of data for width pixels, and rows is the number of such rows for
// height pixels; for block formats a row is a row of blocks. DXT1 width 5 needs two 4-wide blocks
// of 8 bytes (16), and height 5 needs 2 block rows. The PVRTC cases fit rows 8 pixels high, with a
// minimum width of 16 pixels at 2 bits (16 × 8 × 2 / 8 = 32) and 8 pixels at 4 bits (8 × 8 × 4 / 8
// = 32).
TEST(SurfaceFormat, PitchRule) {
    struct Case {
        SF::SurfaceFormatType f;
        int width;
        int pitch;
        int rows;
        int height;
    };
    const Case cases[] = {
        {SF::SURFACE_A8R8G8B8, 5, 20, 3, 3},
        {SF::SURFACE_R8G8B8, 3, 9, 7, 7},
        {SF::SURFACE_P4, 4, 2, 2, 2},
        {SF::SURFACE_P4, 5, 3, 2, 2}, // rounded up to whole bytes
        {SF::SURFACE_DXT1, 5, 16, 2, 5},
        {SF::SURFACE_DXT3, 4, 16, 1, 4},
        {SF::SURFACE_DXT5, 1, 16, 1, 1},
        {SF::SURFACE_RGB_PVRTC_GL_2BPP, 8, 32, 1, 4},
        {SF::SURFACE_RGBA_PVRTC_GL_2BPP, 32, 64, 4, 32},
        {SF::SURFACE_RGB_PVRTC_GL_4BPP, 4, 32, 1, 2},
        {SF::SURFACE_RGBA_PVRTC_GL_4BPP, 16, 64, 2, 16},
        {SF::SURFACE_ETC1_RGB_4BPP, 2, 8, 1, 1},
        {SF::SURFACE_ETC1_RGB_4BPP, 8, 16, 2, 8},
        {SF::SURFACE_ETC1_RGB_4BPP, 9, 24, 3, 9}, // a partial block still takes 8 bytes
        {SF::SURFACE_A16B16G16R16F, 3, 24, 1, 1},
    };
    for (const Case& c : cases) {
        SurfaceFormat f(c.f);
        SCOPED_TRACE(f.toString());
        EXPECT_EQ(c.pitch, f.getPitch(c.width));
        EXPECT_EQ(c.rows, f.getRows(c.height));
    }
    // A PVRTC 4-bit 8 x 8 level is 32 bytes, as the format's tools write it.
    EXPECT_EQ(32, SurfaceFormat(SF::SURFACE_RGB_PVRTC_GL_4BPP).getDataSize(8, 8));
    // 16 x 8 at 2 bits is one row of 32 bytes.
    EXPECT_EQ(32, SurfaceFormat(SF::SURFACE_RGB_PVRTC_GL_2BPP).getDataSize(16, 8));
    // DXT1 8 x 8 is 2 × 2 blocks of 8 bytes.
    EXPECT_EQ(32, SurfaceFormat(SF::SURFACE_DXT1).getDataSize(8, 8));
}

TEST(PixelConverter, HandCheckedPairs) {
    struct Case {
        SF::SurfaceFormatType from;
        uint32_t in;
        SF::SurfaceFormatType to;
        uint32_t out;
    };
    // A wider channel takes the narrow value shifted up with zero low bits, so 5-bit 31 becomes
    // 0xF8 and 6-bit 63 becomes 0xFC. A narrower channel keeps the top bits: from 0x80FF8040,
    // R5G6B5 gets 0xFF >> 3 = 0x1F, 0x80 >> 2 = 0x20 and 0x40 >> 3 = 0x08. A one-bit alpha takes
    // the top bit, so 0x80 sets it and 0x7F clears it. R6G6B6 comes back whole, so it is at least
    // 4 bytes; bits 18 to 31 lie outside every mask and come out set, giving 0xFFFC0000.
    const Case cases[] = {
        // No bit replication; alpha opaque when the source lacks it.
        {SF::SURFACE_R5G6B5, 0xFFFF, SF::SURFACE_A8R8G8B8, 0xFFF8FCF8},
        {SF::SURFACE_R5G6B5, 0xF800, SF::SURFACE_A8R8G8B8, 0xFFF80000},
        {SF::SURFACE_R8G8B8, 0x123456, SF::SURFACE_A8B8G8R8, 0xFF563412},
        {SF::SURFACE_R8G8B8, 0x123456, SF::SURFACE_X8R8G8B8, 0xFF123456},
        {SF::SURFACE_A8R8G8B8, 0x80123456, SF::SURFACE_A8B8G8R8, 0x80563412},
        {SF::SURFACE_A8B8G8R8, 0x80563412, SF::SURFACE_B8G8R8, 0x563412},
        {SF::SURFACE_A8R8G8B8, 0x80FF8040, SF::SURFACE_R5G6B5, (0x1Fu << 11) | (0x20u << 5) | 0x08u},
        {SF::SURFACE_A8R8G8B8, 0x80FF8040, SF::SURFACE_A4R4G4B4, 0x8F84},
        {SF::SURFACE_A8R8G8B8, 0x80FF8040, SF::SURFACE_R4G4B4A4, 0xF848},
        {SF::SURFACE_A8R8G8B8, 0x80FF8040, SF::SURFACE_A1R5G5B5, 0x8000 | (31u << 10) | (16u << 5) | 8u},
        {SF::SURFACE_A8R8G8B8, 0x7FFF8040, SF::SURFACE_R5G5B5A1, (31u << 11) | (16u << 6) | (8u << 1)},
        {SF::SURFACE_A8R8G8B8, 0x11E0C0A0, SF::SURFACE_R3G3B2, 0xE0 | 0x18 | 0x2},
        {SF::SURFACE_A8R8G8B8, 0x11E0C0A0, SF::SURFACE_A8, 0x11},
        {SF::SURFACE_A8R8G8B8, 0x11E0C0A0, SF::SURFACE_A8R3G2B3, 0x1100 | 0xE0 | 0x18 | 0x5},
        {SF::SURFACE_A8R8G8B8, 0xFF102030, SF::SURFACE_R6G6B6, 0xFFFC0000u | (0x04u << 12) | (0x08u << 6) | 0x0Cu},
        {SF::SURFACE_L8, 0x7F, SF::SURFACE_A8R8G8B8, 0xFF7F7F7F},
        {SF::SURFACE_A8L8, 0x407F, SF::SURFACE_A8B8G8R8, 0x407F7F7F},
        {SF::SURFACE_A8, 0x40, SF::SURFACE_A8R8G8B8, 0x40FFFFFF},
        {SF::SURFACE_A4B4G4R4, 0x8421, SF::SURFACE_A8R8G8B8, 0x80102040},
        // A one-bit channel widens to 0 or 255.
        {SF::SURFACE_A1B5G5R5, 0x801F, SF::SURFACE_A8R8G8B8, 0xFFF80000},
        {SF::SURFACE_R5G5B5A1, 0x0001, SF::SURFACE_A8B8G8R8, 0xFF000000},
        {SF::SURFACE_A1R5G5B5, 0x7FFF, SF::SURFACE_A8R8G8B8, 0x00F8F8F8},
        // Bits outside every mask become ones.
        {SF::SURFACE_R5G6B5, 0x0000, SF::SURFACE_X8B8G8R8, 0xFF000000},
        {SF::SURFACE_R5G6B5, 0x0000, SF::SURFACE_R5G5B5, 0x8000},
    };
    // L8 spreads its value over red, green and blue, and A8 gives white under its alpha. A4B4G4R4
    // 0x8421 moves each nibble to the top of its byte: a 8 → 0x80, b 4 → 0x40, g 2 → 0x20, r 1 →
    // 0x10.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(SurfaceFormat(c.from).toString()) + " -> " + SurfaceFormat(c.to).toString());
        EXPECT_EQ(c.out, convertOne(c.from, c.in, c.to));
    }
}

// Every pair of byte formats, at lengths around the four-pixel groups and from
// an odd address: the shuffle writes exactly the general converter's bytes and
// nothing past the last pixel, and copyPixels takes it.
TEST(PixelConverter, ByteShufflesMatchTheGeneralPathOnEveryPair) {
    // 269 bytes let 67 pixels of up to 4 bytes fit after the one-byte offset that makes the start
    // odd. The bytes i * 73 + 11 differ from their neighbours by 73, so a swapped channel shows.
    const SF::SurfaceFormatType formats[] = {SF::SURFACE_R8G8B8,   SF::SURFACE_B8G8R8,   SF::SURFACE_A8R8G8B8,
                                             SF::SURFACE_X8R8G8B8, SF::SURFACE_X8B8G8R8, SF::SURFACE_A8B8G8R8};
    std::vector<uint8_t> src(1 + 4 * 67);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i * 73 + 11);
    int pairs = 0;
    for (SF::SurfaceFormatType from : formats) {
        for (SF::SurfaceFormatType to : formats) {
            SCOPED_TRACE(std::string(SurfaceFormat(from).toString()) + " -> " + SurfaceFormat(to).toString());
            // The shuffle must give byte for byte what convertPlainPixels gives for the same
            // pixels; equal formats have no shuffle.
            gr::ByteShuffle shuffle = gr::findByteShuffle(from, to);
            if (from == to) {
                EXPECT_EQ(nullptr, shuffle);
                continue;
            }
            ASSERT_NE(nullptr, shuffle);
            ++pairs;
            // Counts around the four-pixel groups: 1 and 3 fall short of one group, 4 and 8 are
            // whole groups, and 5, 11 and 67 leave a remainder.
            for (int n : {1, 3, 4, 5, 8, 11, 67}) {
                SCOPED_TRACE(n);
                size_t bytes = static_cast<size_t>(n) * SurfaceFormat(to).bytesPerPixel();
                // Each buffer has 4 guard bytes of 0xCD after the bytes for n pixels. The three
                // vectors must be equal including the guards, and expected's first guard must
                // still be 0xCD.
                std::vector<uint8_t> expected(bytes + 4, 0xCD), fast(bytes + 4, 0xCD), viaCopy(bytes + 4, 0xCD);
                gr::convertPlainPixels(expected.data(), to, src.data() + 1, from, n);
                shuffle(fast.data(), src.data() + 1, n);
                SurfaceFormat(to).copyPixels(viaCopy.data(), from, src.data() + 1, n);
                EXPECT_EQ(expected, fast);
                EXPECT_EQ(expected, viaCopy);
                EXPECT_EQ(0xCD, expected[bytes]);
            }
        }
    }
    // 6 formats make 36 ordered pairs; the 6 with from == to have no shuffle, leaving 30. Pairs
    // involving R5G6B5 or L8 get none either.
    EXPECT_EQ(30, pairs);
    EXPECT_EQ(nullptr, gr::findByteShuffle(SF::SURFACE_R5G6B5, SF::SURFACE_A8R8G8B8));
    EXPECT_EQ(nullptr, gr::findByteShuffle(SF::SURFACE_A8R8G8B8, SF::SURFACE_L8));
}

TEST(PixelConverter, EqualFormatsCopyAndCompressedWriteNothing) {
    uint8_t src[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    uint8_t dst[12];
    std::memset(dst, 0xAA, sizeof(dst));
    // A same-format copy is a byte copy, so the X bytes are not forced to 0xFF.
    SurfaceFormat(SF::SURFACE_X8R8G8B8).copyPixels(dst, SurfaceFormat(SF::SURFACE_X8R8G8B8), src, 3);
    // A straight copy: the X bytes keep their values.
    EXPECT_EQ(0, std::memcmp(src, dst, 12));

    std::memset(dst, 0xAA, sizeof(dst));
    // With a compressed source or destination, copyPixels writes nothing, so the 0xAA fill
    // survives both calls.
    SurfaceFormat(SF::SURFACE_A8R8G8B8).copyPixels(dst, SurfaceFormat(SF::SURFACE_DXT1), src, 3);
    SurfaceFormat(SF::SURFACE_DXT5).copyPixels(dst, SurfaceFormat(SF::SURFACE_A8R8G8B8), src, 3);
    for (uint8_t b : dst)
        EXPECT_EQ(0xAA, b);
}

TEST(PixelConverter, PalettesAndNibbles) {
    // An "X8B8G8R8" palette into "A8B8G8R8": every index opaque.
    uint8_t palette[256 * 4];
    // Entry i holds bytes i, 255 - i, 7 and 0. Read as X8B8G8R8, that is red i, green 255 - i,
    // blue 7 and an ignored fourth byte.
    for (int i = 0; i < 256; ++i) {
        palette[4 * i + 0] = static_cast<uint8_t>(i);
        palette[4 * i + 1] = static_cast<uint8_t>(255 - i);
        palette[4 * i + 2] = 7;
        palette[4 * i + 3] = 0;
    }
    uint8_t row[3] = {0, 1, 200};
    uint32_t out[3];
    SurfaceFormat(SF::SURFACE_A8B8G8R8)
        .copyPixels(out, SurfaceFormat(SF::SURFACE_P8), row, palette, SurfaceFormat(SF::SURFACE_X8B8G8R8), 3);
    // Index 0 gives red 0, green 0xFF, blue 7 and alpha 0xFF in place of the palette's 0. Index
    // 200 gives red 0xC8 and green 55 = 0x37.
    EXPECT_EQ(0xFF07FF00u, out[0]);
    EXPECT_EQ(0xFF07FE01u, out[1]);
    EXPECT_EQ(0xFF0737C8u, out[2]);

    // "P4": the high nibble of each byte is the first pixel.
    uint8_t nibbles[2] = {0x12, 0x30};
    // Bytes 0x12 and 0x30 yield indices 1, 2 and 3; with only 3 pixels, the low nibble of the
    // second byte is unused. Index 1 gives 0xFF01FE07: red 1, green 0xFE, blue 7.
    SurfaceFormat(SF::SURFACE_A8R8G8B8)
        .copyPixels(out, SurfaceFormat(SF::SURFACE_P4), nibbles, palette, SurfaceFormat(SF::SURFACE_X8B8G8R8), 3);
    EXPECT_EQ(0xFF01FE07u, out[0]);
    EXPECT_EQ(0xFF02FD07u, out[1]);
    EXPECT_EQ(0xFF03FC07u, out[2]);

    // A palette already in the destination format is copied entry by entry.
    SurfaceFormat(SF::SURFACE_X8B8G8R8)
        .copyPixels(out, SurfaceFormat(SF::SURFACE_P8), row, palette, SurfaceFormat(SF::SURFACE_X8B8G8R8), 1);
    // The fourth byte stays 0, so no 0xFF alpha appears.
    EXPECT_EQ(0x0007FF00u, out[0]);

    // A 4-bit destination fills the low nibble first and keeps its neighbour.
    uint8_t p4[2] = {0x00, 0x00};
    uint32_t argb[3] = {0, 0, 0};
    SurfaceFormat(SF::SURFACE_P4).copyPixels(p4, SurfaceFormat(SF::SURFACE_A8R8G8B8), argb, 3);
    EXPECT_EQ(0xFF, p4[0]);
    EXPECT_EQ(0x0F, p4[1]);
}

TEST(PixelConverter, FloatDestinations) {
    uint32_t colour = 0x80FF4000; // a r g b
    float f[4];
    // Components land red, green, blue, alpha in memory. Each 8-bit value v becomes v ×
    // 0.003921569, about v / 255, so 0xFF gives 1, 0x40 gives 64/255 and 0x80 gives 128/255.
    SurfaceFormat(SF::SURFACE_A32B32G32R32F).copyPixels(f, SurfaceFormat(SF::SURFACE_A8R8G8B8), &colour, 1);
    EXPECT_FLOAT_EQ(1.0f * 255 * 0.003921569f, f[0]);
    EXPECT_FLOAT_EQ(64 * 0.003921569f, f[1]);
    EXPECT_FLOAT_EQ(0.0f, f[2]);
    EXPECT_FLOAT_EQ(128 * 0.003921569f, f[3]);

    uint16_t h[4];
    // Same component order in halves: 0x3C00 is half 1.0, and 128/255 need only match within 1e-3,
    // since a half keeps 11 significant bits.
    SurfaceFormat(SF::SURFACE_A16B16G16R16F).copyPixels(h, SurfaceFormat(SF::SURFACE_A8R8G8B8), &colour, 1);
    EXPECT_EQ(0x3C00, h[0]); // 1.0
    EXPECT_EQ(0x0000, h[2]);
    EXPECT_NEAR(128 / 255.0, gr::halfToFloat(h[3]), 1e-3);

    float r = 0;
    uint8_t grey = 51;
    // L8 into a single float gives 51/255 = 0.2 in red.
    SurfaceFormat(SF::SURFACE_R32F).copyPixels(&r, SurfaceFormat(SF::SURFACE_L8), &grey, 1);
    EXPECT_FLOAT_EQ(51 * 0.003921569f, r);
}

TEST(HalfFloat, RoundTripsAndRounding) {
    // These survive exactly. 65504 is the largest finite half, 6.103515625e-05 is 2^-14 (the
    // smallest normal), 5.9604645e-08 is about 2^-24 (the smallest subnormal), and 0.333251953125
    // is 1365/4096, an 11-bit significand.
    const float values[] = {0.0f, -0.0f, 1.0f, -2.5f, 65504.0f, 6.103515625e-05f, 5.9604645e-08f, 0.333251953125f};
    for (float v : values)
        EXPECT_EQ(v, gr::halfToFloat(gr::floatToHalf(v))) << v;
    // 1e6 is beyond 65504, so it overflows to 0x7C00, positive infinity.
    EXPECT_EQ(0x7C00, gr::floatToHalf(1e6f));
    EXPECT_EQ(0x3C00, gr::floatToHalf(1.0f + 1.0f / 4096)); // ties to even
    // Near 1.0, halves step by 1/1024 = 4/4096, so 3/4096 lies past halfway and rounds up to the
    // next half, 0x3C01.
    EXPECT_EQ(0x3C01, gr::floatToHalf(1.0f + 3.0f / 4096));
}

TEST(RectangleConverter, SameFormatCopiesRowsBetweenPitches) {
    std::vector<uint8_t> src(3 * 10), dst(3 * 12, 0xEE);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint8_t>(i);
    // Destination and its pitch, source format, source and its pitch, then width and height: 3 × 3
    // R8G8B8 pixels (9 bytes a row) go from rows 10 bytes apart into rows 12 bytes apart.
    SurfaceFormat(SF::SURFACE_R8G8B8).copyRect(dst.data(), 12, SurfaceFormat(SF::SURFACE_R8G8B8), src.data(), 10, 3, 3);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(0, std::memcmp(&dst[12 * y], &src[10 * y], 9));
        EXPECT_EQ(0xEE, dst[12 * y + 9]); // padding untouched
    }
}

TEST(RectangleConverter, DecodesDXT1Blocks) {
    // Endpoints red (0xF800) and blue (0x001F), indices 0,1,2,3 in the first
    // row and 1 everywhere else.
    const uint8_t block[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x55, 0x55, 0x55};
    uint32_t out[4 * 4];
    SurfaceFormat(SF::SURFACE_A8R8G8B8).copyRect(out, 16, SurfaceFormat(SF::SURFACE_DXT1), block, 8, 4, 4);
    // The first endpoint is above the second, so four colours apply. Index 2 is two thirds red and
    // one third blue (0xAA, 0x55), and index 3 the reverse. Here a 5-bit 31 comes out 0xFF.
    EXPECT_EQ(0xFFFF0000u, out[0]);
    EXPECT_EQ(0xFF0000FFu, out[1]);
    EXPECT_EQ(0xFFAA0055u, out[2]);
    EXPECT_EQ(0xFF5500AAu, out[3]);
    EXPECT_EQ(0xFF0000FFu, out[15]);

    // First endpoint not above the second: index 3 is transparent black.
    const uint8_t punch[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0x00, 0x00, 0x00};
    uint32_t texels[16];
    // 0x001F is not above 0xF800, so three colours apply. Index byte 0xFF puts index 3 on the
    // whole first row, and texel 4 has index 0, the blue first endpoint.
    gr::decodeDXT1Block(punch, texels);
    EXPECT_EQ(0x00000000u, texels[0]);
    EXPECT_EQ(0xFF0000FFu, texels[4]);
}

TEST(RectangleConverter, DecodesDXT3AndDXT5Alpha) {
    // The first 8 bytes are 4-bit alphas, low nibble first: 0x0F gives texels 0 and 1 alpha 15 and
    // 0, and 0xF0 gives texels 2 and 3 alpha 0 and 15. The colour half has both endpoints red and
    // every index 0.
    uint8_t dxt3[16] = {0x0F, 0xF0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    uint32_t t[16];
    gr::decodeDXT3Block(dxt3, t);
    EXPECT_EQ(0xFFFF0000u, t[0]);
    EXPECT_EQ(0x00FF0000u, t[1]);
    EXPECT_EQ(0x00FF0000u, t[2]);
    EXPECT_EQ(0xFFFF0000u, t[3]);

    // Alpha endpoints 255 and 0 (eight-step mode); texel 0 index 0, texel 1
    // index 1, texel 2 index 7 (6/7 of the way).
    uint8_t dxt5[16] = {255, 0, 0xC8, 0x01, 0, 0, 0, 0, 0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    // Bytes 2 to 7 hold 3-bit indices from the lowest bit up, and 0xC8 with 0x01 gives 000, 001
    // and 111 for texels 0 to 2. Index 1 is the second endpoint, 0, and index 7 is (255 + 0 × 6) /
    // 7 = 36. The colour endpoints 0x07E0 are pure green.
    gr::decodeDXT5Block(dxt5, t);
    EXPECT_EQ(0xFF00FF00u, t[0]);
    EXPECT_EQ(0x0000FF00u, t[1]);
    EXPECT_EQ(static_cast<uint32_t>((255 * 1 + 0 * 6) / 7) << 24 | 0x00FF00u, t[2]);
}

TEST(RectangleConverter, DecodesETC1Blocks) {
    // Individual mode, no flip: left half base 0x88 grey, right half 0x22
    // grey, both with table 0 ({2, 8, -2, -8}). Texel (0,0) index 0 (+2),
    // texel (3,0) index 3 (msb and lsb set: -8).
    uint64_t v = 0;
    // Four-bit bases widen by repeating the nibble, so 0x8 becomes 0x88 and 0x2 becomes 0x22. With
    // no flip, the left two columns use the first base and the right two the second. (0,0) is 0x88
    // + 2 = 0x8A, (3,0) is 0x22 - 8 = 0x1A, and (2,0), index 0, is 0x22 + 2 = 0x24.
    v |= uint64_t(0x8) << 60 | uint64_t(0x2) << 56; // red 1, red 2
    v |= uint64_t(0x8) << 52 | uint64_t(0x2) << 48; // green
    v |= uint64_t(0x8) << 44 | uint64_t(0x2) << 40; // blue
    int i30 = 3 * 4 + 0;                            // column-major texel index of (3, 0)
    // Texel i's high index bit is bit 16 + i and its low bit is bit i; both set makes index 3.
    v |= uint64_t(1) << (16 + i30) | uint64_t(1) << i30;
    uint8_t block[8];
    for (int i = 0; i < 8; ++i)
        block[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
    uint32_t out[16];
    SurfaceFormat(SF::SURFACE_A8R8G8B8).copyRect(out, 16, SurfaceFormat(SF::SURFACE_ETC1_RGB_4BPP), block, 8, 4, 4);
    EXPECT_EQ(0xFF8A8A8Au, out[0]);
    EXPECT_EQ(0xFF1A1A1Au, out[3]);
    EXPECT_EQ(0xFF242424u, out[2]);

    // Differential mode with flip: top half base 31 (0xFF), bottom half
    // 31 - 4 = 27 (0xDE); modifier +2 clamps at 255.
    v = 0;
    // The 3-bit delta 4 is -4 in two's complement, so 31 - 4 = 27. Five-bit values widen by
    // copying their top 3 bits below: 27 gives 0xD8 | 0x6 = 0xDE, and 31 gives 0xFF.
    v |= uint64_t(31) << 59 | uint64_t(4) << 56; // red 31, delta -4
    v |= uint64_t(31) << 51 | uint64_t(4) << 48;
    v |= uint64_t(31) << 43 | uint64_t(4) << 40;
    // The two low mode bits are the ones the comment calls differential and flip; with the flip,
    // the halves are rows 0-1 and 2-3, so out[8] (row 2) is in the bottom half. Every index is 0,
    // so each texel gets +2.
    v |= uint64_t(1) << 33 | uint64_t(1) << 32;
    for (int i = 0; i < 8; ++i)
        block[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
    SurfaceFormat(SF::SURFACE_A8R8G8B8).copyRect(out, 16, SurfaceFormat(SF::SURFACE_ETC1_RGB_4BPP), block, 8, 4, 4);
    EXPECT_EQ(0xFFFFFFFFu, out[0]);
    EXPECT_EQ(0xFFE0E0E0u, out[8]); // 0xDE + 2
}

TEST(RectangleConverter, PartialBlocksAndPVRTC) {
    // A 2 x 2 DXT1 level still takes a whole block and writes only 2 x 2.
    const uint8_t block[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    uint32_t out[3 * 3];
    for (uint32_t& p : out)
        p = 0x12345678;
    SurfaceFormat(SF::SURFACE_A8R8G8B8).copyRect(out, 12, SurfaceFormat(SF::SURFACE_DXT1), block, 8, 2, 2);
    EXPECT_EQ(0xFFFF0000u, out[0]);
    EXPECT_EQ(0xFFFF0000u, out[4]);
    EXPECT_EQ(0x12345678u, out[2]);
    EXPECT_EQ(0x12345678u, out[6]);

    // PVRTC is never decoded.
    uint8_t pvrtc[32] = {1, 2, 3};
    SurfaceFormat(SF::SURFACE_A8R8G8B8)
        .copyRect(out, 12, SurfaceFormat(SF::SURFACE_RGB_PVRTC_GL_4BPP), pvrtc, 32, 3, 3);
    // out[8], the last of the 3 × 3 pixels, keeps its fill.
    EXPECT_EQ(0x12345678u, out[8]);
}

TEST(VertexFormat, NamesSizesAndDimensions) {
    EXPECT_STREQ("DT_POSITIONT", gr::toString(gr::DT_POSITIONT));
    EXPECT_STREQ("DT_TANGENT", gr::toString(gr::DT_TANGENT));
    EXPECT_STREQ("V4_5", gr::toString(gr::DF_V4_5));
    EXPECT_STREQ("V3_16F", gr::toString(gr::DF_V3_16F));
    // Sizes are components times component bytes: V3_32 is 3 × 4, V3_8 is 3 × 1 and V3_16F is 3 ×
    // 2. V4_5 packs 4 components into 2 bytes.
    EXPECT_EQ(12, gr::getDataSize(gr::DF_V3_32));
    EXPECT_EQ(3, gr::getDataSize(gr::DF_V3_8));
    EXPECT_EQ(2, gr::getDataSize(gr::DF_V4_5));
    EXPECT_EQ(4, gr::getDataDim(gr::DF_V4_5));
    EXPECT_EQ(6, gr::getDataSize(gr::DF_V3_16F));
}

TEST(VertexFormat, SizePackingAlignmentAndEquality) {
    gr::VertexFormat vf;
    EXPECT_EQ(0, vf.vertexSize());
    vf.addPosition(gr::DF_V3_32).addDiffuse(gr::DF_V4_8).addTextureCoordinate(gr::DF_V2_32);
    // Offsets follow the order of adding: position at 0, diffuse at 12, texture at 16, 24 bytes in
    // all. An absent element has offset -1.
    EXPECT_EQ(12 + 4 + 8, vf.vertexSize());
    EXPECT_EQ(12, vf.getOffset(gr::DT_DIFFUSE));
    EXPECT_EQ(16, vf.getOffset(gr::DT_TEX0));
    EXPECT_EQ(-1, vf.getOffset(gr::DT_NORMAL));

    // Texture sets fill TEX0..TEX2, then TEX3 takes every further one.
    vf.addTextureCoordinate(gr::DF_S_32).addTextureCoordinate(gr::DF_V3_8).addTextureCoordinate(gr::DF_V2_16);
    vf.addTextureCoordinate(gr::DF_V4_16);
    // Five sets went in: V2_32, S_32 and V3_8 fill TEX0 to TEX2, then V2_16 and V4_16 both land on
    // TEX3. The later one is what TEX3 holds, and the count stays at 4.
    EXPECT_EQ(gr::DF_S_32, vf.getDataFormat(gr::DT_TEX1));
    EXPECT_EQ(gr::DF_V3_8, vf.getDataFormat(gr::DT_TEX2));
    EXPECT_EQ(gr::DF_V4_16, vf.getDataFormat(gr::DT_TEX3));
    EXPECT_EQ(4, vf.textureCoordinates());

    gr::VertexFormat a;
    a.addPosition(gr::DF_V3_8).addNormal(gr::DF_S_16);
    // V3_8 plus S_16 is 3 + 2 = 5 bytes.
    EXPECT_EQ(5, a.vertexSize());
    a.setElementAlignment(4);
    // Each element padded to 4 bytes gives 4 + 4 = 8; a vertex alignment of 16 then rounds the
    // whole to 16. With element alignment back at 1, 5 rounds up to the vertex alignment of 4,
    // giving 8.
    EXPECT_EQ(8, a.vertexSize());
    a.setVertexAlignment(16);
    EXPECT_EQ(16, a.vertexSize());
    a.setElementAlignment(1);
    a.setVertexAlignment(4);
    EXPECT_EQ(8, a.vertexSize());

    // Alignment does not take part in equality; the codes do. Odd types sit in
    // the high nibble, so they must not disturb their even neighbour.
    gr::VertexFormat b;
    b.addNormal(gr::DF_S_16).addPosition(gr::DF_V3_8);
    // b adds the same elements in the other order and without alignments, yet equals a.
    EXPECT_EQ(a, b);
    b.setData(gr::DT_POSITIONT, gr::DF_V4_32);
    // Setting POSITIONT leaves POSITION's V3_8 intact; clearing it with DF_NONE restores equality.
    EXPECT_EQ(gr::DF_V3_8, b.getDataFormat(gr::DT_POSITION));
    EXPECT_NE(a, b);
    b.setData(gr::DT_POSITIONT, gr::DF_NONE);
    EXPECT_EQ(a, b);
}

TEST(VertexFormat, ElementConversions) {
    float out[4];
    int16_t s16[3] = {-3, 300, 7};
    // Signed 16-bit components become floats of the same integer value, unscaled, and the unused
    // fourth output is 0.
    gr::getVertexData(gr::DF_V3_16, s16, out);
    EXPECT_EQ(-3.0f, out[0]);
    EXPECT_EQ(300.0f, out[1]);
    EXPECT_EQ(7.0f, out[2]);
    EXPECT_EQ(0.0f, out[3]);

    uint16_t v45 = static_cast<uint16_t>(1 | 2 << 5 | 31 << 10 | 0x8000);
    // V4_5 is three 5-bit fields at bits 0, 5 and 10 and a one-bit fourth at bit 15, each returned
    // as its raw integer.
    gr::getVertexData(gr::DF_V4_5, &v45, out);
    EXPECT_EQ(1.0f, out[0]);
    EXPECT_EQ(2.0f, out[1]);
    EXPECT_EQ(31.0f, out[2]);
    EXPECT_EQ(1.0f, out[3]);

    const float in[4] = {0.5f, -2.0f, 1024.0f, 9.0f};
    uint16_t halves[4] = {0, 0, 0, 0xBEEF};
    // 0.5, -2 and 1024 are exact in half, so the read back gives them unchanged.
    gr::setVertexData(gr::DF_V3_16F, halves, in);
    gr::getVertexData(gr::DF_V3_16F, halves, out);
    EXPECT_EQ(0.5f, out[0]);
    EXPECT_EQ(-2.0f, out[1]);
    EXPECT_EQ(1024.0f, out[2]);
    EXPECT_EQ(0xBEEF, halves[3]); // only three components written

    uint8_t v8[4];
    const float colour[4] = {255.0f, 300.0f, -1.0f, 17.9f};
    // Bytes clamp to 0..255 and drop the fraction: 300 → 255, -1 → 0, 17.9 → 17.
    gr::setVertexData(gr::DF_V4_8, v8, colour);
    EXPECT_EQ(255, v8[0]);
    EXPECT_EQ(255, v8[1]);
    EXPECT_EQ(0, v8[2]);
    EXPECT_EQ(17, v8[3]);
}
