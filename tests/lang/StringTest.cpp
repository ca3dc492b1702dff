/*
 * Pins down String's storage and text rules: inline storage up to 15 bytes, the heap growth rule,
 * unsigned byte ordering, and a 32-bit hash that multiplies signed bytes by 31. It also covers
 * clipping in substring and assign, ASCII-only case changes, split keeping empty pieces,
 * truncating copies, and conversion to other encodings through UTFConverter.
 */
#include "lang/String.h"
#include "lang/UTFConverter.h"

#include <gtest/gtest.h>

#include <string>

using lang::Array;
using lang::String;
using lang::UTFConverter;

TEST(String, InlineUpToFifteenBytesThenHeapWithGrowthRule) {
    String s("123456789012345");
    EXPECT_TRUE(s.isInline());
    EXPECT_EQ(s.capacity(), 15);
    s += "6";
    EXPECT_FALSE(s.isInline());
    EXPECT_EQ(s.capacity(), 22); // max(16, 15 + 15 / 2)
    s += "abcdefghijklmnopqrstuvwxyz";
    EXPECT_EQ(s.length(), 42);
    EXPECT_EQ(s.capacity(), 42); // max(42, 22 + 11)
    EXPECT_STREQ(s.c_str(), "1234567890123456abcdefghijklmnopqrstuvwxyz");

    String self("abcdefghij");
    // Ten bytes appended to themselves need 20, past the 15 inline bytes, so the source must still
    // be read correctly while the storage moves.
    self.append(self); // appending itself across a reallocation
    EXPECT_STREQ(self.c_str(), "abcdefghijabcdefghij");

    String moved(std::move(self));
    EXPECT_STREQ(moved.c_str(), "abcdefghijabcdefghij");
    EXPECT_EQ(self.length(), 0);
}

TEST(String, ComparisonIsUnsignedBytesThenLength) {
    EXPECT_LT(String("abc"), String("abd"));
    EXPECT_LT(String("ab"), String("abc"));
    EXPECT_LT(String("z"), String("\xC3\xA9")); // 0xC3 sorts above 'z'
    EXPECT_EQ(String("abc"), String("abc"));
    // The explicit byte count includes the trailing space, so the two strings differ only by
    // length.
    EXPECT_NE(String("abc"), String("abc ", 4));
    EXPECT_EQ(String("a\0b", 3).length(), 3);
    EXPECT_NE(String("a\0b", 3), String("a\0c", 3));
    EXPECT_EQ(String("x").compareTo(String("x")), 0);
}

TEST(String, HashIsSignedBytesTimes31) {
    EXPECT_EQ(String("").hashCode(), 0);
    EXPECT_EQ(String("abc").hashCode(), 96354); // the familiar Java value
    // 0xC3 counts as -61: 'a' * 31 - 61
    EXPECT_EQ(String("a\xC3").hashCode(), 97 * 31 - 61);
    // 32-bit wrap-around, as Java's String.hashCode.
    EXPECT_EQ(String("hello").hashCode(), 99162322);
    // Computed as h = 31 * h + byte over each signed byte and kept in 32 bits, which makes this
    // longer string's value negative.
    EXPECT_EQ(String("Hello World").hashCode(), -862545276);
}

TEST(String, SubstringAndSearch) {
    String s("path/to/file.txt");
    EXPECT_STREQ(s.substring(5, 7).c_str(), "to");
    EXPECT_STREQ(s.substring(8).c_str(), "file.txt");
    // The end index is clipped to the length, and an end below the start gives an empty string.
    EXPECT_STREQ(s.substring(10, 100).c_str(), "le.txt");
    EXPECT_STREQ(s.substring(7, 3).c_str(), "");
    EXPECT_EQ(s.indexOf("/"), 4);
    EXPECT_EQ(s.indexOf("/", 5), 7);
    EXPECT_EQ(s.indexOf("zz"), -1);
    EXPECT_EQ(s.lastIndexOf("/"), 7);
    // The second argument is where the backward search starts, so the slash at 7 is passed over.
    EXPECT_EQ(s.lastIndexOf("/", 6), 4);
    EXPECT_EQ(s.lastIndexOf('.'), 12);
    EXPECT_EQ(s.indexOf('q'), -1);

    String part;
    part.assign(s, 8, 100); // count clipped
    EXPECT_STREQ(part.c_str(), "file.txt");
    EXPECT_STREQ(String("a\\b\\c").toForwardSlashes().c_str(), "a/b/c");
}

TEST(String, CaseChangesOnlyAsciiLetters) {
    String s("abc\xC3\xA9xyZ\xE2\x82\xAC!");
    EXPECT_STREQ(s.toUpperCase().c_str(), "ABC\xC3\xA9XYZ\xE2\x82\xAC!");
    EXPECT_STREQ(s.toLowerCase().c_str(), "abc\xC3\xA9xyz\xE2\x82\xAC!");
}

TEST(String, SplitKeepsEmptyPieces) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {"", {""}},
        {"abc", {"abc"}},
        {",", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Array<String> parts = String(c.text).split(',');
        ASSERT_EQ(parts.size(), static_cast<int>(c.pieces.size()));
        for (int i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i].c_str(), c.pieces[i]);
    }
}

TEST(String, CopyIntoCallerBuffer) {
    String s("hello");
    char small[4];
    // With 4 bytes of room, 3 characters and the terminator are written, and false reports the
    // truncation. Six bytes hold all of hello.
    EXPECT_FALSE(s.get(small, sizeof(small)));
    EXPECT_STREQ(small, "hel");
    char big[6];
    EXPECT_TRUE(s.get(big, sizeof(big)));
    EXPECT_STREQ(big, "hello");
}

TEST(String, WideTextAndConverters) {
    const char16_t wide[] = {u'A', 0x00E9, 0xD83D, 0xDE00, 0};
    String s(wide);
    EXPECT_STREQ(s.c_str(), "A\xC3\xA9\xF0\x9F\x98\x80");

    UTFConverter utf16(UTFConverter::UTF16BE);
    // A null buffer asks only for the size: A takes 2 bytes, 0xE9 takes 2, and the surrogate-pair
    // character takes 4, so 8.
    EXPECT_EQ(s.getBytes(nullptr, 0, utf16), 8);
    unsigned char out[8];
    EXPECT_EQ(s.getBytes(out, 5, utf16), 8); // only whole characters are stored
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 'A');
    EXPECT_EQ(out[2], 0x00);
    EXPECT_EQ(out[3], 0xE9);

    // Characters the target cannot hold are skipped.
    UTFConverter ascii(UTFConverter::ASCII);
    char text[8] = {};
    // The count covers only what was written: one byte for A, with the other two characters
    // skipped.
    EXPECT_EQ(s.getBytes(text, sizeof(text), ascii), 1);
    EXPECT_STREQ(text, "A");
}
