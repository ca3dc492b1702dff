/*
 * Tests the plain FileInputStream and FileOutputStream: reading, seeking and skipping a file, the
 * wording of open failures, truncation on open and a full disk reported at close. Every failure is
 * an IOException whose message names the path, and long paths are shortened in the message.
 */
#include "support/TempDir.h"

#include "io/FileInputStream.h"
#include "io/FileOutputStream.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

#include <cstring>

using io::FileInputStream;
using io::FileOutputStream;

TEST(FileInputStream, ReadsSeeksAndSkipsAPlainFile) {
    tvhtest::TempDir dir;
    dir.write("a.bin", "0123456789");
    FileInputStream in(dir.file("a.bin").c_str());
    EXPECT_FALSE(in.isBundled());
    EXPECT_EQ(10, in.available());
    char buf[16];
    EXPECT_EQ(4, in.read(buf, 4));
    EXPECT_EQ(0, std::memcmp(buf, "0123", 4));
    EXPECT_EQ(6, in.available());
    EXPECT_EQ(2, in.skip(2));
    // After reading 4 and skipping 2 of 10 bytes, only 4 remain, so skip(100) returns 4.
    EXPECT_EQ(4, in.skip(100)); // clipped to what is left
    EXPECT_EQ(0, in.read(buf, 4));
    ASSERT_TRUE(in.seek(-3, 2));
    EXPECT_EQ(3, in.read(buf, 16));
    EXPECT_EQ(0, std::memcmp(buf, "789", 3));
    ASSERT_TRUE(in.seek(1, 0));
    // Seeking 1 from the start and then 1 from the current position lands on index 2.
    ASSERT_TRUE(in.seek(1, 1));
    EXPECT_EQ(1, in.read(buf, 1));
    EXPECT_EQ('2', buf[0]);
    EXPECT_FALSE(in.seek(0, 7));
    EXPECT_EQ(lang::String(dir.file("a.bin").c_str()), in.toString());
}

TEST(FileInputStream, MissingFileMessageShortensLongNames) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // The 13 characters of "/nonexistent/" and 187 'n' make 200; the message keeps "... " and the
    // last 124 characters.
    std::string longName = "/nonexistent/" + std::string(187, 'n'); // 200 characters
    const Case cases[] = {
        {"/nonexistent/short.dat", "/nonexistent/short.dat"},
        {longName, "... " + longName.substr(200 - 124)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            FileInputStream in(c.name.c_str());
            FAIL() << "opened a missing file";
        } catch (const io::IOException& e) {
            EXPECT_STREQ(("Failed to open " + c.shown).c_str(), e.getMessage().c_str());
        }
    }
}

TEST(FileInputStream, FolderIsNotAFile) {
    tvhtest::TempDir dir;
    try {
        // A folder path fails to open with the same message as a missing file.
        FileInputStream in(dir.path().c_str());
        FAIL() << "opened a folder";
    } catch (const io::IOException& e) {
        EXPECT_STREQ(("Failed to open " + dir.path()).c_str(), e.getMessage().c_str());
    }
}

TEST(FileOutputStream, TruncatesAndWrites) {
    tvhtest::TempDir dir;
    dir.write("out.txt", "old contents that are long");
    {
        // The open truncates, so "hello" does not sit in front of the rest of the old contents.
        FileOutputStream out(dir.file("out.txt").c_str());
        EXPECT_EQ(5, out.write("hello", 5));
    }
    EXPECT_EQ("hello", dir.read("out.txt"));
}

TEST(FileOutputStream, OpenFailureIsFileNotFound) {
    try {
        FileOutputStream out("/nonexistent-dir/x.txt");
        FAIL();
    } catch (const io::FileNotFoundException& e) {
        EXPECT_STREQ("Failed to open /nonexistent-dir/x.txt for writing", e.getMessage().c_str());
    }
}

TEST(FileOutputStream, DiskFullIsReportedByClose) {
    // /dev/full accepts the open and fails every flush with ENOSPC; the buffered
    // write alone would otherwise look like a success.
    FileOutputStream out("/dev/full");
    out.write("data", 4);
    try {
        out.close();
        FAIL() << "a failed flush was reported as success";
    } catch (const io::IOException& e) {
        // The message counts the 4 bytes that were buffered and lost.
        EXPECT_STREQ("Failed to write 4 bytes to /dev/full", e.getMessage().c_str());
    }
    // Once close() has failed, the stream rejects further writes.
    EXPECT_THROW(out.write("x", 1), io::IOException);
}
