/*
 * Tests the in-memory input and output streams, and the default skip() of InputStream via a stream
 * that implements only read. The input stream is shown to own a copy of its bytes, to clip reads
 * and skips at the end, and to refuse seeks outside the array, leaving its position unchanged.
 */
#include "io/ByteArrayInputStream.h"
#include "io/ByteArrayOutputStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using io::ByteArrayInputStream;
using io::ByteArrayOutputStream;

TEST(ByteArrayInputStream, HoldsItsOwnCopyAndReadsInPieces) {
    char source[] = "abcdefgh";
    ByteArrayInputStream in(source, 8);
    // Overwriting the source after construction changes nothing read later, because the stream
    // holds its own copy.
    std::memset(source, 'x', 8);

    char buf[8] = {};
    EXPECT_EQ(3, in.read(buf, 3));
    EXPECT_EQ(0, std::memcmp(buf, "abc", 3));
    EXPECT_EQ(5, in.available());
    EXPECT_EQ(2, in.skip(2));
    // Asking for 100 bytes returns the 3 left after reading 3 and skipping 2 of 8.
    EXPECT_EQ(3, in.read(buf, 100));
    EXPECT_EQ(0, std::memcmp(buf, "fgh", 3));
    // At the end, read and skip both return 0 rather than failing.
    EXPECT_EQ(0, in.read(buf, 1));
    EXPECT_EQ(0, in.skip(5));
    EXPECT_EQ(lang::String("ByteArrayInputStream"), in.toString());
}

TEST(ByteArrayInputStream, SeekOriginsAndRefusedTargets) {
    ByteArrayInputStream in("0123456789", 10);
    char c;
    ASSERT_TRUE(in.seek(4, 0));
    in.read(&c, 1);
    EXPECT_EQ('4', c);
    ASSERT_TRUE(in.seek(2, 1));
    in.read(&c, 1);
    EXPECT_EQ('7', c);
    // -1 from the end is index 9 of 10.
    ASSERT_TRUE(in.seek(-1, 2));
    in.read(&c, 1);
    EXPECT_EQ('9', c);
    EXPECT_FALSE(in.seek(0, 3));
    // Targets outside the array would let a read touch foreign memory.
    EXPECT_FALSE(in.seek(-1, 0));
    EXPECT_FALSE(in.seek(11, 0));
    EXPECT_FALSE(in.seek(5, 2));
    // The refused seeks leave the position at the end, where the read of '9' left it.
    EXPECT_EQ(0, in.available());
}

TEST(ByteArrayInputStream, SetDataWithoutBytesZeroFillsAndRewinds) {
    ByteArrayInputStream in("xy", 2);
    char c;
    in.read(&c, 1);
    // A null source with length 4 gives a 4-byte buffer and moves the position back to 0, although
    // one byte of "xy" was read. data() then gives writable access to fill it.
    in.setData(nullptr, 4);
    EXPECT_EQ(4, in.available());
    std::memcpy(in.data(), "wxyz", 4);
    char buf[4];
    EXPECT_EQ(4, in.read(buf, 4));
    EXPECT_EQ(0, std::memcmp(buf, "wxyz", 4));
}

TEST(InputStream, DefaultSkipReadsPastTheBytesInSmallPieces) {
    // A stream that only implements read: byte i of it is i & 0xFF.
    struct Counting : io::InputStream {
        int position = 0;
        int largest = 0;
        // Records the largest request so the test can bound the chunk size that the default skip
        // uses.
        int read(void* buffer, int n) override {
            largest = std::max(largest, n);
            int got = std::min(n, 1000 - position);
            for (int i = 0; i < got; ++i)
                static_cast<uint8_t*>(buffer)[i] = uint8_t(position + i);
            position += got;
            return got;
        }
        bool seek(int, int) override { return false; }
        int available() override { return 1000 - position; }
        lang::String toString() override { return "counting"; }
    } in;
    EXPECT_EQ(600, in.skip(600));
    uint8_t next = 0;
    EXPECT_EQ(1, in.read(&next, 1));
    // Byte 600 of the stream holds 600 & 0xFF, which is what uint8_t(600) gives.
    EXPECT_EQ(uint8_t(600), next);
    // A skip over a huge chunk must not ask for a buffer of its size.
    EXPECT_LE(in.largest, 4096);
    // 601 of 1000 bytes are consumed, so a skip of 2^30 returns the 399 that remain.
    EXPECT_EQ(399, in.skip(1 << 30)); // stops at the end of the data
}

TEST(ByteArrayOutputStream, AppendsEveryWrite) {
    ByteArrayOutputStream out;
    EXPECT_EQ(0, out.size());
    std::string big(1000, 'q');
    EXPECT_EQ(3, out.write("abc", 3));
    EXPECT_EQ(1000, out.write(big.data(), 1000));
    // 3 + 1000: the second write appends after the first rather than replacing it.
    ASSERT_EQ(1003, out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), "abcq", 4));
    EXPECT_EQ('q', out.data()[1002]);
    EXPECT_EQ(lang::String("ByteArrayOutputStream"), out.toString());
}
