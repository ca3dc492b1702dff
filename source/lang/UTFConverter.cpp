/*
 * Converts one code point at a time between bytes and 32-bit values for ASCII, UTF-8, and UTF-16
 * and UTF-32 in either byte order, chosen by the stored encoding number. decode and encode report
 * the bytes they used through out-parameters. These start at 0 and are left at a partial count on
 * some failures. Both return false on short input, short output, or a value the encoding cannot
 * hold. The two helpers assemble and split 16-bit units in either byte order.
 */
#include "lang/UTFConverter.h"

namespace lang {

namespace {

uint32_t read16(const uint8_t* p, bool bigEndian) {
    return bigEndian ? (uint32_t(p[0]) << 8 | p[1]) : (uint32_t(p[1]) << 8 | p[0]);
}

void write16(uint8_t* p, uint32_t v, bool bigEndian) {
    if (bigEndian) {
        p[0] = uint8_t(v >> 8);
        p[1] = uint8_t(v);
    } else {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
}

} // namespace

bool UTFConverter::decode(const uint8_t* src, const uint8_t* srcEnd, int* srcBytes, uint32_t* codePoint) const {
    *srcBytes = 0;
    // An empty or reversed range fails with *srcBytes left at 0.
    const long avail = srcEnd - src;
    if (avail <= 0)
        return false;

    switch (m_encoding) {
    case ASCII:
        *codePoint = src[0];
        *srcBytes = 1;
        return true;

    case UTF8: {
        uint8_t lead = src[0];
        *srcBytes = 1;
        if (lead < 0x80) {
            *codePoint = lead;
            return true;
        }
        // A 10xxxxxx byte is rejected as a lead with *srcBytes 1, so a caller can step over one
        // byte.
        if ((lead & 0xC0) != 0xC0)
            return false; // continuation byte as lead
        int extra = 0;
        // Counts the 1 bits after the leading 11: 110xxxxx gives follow 1, 1110xxxx gives 2 and
        // 11110xxx gives 3. Five or more leading ones push follow above 3 and are rejected. A
        // truncated sequence also fails, with *srcBytes 1.
        for (uint8_t bit = 0x20; (lead & bit) && bit; bit >>= 1)
            ++extra;
        int follow = extra + 1;
        if (follow > 3 || avail < 1 + follow)
            return false;
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07. For E2 82 AC, cp goes 0x2,
        // then 0x82, then 0x20AC.
        uint32_t cp = lead & (0x3Fu >> follow);
        for (int i = 1; i <= follow; ++i)
            cp = (cp << 6) | (src[i] & 0x3Fu);
        *codePoint = cp;
        *srcBytes = 1 + follow;
        return true;
    }

    case UTF16BE:
    case UTF16LE: {
        bool be = m_encoding == UTF16BE;
        // A lone trailing byte fails with *srcBytes 1.
        if (avail < 2) {
            *srcBytes = int(avail);
            return false;
        }
        uint32_t first = read16(src, be);
        *srcBytes = 2;
        if (first >= 0xD800 && first <= 0xDBFF) {
            // A high surrogate needs its low half; without it the pair
            // formula would invent an unrelated code point.
            if (avail < 4)
                return false;
            // Example: D83D DE00 gives (0xD83D << 10) + 0xDE00 - 0x35FDC00 = 0x1F600. The constant
            // folds the 0xD800 and 0xDC00 offsets and the 0x10000 base into one subtraction. A
            // missing low half fails with *srcBytes 2.
            uint32_t second = read16(src + 2, be);
            if (second < 0xDC00 || second > 0xDFFF)
                return false;
            *codePoint = (first << 10) + second - 0x35FDC00;
            *srcBytes = 4;
            return true;
        }
        *codePoint = first;
        return true;
    }

    case UTF32BE:
    case UTF32LE: {
        // Fewer than 4 bytes fail, with *srcBytes set to the count that was there.
        if (avail < 4) {
            *srcBytes = int(avail);
            return false;
        }
        if (m_encoding == UTF32BE)
            *codePoint = uint32_t(src[0]) << 24 | uint32_t(src[1]) << 16 | uint32_t(src[2]) << 8 | src[3];
        else
            *codePoint = uint32_t(src[3]) << 24 | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
        *srcBytes = 4;
        return true;
    }

    // UNKNOWN and any unlisted number fail, with *srcBytes 0.
    default:
        return false;
    }
}

bool UTFConverter::encode(uint8_t* dst, uint8_t* dstEnd, int* dstBytes, uint32_t cp) const {
    *dstBytes = 0;
    const long room = dstEnd - dst;

    switch (m_encoding) {
    case ASCII:
        // Values of 128 and up fail.
        if (cp >= 128 || room < 1)
            return false;
        dst[0] = uint8_t(cp);
        *dstBytes = 1;
        return true;

    case UTF8:
        if (cp < 0x80) {
            if (room < 1)
                return false;
            dst[0] = uint8_t(cp);
            *dstBytes = 1;
        } else if (cp < 0x800) {
            if (room < 2)
                return false;
            dst[0] = uint8_t(0xC0 | (cp >> 6));
            dst[1] = uint8_t(0x80 | (cp & 0x3F));
            *dstBytes = 2;
        } else if (cp < 0x10000) {
            if (room < 3)
                return false;
            // 0x20AC splits into E2 82 AC.
            dst[0] = uint8_t(0xE0 | (cp >> 12));
            dst[1] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
            dst[2] = uint8_t(0x80 | (cp & 0x3F));
            *dstBytes = 3;
        } else if (cp < 0x200000) {
            // The four-byte form reaches 0x1FFFFF. There, cp >> 18 is at most 7 and fits the
            // lead's three payload bits.
            if (room < 4)
                return false;
            dst[0] = uint8_t(0xF0 | (cp >> 18));
            dst[1] = uint8_t(0x80 | ((cp >> 12) & 0x3F));
            dst[2] = uint8_t(0x80 | ((cp >> 6) & 0x3F));
            dst[3] = uint8_t(0x80 | (cp & 0x3F));
            *dstBytes = 4;
        } else {
            // Values from 0x200000 up fail.
            return false;
        }
        return true;

    case UTF16BE:
    case UTF16LE: {
        bool be = m_encoding == UTF16BE;
        if (cp < 0x10000) {
            if (room < 2)
                return false;
            write16(dst, cp, be);
            *dstBytes = 2;
            return true;
        }
        // Values above 0x10FFFF have no surrogate pair and fail.
        if (cp >= 0x110000 || room < 4)
            return false;
        // 0x1F600 - 0x10000 = 0xF600, which splits into a high part 0x3D and a low part 0x200,
        // written as D83D DE00.
        uint32_t v = cp - 0x10000;
        write16(dst, 0xD800 + (v >> 10), be);
        write16(dst + 2, 0xDC00 + (v & 0x3FF), be);
        *dstBytes = 4;
        return true;
    }

    case UTF32BE:
    case UTF32LE:
        if (room < 4)
            return false;
        for (int i = 0; i < 4; ++i) {
            // Big-endian uses shifts 24, 16, 8 and 0, so the top byte comes first; little-endian
            // reverses that order.
            int shift = m_encoding == UTF32BE ? 24 - 8 * i : 8 * i;
            dst[i] = uint8_t(cp >> shift);
        }
        *dstBytes = 4;
        return true;

    default:
        return false;
    }
}

} // namespace lang
