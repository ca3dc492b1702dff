/*
 * Tests FileBundle, which maps names to regions of data files through a comma-separated index of
 * data file, name, offset and size. It also tests FileInputStream, which reads an installed
 * bundle's region when a name is listed and opens the loose file otherwise. The fixture writes one
 * data file whose byte at each offset is predictable, and builds bundles from index text;
 * installing is separate from loading, and TearDown uninstalls.
 */
#include "support/TempDir.h"

#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "io/IOException.h"
#include "lang/Object.h"
#include "support/MessageOf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using io::FileBundle;
using io::FileInputStream;

namespace {

// A data file of 4096 bytes whose byte i is (i % 251), and a bundle over it.
class FileBundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string data;
        // Byte i is i % 251, so any byte read can be matched to the data-file offset it came from.
        for (int i = 0; i < 4096; ++i)
            data.push_back(static_cast<char>(i % 251));
        dir.write("data/pack0.dat", data);
        base = dir.file("data");
    }
    void TearDown() override { FileBundle::install(nullptr); }

    // Names in the index resolve relative to base, so the keys are full paths like base +
    // "/sprites/a.dat".
    lang::Ptr<FileBundle> loadIndex(const std::string& index) {
        dir.write("data/bundleIndex.idx", index);
        lang::Ptr<FileBundle> bundle = new FileBundle;
        bundle->load(base.c_str(), (base + "/bundleIndex.idx").c_str());
        return bundle;
    }
    std::string name(const std::string& relative) const { return base + "/" + relative; }

    static int expectedByte(int offset) { return offset % 251; }

    tvhtest::TempDir dir;
    std::string base;
};

using tvhtest::messageOf;

} // namespace

TEST_F(FileBundleTest, ReadsTheEntryRegionOnly) {
    lang::Ptr<FileBundle> bundle = loadIndex("pack0.dat,sprites/a.dat,1024,300\n");
    FileBundle::install(bundle.get());

    FileInputStream in(name("sprites/a.dat").c_str());
    EXPECT_TRUE(in.isBundled());
    EXPECT_EQ(300, in.available());
    unsigned char buf[1000];
    // The data file holds 4096 bytes, but the read stops at the entry's 300.
    ASSERT_EQ(300, in.read(buf, 1000)); // the data file continues, the entry does not
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(expectedByte(1024 + i), buf[i]) << i;
    EXPECT_EQ(0, in.available());
    EXPECT_EQ(0, in.read(buf, 10));
    EXPECT_EQ(lang::String(name("sprites/a.dat").c_str()), in.toString());
}

TEST_F(FileBundleTest, SeekSkipAndAvailableStayInsideTheRegion) {
    // install() keeps no reference: the test holds the bundle.
    lang::Ptr<FileBundle> keep = loadIndex("pack0.dat,a,100,50\npack0.dat,b,0,20\n");
    FileBundle::install(keep.get());

    FileInputStream a(name("a").c_str());
    unsigned char c;
    // Entry "a" spans offsets 100 to 149. The skip leaves 40, and -5 from the end is position 45,
    // offset 145. After that read, -10 from 46 gives 36, leaving 14.
    EXPECT_EQ(10, a.skip(10));
    EXPECT_EQ(40, a.available());
    ASSERT_TRUE(a.seek(-5, 2));
    EXPECT_EQ(5, a.available());
    a.read(&c, 1);
    EXPECT_EQ(expectedByte(145), c);
    ASSERT_TRUE(a.seek(-10, 1));
    EXPECT_EQ(14, a.available());
    ASSERT_TRUE(a.seek(0, 0));
    a.read(&c, 1);
    EXPECT_EQ(expectedByte(100), c);
    // Outside the region: refused, position unchanged.
    EXPECT_FALSE(a.seek(51, 0));
    EXPECT_FALSE(a.seek(-2, 1));
    EXPECT_FALSE(a.seek(1, 2));
    // After reading one byte at 0 the position is 1. 51 is past the size of 50, and -2 from 1
    // would be -1, so the position stays and 49 remain.
    EXPECT_EQ(49, a.available());
    EXPECT_EQ(49, a.skip(1000));
    EXPECT_EQ(0, a.skip(1));

    // Offset 0: no seek needed, still bounded by the size.
    FileInputStream b(name("b").c_str());
    unsigned char buf[64];
    ASSERT_EQ(20, b.read(buf, 64));
    EXPECT_EQ(expectedByte(19), buf[19]);
}

TEST_F(FileBundleTest, CrlfAndBlankLinesLoadLikeLf) {
    lang::Ptr<FileBundle> lf = loadIndex("pack0.dat,x/one.dat,10,5\npack0.dat,two.dat,20,6\n");
    // Blank lines, "\r" and the leading empty fields in ",,pack0.dat,..." are skipped, so both
    // entries parse as in the LF index.
    lang::Ptr<FileBundle> crlf = loadIndex("pack0.dat,x/one.dat,10,5\r\n\r\n,,pack0.dat,two.dat,20,6\r\n");
    for (const char* n : {"x/one.dat", "two.dat"}) {
        SCOPED_TRACE(n);
        lang::String key(name(n).c_str());
        ASSERT_TRUE(crlf->contains(key));
        EXPECT_EQ(lf->getOffset(key), crlf->getOffset(key));
        EXPECT_EQ(lf->getSize(key), crlf->getSize(key));
        EXPECT_EQ(lf->getDataFile(key), crlf->getDataFile(key));
    }
    EXPECT_EQ(2, crlf->size());
}

TEST_F(FileBundleTest, NamesAreNormalisedAndLaterEntriesWin) {
    // Backslashes become slashes and "." and ".." are collapsed, in both names and data files. The
    // second line has the same key and replaces the first, leaving one entry with offset 3 and
    // size 4.
    lang::Ptr<FileBundle> bundle = loadIndex("sub\\..\\pack0.dat,img\\./a.png,1,2\npack0.dat,img/a.png,3,4\n");
    lang::String key(name("img/a.png").c_str());
    ASSERT_TRUE(bundle->contains(key));
    EXPECT_EQ(3, bundle->getOffset(key));
    EXPECT_EQ(4, bundle->getSize(key));
    EXPECT_EQ(lang::String(name("pack0.dat").c_str()), bundle->getDataFile(key));
    EXPECT_EQ(1, bundle->size());
    EXPECT_EQ("File not found in bundle", messageOf([&] { bundle->getSize("nope"); }));
}

TEST_F(FileBundleTest, OtherSpellingsOpenLooseFiles) {
    dir.write("data/Sprites/A.dat", "loose");
    // install() keeps no reference: the test holds the bundle.
    lang::Ptr<FileBundle> keep = loadIndex("pack0.dat,sprites/a.dat,0,10\n");
    FileBundle::install(keep.get());
    // Case differs: not in the bundle, so the loose file is read.
    FileInputStream upper(name("Sprites/A.dat").c_str());
    EXPECT_FALSE(upper.isBundled());
    EXPECT_EQ(5, upper.available());
    // A backslash is not normalised on lookup: loose file, which does not exist.
    std::string backslashed = base + "/sprites\\a.dat";
    EXPECT_THROW(FileInputStream(backslashed.c_str()), io::IOException);
}

TEST_F(FileBundleTest, CorruptIndexes) {
    // An empty index, one with only separators, a line of three fields and a lone field are each
    // rejected as corrupted.
    const char* cases[] = {"", "\n\n,,\r", "pack0.dat,a,1,2\npack0.dat,b,3\n", "pack0.dat"};
    for (const char* index : cases) {
        SCOPED_TRACE(index);
        try {
            loadIndex(index);
            FAIL() << "loaded";
        } catch (const io::DataCorruptedException& e) {
            EXPECT_STREQ("FileBundle corrupted", e.getMessage().c_str());
        }
    }
}

TEST_F(FileBundleTest, NumbersStopAtTheFirstNonDigit) {
    // "12abc" gives 12, "x" and "-0" give 0, and 99999999999 is clamped to 2147483647.
    lang::Ptr<FileBundle> bundle = loadIndex("pack0.dat,a,12abc,x\npack0.dat,b,-0,99999999999\n");
    EXPECT_EQ(12, bundle->getOffset(name("a").c_str()));
    EXPECT_EQ(0, bundle->getSize(name("a").c_str()));
    EXPECT_EQ(2147483647, bundle->getSize(name("b").c_str())); // clamped, not wrapped
}

TEST_F(FileBundleTest, BrokenEntriesFailOnOpenOrRead) {
    // install() keeps no reference: the test holds the bundle.
    lang::Ptr<FileBundle> keep = loadIndex("missing.dat,m,0,10\npack0.dat,neg,-5,10\npack0.dat,tail,4090,100\n");
    FileBundle::install(keep.get());
    EXPECT_EQ("Failed to open " + name("m"), messageOf([&] { FileInputStream in(name("m").c_str()); }));
    EXPECT_EQ("Failed to seek " + name("neg"), messageOf([&] { FileInputStream in(name("neg").c_str()); }));
    FileInputStream tail(name("tail").c_str());
    char buf[200];
    EXPECT_EQ(6, tail.read(buf, 200)); // the data file ends first
}

TEST_F(FileBundleTest, MissingIndexAndDestroyedBundle) {
    FileBundle bundleless;
    // A missing index file throws IOException from load().
    EXPECT_THROW(bundleless.load(base.c_str(), (base + "/none.idx").c_str()), io::IOException);
    {
        lang::Ptr<FileBundle> bundle = loadIndex("pack0.dat,a,0,1\n");
        FileBundle::install(bundle.get());
        EXPECT_EQ(bundle.get(), FileBundle::installed());
    }
    // The installed pointer must not dangle once the owner lets go.
    EXPECT_EQ(nullptr, FileBundle::installed());
}

TEST_F(FileBundleTest, CanOpenAnswersAsOpeningWould) {
    dir.write("data/loose.txt", "x");
    dir.write("data/folder/inside.txt", "x");
    // canOpen must agree with the constructor for bundled, broken, loose, folder and absent names
    // alike.
    lang::Ptr<FileBundle> keep = loadIndex("pack0.dat,a,0,10\nmissing.dat,m,0,10\npack0.dat,neg,-5,10\n");
    FileBundle::install(keep.get());
    struct Case {
        const char* name;
        bool opens;
    } cases[] = {
        {"a", true},
        {"m", false},
        {"neg", false},
        {"loose.txt", true},
        {"folder", false},
        {"nothing", false},
        {"folder/inside.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = name(c.name);
        EXPECT_EQ(c.opens, FileInputStream::canOpen(path.c_str()));
        bool opened = true;
        try {
            FileInputStream in(path.c_str());
        } catch (const io::IOException&) {
            opened = false;
        }
        EXPECT_EQ(opened, c.opens);
    }
}
