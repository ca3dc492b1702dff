/*
 * Checks UTFConverter's encode and decode for ASCII, UTF-8, UTF-16 and UTF-32 in both byte orders,
 * both directly and through String's converting constructor and getBytes. encode writes one code
 * point and reports its byte count through n. decode reads one and reports the bytes it used. Both
 * return false when they cannot do so.
 */
#include "lang/String.h"
#include "lang/UTFConverter.h"

#include <gtest/gtest.h>

#include <vector>

using lang::String;
using lang::UTFConverter;

namespace {
std::vector<uint8_t> encodeAll(const UTFConverter& c, const std::vector<uint32_t>& cps) {
    std::vector<uint8_t> out;
    for (uint32_t cp : cps) {
        uint8_t buf[8];
        int n = 0;
        // Every code point in the list must be encodable; n is how many of the 8 bytes were
        // written.
        EXPECT_TRUE(c.encode(buf, buf + sizeof(buf), &n, cp)) << cp;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

std::vector<uint32_t> decodeAll(const UTFConverter& c, const std::vector<uint8_t>& bytes) {
    std::vector<uint32_t> cps;
    const uint8_t* p = bytes.data();
    const uint8_t* end = p + bytes.size();
    while (p < end) {
        int n = 0;
        uint32_t cp = 0;
        // On failure decode may report no length, so at least one byte is skipped to keep the loop
        // moving.
        if (c.decode(p, end, &n, &cp))
            cps.push_back(cp);
        else if (n <= 0)
            n = 1;
        p += n;
    }
    return cps;
}
} // namespace

TEST(UTFConverter, RoundTripsEveryEncoding) {
    // 0x1F600 and 0x10FFFF, the largest code point, are the two that take 4 bytes in UTF-8 and
    // become surrogate pairs in UTF-16.
    const std::vector<uint32_t> all = {0x41, 0x7F, 0xE9, 0x20AC, 0xFFFD, 0x1F600, 0x10FFFF};
    const std::vector<uint32_t> ascii = {0x00, 0x41, 0x7F};
    struct Case {
        int encoding;
        const std::vector<uint32_t>* cps;
        size_t bytes;
    } cases[] = {
        {UTFConverter::ASCII, &ascii, 3},
        {UTFConverter::UTF8, &all, 1 + 1 + 2 + 3 + 3 + 4 + 4},
        {UTFConverter::UTF16BE, &all, 2 * 5 + 4 * 2},
        {UTFConverter::UTF16LE, &all, 2 * 5 + 4 * 2},
        {UTFConverter::UTF32BE, &all, 4 * 7},
        {UTFConverter::UTF32LE, &all, 4 * 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        UTFConverter conv(c.encoding);
        std::vector<uint8_t> bytes = encodeAll(conv, *c.cps);
        EXPECT_EQ(bytes.size(), c.bytes);
        EXPECT_EQ(decodeAll(conv, bytes), *c.cps);

        // Through String: bytes -> UTF-8 text -> the same bytes.
        String s(bytes.data(), static_cast<int>(bytes.size()), conv);
        std::vector<uint8_t> back(bytes.size());
        // getBytes must re-encode exactly the original bytes and return their count.
        EXPECT_EQ(s.getBytes(back.data(), static_cast<int>(back.size()), conv), static_cast<int>(bytes.size()));
        EXPECT_EQ(back, bytes);
    }
}

TEST(UTFConverter, ByteLayouts) {
    uint8_t buf[4];
    int n = 0;
    ASSERT_TRUE(UTFConverter(UTFConverter::UTF16BE).encode(buf, buf + 4, &n, 0x1F600));
    EXPECT_EQ(n, 4);
    // U+1F600 becomes the surrogate pair D83D DE00, each unit high byte first. The little-endian
    // form swaps the bytes within each unit, not the units.
    EXPECT_EQ((std::vector<uint8_t>(buf, buf + 4)), (std::vector<uint8_t>{0xD8, 0x3D, 0xDE, 0x00}));
    ASSERT_TRUE(UTFConverter(UTFConverter::UTF16LE).encode(buf, buf + 4, &n, 0x1F600));
    EXPECT_EQ((std::vector<uint8_t>(buf, buf + 4)), (std::vector<uint8_t>{0x3D, 0xD8, 0x00, 0xDE}));
    ASSERT_TRUE(UTFConverter(UTFConverter::UTF32BE).encode(buf, buf + 4, &n, 0x20AC));
    EXPECT_EQ((std::vector<uint8_t>(buf, buf + 4)), (std::vector<uint8_t>{0, 0, 0x20, 0xAC}));
    ASSERT_TRUE(UTFConverter(UTFConverter::UTF8).encode(buf, buf + 4, &n, 0x20AC));
    EXPECT_EQ((std::vector<uint8_t>(buf, buf + 3)), (std::vector<uint8_t>{0xE2, 0x82, 0xAC}));
    // No room, no bytes.
    EXPECT_FALSE(UTFConverter(UTFConverter::UTF8).encode(buf, buf + 2, &n, 0x20AC));
    // 0x200000 lies past the last code point, so UTF-8 refuses it even with room.
    EXPECT_FALSE(UTFConverter(UTFConverter::UTF8).encode(buf, buf + 4, &n, 0x200000));
    EXPECT_FALSE(UTFConverter(UTFConverter::ASCII).encode(buf, buf + 4, &n, 0xE9));
    // An encoding number the converter does not know fails every encode.
    EXPECT_FALSE(UTFConverter(3).encode(buf, buf + 4, &n, 0x41));
}

TEST(UTFConverter, BadInputIsSkipped) {
    struct Case {
        int encoding;
        std::vector<uint8_t> bytes;
        const char* text;
    } cases[] = {
        // stray continuation, 5-byte lead, truncated sequence at the end
        {UTFConverter::UTF8, {'a', 0x80, 'b', 0xF8, 'c', 0xE2, 0x82}, "abc"},
        // high surrogate followed by a non-surrogate, then a truncated unit
        {UTFConverter::UTF16LE, {0x3D, 0xD8, 'x', 0, 'y', 0, 'z'}, "xy"},
        {UTFConverter::UTF32BE, {0, 0, 0, 'q', 0, 0}, "q"},
        {6, {'a', 'b'}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        // Undecodable bytes are dropped and decoding carries on. A lone high surrogate, a trailing
        // odd byte and a partial UTF-32 unit all vanish, and an unknown encoding yields empty
        // text.
        String s(c.bytes.data(), static_cast<int>(c.bytes.size()), UTFConverter(c.encoding));
        EXPECT_STREQ(s.c_str(), c.text);
    }
}
