/*
 * Decodes one 4 x 4 block of DXT1, DXT3, DXT5 or ETC1 data into sixteen packed "A8R8G8B8" texels.
 * The three DXT decoders share decodeColours for the 8-byte colour half. DXT3 and DXT5 then
 * overwrite only the alpha byte of each texel through setAlpha, so the colour pass must run first.
 * ETC1 is decoded on its own from one 64-bit word.
 */
#include "formats/TextureBlocks.h"

namespace gr {

namespace {

// Alpha goes in bits 24..31, red in 16..23, green in 8..15 and blue in 0..7; each argument must
// already lie in 0..255.
uint32_t argb(int r, int g, int b, int a) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
           static_cast<uint32_t>(b);
}

// The colour half shared by all three DXT kinds. DXT3 and DXT5 always use the
// four-colour mode; DXT1 switches to three colours and transparent black when
// the first endpoint is not above the second.
void decodeColours(const uint8_t* block, uint32_t out[16], bool allowTransparent) {
    int c0 = block[0] | block[1] << 8;
    int c1 = block[2] | block[3] << 8;
    int r[4], g[4], b[4], a[4] = {255, 255, 255, 255};
    // Endpoints widen with their top bits repeated, as the published decoders do.
    r[0] = (c0 >> 11) & 31;
    // Example: a 5-bit red of 16 becomes 128 | 4 = 132, and 31 becomes 255, so full intensity
    // stays full.
    r[0] = r[0] << 3 | r[0] >> 2;
    g[0] = (c0 >> 5) & 63;
    g[0] = g[0] << 2 | g[0] >> 4;
    b[0] = c0 & 31;
    b[0] = b[0] << 3 | b[0] >> 2;
    r[1] = (c1 >> 11) & 31;
    r[1] = r[1] << 3 | r[1] >> 2;
    g[1] = (c1 >> 5) & 63;
    g[1] = g[1] << 2 | g[1] >> 4;
    b[1] = c1 & 31;
    b[1] = b[1] << 3 | b[1] >> 2;
    // The endpoints are compared as whole 16-bit 5:6:5 values, not channel by channel. With r0 255
    // and r1 0, the four-colour mode gives r2 170 and r3 85.
    if (c0 > c1 || !allowTransparent) {
        r[2] = (2 * r[0] + r[1]) / 3;
        g[2] = (2 * g[0] + g[1]) / 3;
        b[2] = (2 * b[0] + b[1]) / 3;
        r[3] = (r[0] + 2 * r[1]) / 3;
        g[3] = (g[0] + 2 * g[1]) / 3;
        b[3] = (b[0] + 2 * b[1]) / 3;
    } else {
        r[2] = (r[0] + r[1]) / 2;
        g[2] = (g[0] + g[1]) / 2;
        b[2] = (b[0] + b[1]) / 2;
        r[3] = g[3] = b[3] = a[3] = 0;
    }
    uint32_t bits = static_cast<uint32_t>(block[4]) | static_cast<uint32_t>(block[5]) << 8 |
                    static_cast<uint32_t>(block[6]) << 16 | static_cast<uint32_t>(block[7]) << 24;
    for (int i = 0; i < 16; ++i) {
        // Each texel has two bits, with texel 0 in the lowest bits of byte 4, so texels run row by
        // row.
        int k = (bits >> (2 * i)) & 3;
        out[i] = argb(r[k], g[k], b[k], a[k]);
    }
}

void setAlpha(uint32_t& texel, int a) { texel = (texel & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24; }

} // namespace

void decodeDXT1Block(const uint8_t* block, uint32_t out[16]) { decodeColours(block, out, true); }

void decodeDXT3Block(const uint8_t* block, uint32_t out[16]) {
    decodeColours(block + 8, out, false);
    for (int i = 0; i < 16; ++i) {
        // The first 8 bytes hold 4 bits per texel, the low nibble for even texels; multiplying by
        // 17 maps 15 to 255.
        int a = (block[i / 2] >> (4 * (i & 1))) & 15;
        setAlpha(out[i], a * 17);
    }
}

void decodeDXT5Block(const uint8_t* block, uint32_t out[16]) {
    decodeColours(block + 8, out, false);
    int a[8];
    a[0] = block[0];
    a[1] = block[1];
    // When a0 is above a1, six values are interpolated between them; otherwise four are, and
    // indices 6 and 7 give fully transparent and fully opaque. Example: a0 255 and a1 0 give a[2]
    // = 6 * 255 / 7 = 218.
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i)
            a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
    } else {
        for (int i = 1; i < 5; ++i)
            a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
        a[6] = 0;
        a[7] = 255;
    }
    // Bytes 2 to 7 form 48 little-endian bits, read as sixteen 3-bit indices.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        setAlpha(out[i], a[(bits >> (3 * i)) & 7]);
}

void decodeETC1Block(const uint8_t* block, uint32_t out[16]) {
    static const int modifiers[8][4] = {
        {2, 8, -2, -8},     {5, 17, -5, -17},   {9, 29, -9, -29},     {13, 42, -13, -42},
        {18, 60, -18, -60}, {24, 80, -24, -80}, {33, 106, -33, -106}, {47, 183, -47, -183},
    };
    uint64_t v = 0;
    // The first byte becomes the most significant, so the bit numbers below count from the end of
    // the block.
    for (int i = 0; i < 8; ++i)
        v = v << 8 | block[i];
    bool diff = (v >> 33) & 1;
    bool flip = (v >> 32) & 1;
    int base[2][3];
    if (diff) {
        for (int c = 0; c < 3; ++c) {
            int shift = 59 - 8 * c;
            int b1 = static_cast<int>((v >> shift) & 31);
            // The delta is three two's-complement bits just below the 5-bit base, so a stored 5
            // becomes -3.
            int d = static_cast<int>((v >> (shift - 3)) & 7);
            if (d >= 4)
                d -= 8;
            // A sum outside 0..31 is invalid in the format; keep it in range.
            int b2 = (b1 + d) & 31;
            base[0][c] = b1 << 3 | b1 >> 2;
            base[1][c] = b2 << 3 | b2 >> 2;
        }
    } else {
        for (int c = 0; c < 3; ++c) {
            int shift = 60 - 8 * c;
            int b1 = static_cast<int>((v >> shift) & 15);
            int b2 = static_cast<int>((v >> (shift - 4)) & 15);
            base[0][c] = b1 * 17;
            base[1][c] = b2 * 17;
        }
    }
    int table[2] = {static_cast<int>((v >> 37) & 7), static_cast<int>((v >> 34) & 7)};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // With flip set, the block splits into top and bottom halves; otherwise it splits into
            // left and right halves.
            int sub = flip ? (y >= 2) : (x >= 2);
            // Texel indices run down the columns.
            int i = x * 4 + y;
            // The low bit of the two-bit modifier index comes from bits 0..15 and the high bit
            // from bits 16..31.
            int k = static_cast<int>(((v >> (16 + i)) & 1) << 1 | ((v >> i) & 1));
            int m = modifiers[table[sub]][k];
            int rgb[3];
            for (int c = 0; c < 3; ++c) {
                int value = base[sub][c] + m;
                rgb[c] = value < 0 ? 0 : value > 255 ? 255 : value;
            }
            out[y * 4 + x] = argb(rgb[0], rgb[1], rgb[2], 255);
        }
    }
}

} // namespace gr
