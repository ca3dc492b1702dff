/*
 * Tests DataInputStream over an in-memory stream: big-endian numbers, fixed-length strings,
 * length-prefixed UTF-8 and the bytesConsumed counter. Errors surface as IOException messages that
 * name the underlying stream by its toString(), which messageOf captures for comparison.
 */
#include "io/ByteArrayInputStream.h"
#include "io/DataInputStream.h"
#include "io/IOException.h"
#include "support/MessageOf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using io::ByteArrayInputStream;
using io::DataInputStream;

namespace {

// Owns the memory stream and the filter over it, as the loaders build them.
struct Reader {
    // mem is declared before in, so it is constructed first; in receives a pointer to a stream
    // that already exists.
    explicit Reader(const std::string& bytes) : mem(bytes.data(), static_cast<int>(bytes.size())), in(&mem) {}
    ByteArrayInputStream mem;
    DataInputStream in;
};

// Values above 127 are narrowed to char, so 0xFF is stored as the byte 0xFF.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values)
        s.push_back(static_cast<char>(v));
    return s;
}

// Only IOException counts; any other exception fails the test.
const auto messageOf = &tvhtest::messageOf<io::IOException>;

} // namespace

TEST(DataInputStream, BigEndianValues) {
    Reader r(bytes({0xFF, 0xFE,                                     // short -2
                    0x00, 0x00, 0x01, 0x00,                         // int 256
                    0x80, 0x00, 0x00, 0x00,                         // int INT_MIN
                    0x3F, 0xC0, 0x00, 0x00,                         // float 1.5
                    0xC0, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18, // double -pi
                    0x80, 0x00, 0x02}));                            // byte -128, bool false, bool true
    // 0xFFFE is -2. The float 0x3FC00000 has exponent 127 and mantissa .5, giving 1.5. The total
    // consumed is 2+4+4+4+8+1+1+1 = 25.
    EXPECT_EQ(-2, r.in.readShort());
    EXPECT_EQ(256, r.in.readInt());
    EXPECT_EQ(INT32_MIN, r.in.readInt());
    EXPECT_EQ(1.5f, r.in.readFloat());
    EXPECT_EQ(-3.141592653589793, r.in.readDouble());
    EXPECT_EQ(-128, r.in.readByte());
    EXPECT_FALSE(r.in.readBoolean());
    EXPECT_TRUE(r.in.readBoolean());
    EXPECT_EQ(25, r.in.bytesConsumed());
}

TEST(DataInputStream, ShortReadThrowsAndCountsWhatArrived) {
    Reader r(bytes({0x01, 0x02, 0x03}));
    // Only three of four bytes exist; the message names the source as "ByteArrayInputStream".
    EXPECT_EQ("Unexpected end of file in ByteArrayInputStream.", messageOf([&] { r.in.readInt(); }));
    // The three bytes that did arrive are still counted.
    EXPECT_EQ(3, r.in.bytesConsumed());
    EXPECT_THROW(r.in.readByte(), io::IOException);
}

TEST(DataInputStream, ReadStringStopsAtZeroButConsumesAll) {
    Reader r(std::string("ab\0\0\0\0\0\0cd", 10));
    // readString(8) returns the text up to the first zero but consumes all 8 bytes; lengths 0 and
    // -3 consume nothing, so "cd" follows.
    EXPECT_STREQ("ab", r.in.readString(8).c_str());
    EXPECT_EQ(8, r.in.bytesConsumed());
    EXPECT_STREQ("", r.in.readString(0).c_str());
    EXPECT_STREQ("", r.in.readString(-3).c_str());
    EXPECT_STREQ("cd", r.in.readString(2).c_str());
}

TEST(DataInputStream, ReadUTF) {
    // A 2-byte big-endian length precedes each string: 0 gives "", 5 gives "h\xC3\xA9lo" and 2
    // covers 0xFF and 'x'. The final prefix 0xFFFF is reported as invalid UTF-8, not as end of
    // file.
    Reader r(bytes({0x00, 0x00, 0x00, 0x05, 'h', 0xC3, 0xA9, 'l', 'o', 0x00, 0x02, 0xFF, 'x', 0xFF, 0xFF}));
    EXPECT_STREQ("", r.in.readUTF().c_str());
    EXPECT_STREQ("h\xC3\xA9lo", r.in.readUTF().c_str());
    EXPECT_STREQ("x", r.in.readUTF().c_str()); // an undecodable byte is dropped
    EXPECT_EQ("Invalid UTF-8 data in ByteArrayInputStream.", messageOf([&] { r.in.readUTF(); }));
}

TEST(DataInputStream, ReadUTFIntoBuffer) {
    Reader r(bytes({0x00, 0x03, 'a', 'b', 'c', 0x00, 0x04, 'w', 'x', 'y', 'z', 0x00, 0x09, 'a'}));
    char buf[4];
    EXPECT_STREQ("abc", r.in.readUTF(buf, 4));
    // Length 4 plus a terminator needs 5 bytes, more than 4. Only the 2-byte prefix was consumed,
    // so skip(4) steps over "wxyz" to the next prefix.
    EXPECT_EQ("Too small buffer (4) for UTF-8 data in ByteArrayInputStream.", messageOf([&] { r.in.readUTF(buf, 4); }));
    r.in.skip(4);
    char big[16];
    // The prefix asks for 9 bytes, but only 'a' follows.
    EXPECT_EQ("Unexpected end of file in ByteArrayInputStream.", messageOf([&] { r.in.readUTF(big, 16); }));
}

TEST(DataInputStream, SeekAdjustsBytesConsumed) {
    Reader r(std::string(20, 'x'));
    r.in.skip(5);
    ASSERT_TRUE(r.in.seek(3, 1));
    EXPECT_EQ(8, r.in.bytesConsumed());
    ASSERT_TRUE(r.in.seek(2, 0));
    EXPECT_EQ(2, r.in.bytesConsumed());
    ASSERT_TRUE(r.in.seek(-1, 2));
    // An end-relative seek moves to 19, as available() of 1 shows, yet bytesConsumed stays 2.
    EXPECT_EQ(2, r.in.bytesConsumed());
    // 50 lies beyond the 20 bytes; the seek is refused and leaves the count unchanged.
    EXPECT_FALSE(r.in.seek(50, 0));
    EXPECT_EQ(2, r.in.bytesConsumed());
    EXPECT_EQ(1, r.in.available());
}
