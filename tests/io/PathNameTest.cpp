/*
 * Checks io::PathName's parsing, normalisation, copying, parent lookup and size limits, then
 * io::fileFormat and io::fileFormatName. Each Parts row feeds either the one-argument or the
 * two-argument constructor, and expectParts compares every accessor with the row. Error cases run
 * in a lambda through messageOf, which returns the io::IOException text so the exact message can
 * be compared. The size tests count bytes in a 500-byte pool that the whole path and each of its
 * parts, each with a terminator, must share.
 */
#include "io/FileFormat.h"
#include "io/IOException.h"
#include "io/PathName.h"
#include "support/MessageOf.h"

#include <gtest/gtest.h>

#include <string>

using io::PathName;

namespace {

// One expected decomposition: the inputs (dir and name), then the normalised path and the drive,
// directory, base and extension it should split into.
struct Parts {
    const char* dir; // null: single-part constructor
    const char* name;
    const char* path;
    const char* drive;
    const char* directory;
    const char* base;
    const char* ext;
};

// EXPECT_STREQ rather than ASSERT, so every wrong part of one case is reported, not only the
// first.
void expectParts(const Parts& c, const PathName& p) {
    EXPECT_STREQ(c.path, p.path());
    EXPECT_STREQ(c.drive, p.drive());
    EXPECT_STREQ(c.directory, p.directory());
    EXPECT_STREQ(c.base, p.baseName());
    EXPECT_STREQ(c.ext, p.extension());
}

// Only IOException counts; any other exception fails the test.
const auto messageOf = &tvhtest::messageOf<io::IOException>;

} // namespace

TEST(PathName, ParsesAndNormalises) {
    // Example from the first row: backslashes become '/', "sprites/.." cancels, leaving
    // "data/fonts/f.dat". The directory keeps its trailing '/' and the extension keeps its dot.
    // With a drive such as "c:", the drive is split off and the directory starts at the '/'.
    // "archive.tar.gz" splits at the last dot only.
    const Parts cases[] = {
        {nullptr, "data\\sprites\\..\\fonts\\f.dat", "data/fonts/f.dat", "", "data/fonts/", "f", ".dat"},
        {nullptr, "a/b/../c", "a/c", "", "a/", "c", ""},
        {nullptr, "b/../c", "c", "", "", "c", ""},
        {nullptr, "x/./y", "x/y", "", "x/", "y", ""},
        {nullptr, "./y.png", "y.png", "", "", "y", ".png"},
        {nullptr, "a/b/c/../../d.txt", "a/d.txt", "", "a/", "d", ".txt"},
        {nullptr, "a/../../b", "../b", "", "../", "b", ""}, // a leading .. stays
        {nullptr, "../up/f", "../up/f", "", "../up/", "f", ""},
        {nullptr, "a/..", "a/..", "", "a/", ".", "."}, // nothing after "..": left alone
        {nullptr, "archive.tar.gz", "archive.tar.gz", "", "", "archive.tar", ".gz"},
        {nullptr, "dir.d/file", "dir.d/file", "", "dir.d/", "file", ""},
        {nullptr, "", "", "", "", "", ""},
        {"data", "/x.png", "data/x.png", "", "data/", "x", ".png"},
        {"data/", "x.png", "data/x.png", "", "data/", "x", ".png"},
        {"", "x.png", "x.png", "", "", "x", ".png"},
        // An empty name keeps the joining '/': the result names the folder.
        {"data", "", "data/", "", "data/", "", ""},
        {"data\\", "", "data/", "", "data/", "", ""},
        {"", "", "", "", "", "", ""},
        {"c:\\a", "b.c", "c:/a/b.c", "c:", "/a/", "b", ".c"},
        {"C:/Users/u/AppData/Roaming/x", "settings.lua", "C:/Users/u/AppData/Roaming/x/settings.lua",
         "C:", "/Users/u/AppData/Roaming/x/", "settings", ".lua"},
    };
    for (const Parts& c : cases) {
        SCOPED_TRACE(std::string(c.dir ? c.dir : "<none>") + " + " + c.name);
        // A null dir selects the single-part constructor; otherwise dir and name are joined.
        expectParts(c, c.dir ? PathName(c.dir, c.name) : PathName(c.name));
    }
}

TEST(PathName, CopiesOwnTheirTexts) {
    PathName copy;
    {
        PathName original("dir/base.ext");
        // Covers both copy assignment and copy construction; each copy must give the same parts as
        // its source.
        copy = original;
        PathName second(original);
        EXPECT_STREQ("base", second.baseName());
    }
    // The original's pool is gone; the copy must point into its own.
    EXPECT_STREQ("dir/base.ext", copy.path());
    // The directory and extension pointers are read after the original's scope has ended, so they
    // must point into copy's own pool.
    EXPECT_STREQ("dir/", copy.directory());
    EXPECT_STREQ(".ext", copy.extension());
    // fileName returns a string object, base plus extension, not a pointer into the pool.
    EXPECT_STREQ("base.ext", copy.fileName().c_str());
}

TEST(PathName, Parent) {
    EXPECT_STREQ("data/img", PathName("data/img/a.png").parent().path());
    // A trailing '/' names the folder "img" itself, so its parent is one level up, at "data", not
    // "data/img".
    EXPECT_STREQ("data", PathName("data/img/").parent().path());
    EXPECT_STREQ("", PathName("a.png").parent().path());
    // A default-constructed PathName also has an empty parent.
    EXPECT_STREQ("", PathName().parent().path());
}

TEST(PathName, LengthLimits) {
    std::string p248(248, 'a'), p249(249, 'a'), p250(250, 'a');
    // 248 characters is the longest single-part path accepted without error.
    EXPECT_STREQ(p248.c_str(), PathName(p248.c_str()).path());
    // The length check quotes the rejected text; the two-part form quotes both inputs joined by "
    // and ".
    EXPECT_EQ("Too long path name: \"" + p250 + "\"", messageOf([&] { PathName p(p250.c_str()); }));
    EXPECT_EQ("Too long path name: \"" + p250 + "\" and \"x\"", messageOf([&] { PathName p(p250.c_str(), "x"); }));
    // 249 characters pass the length check but can never fit the pool: the
    // path takes 251 bytes and its parts at least 250 more.
    EXPECT_EQ("Path name buffer overflow, 502 bytes. Initial path name was \"" + p249 + "\".",
              messageOf([&] { PathName p(p249.c_str()); }));
    // The name gets at most 252 - directory length characters.
    std::string dir(100, 'd');
    // 100 + 140 = 240 characters fit. 152 passes the length check but overflows the pool. 153
    // fails the length check itself.
    EXPECT_NO_THROW(PathName(dir.c_str(), std::string(140, 'n').c_str()));
    // rfind(prefix, 0) == 0 only checks that the message starts with the prefix, leaving the byte
    // count free.
    EXPECT_EQ(0u, messageOf([&] {
                      PathName p(dir.c_str(), std::string(152, 'n').c_str());
                  }).rfind("Path name buffer overflow", 0));
    EXPECT_EQ("Too long path name: \"" + dir + "\" and \"" + std::string(153, 'n') + "\"",
              messageOf([&] { PathName p(dir.c_str(), std::string(153, 'n').c_str()); }));
}

TEST(PathName, PoolOverflowNamesTheBuiltPath) {
    // 249 characters with a drive, directory, base and extension: path 251
    // bytes + drive 3 + directory 5 + base 240 + extension 5 + the shared empty
    // text 1 = 505 > 500. Overflow hits at the extension.
    std::string path = "c:/dd/" + std::string(239, 'b') + ".ext";
    // The byte arithmetic in the message below depends on exactly 249 characters, so a wrong
    // length stops the test.
    ASSERT_EQ(249u, path.size());
    EXPECT_EQ("Path name buffer overflow, 505 bytes. Initial path name was \"" + path + "\".",
              messageOf([&] { PathName p(path.c_str()); }));
    // Without a drive and two characters shorter it fills the pool exactly.
    std::string noDrive = "/dd/" + std::string(239, 'b') + ".ext";
    PathName ok(noDrive.c_str());
    // poolUsed reports bytes consumed, here the whole pool with no slack.
    EXPECT_EQ(500, ok.poolUsed());
    // The extension is the last part written, so it sits at the very end of the filled pool.
    EXPECT_STREQ(".ext", ok.extension());
}

// Only the tail of the name matters: "abcpng" is PNG with no dot, "x.jpeg" is unknown because it
// ends in "peg", and case is ignored ("a.TGA", "snd.Mp3"). ".png" alone and the empty name are
// both unknown.
TEST(FileFormat, LastThreeLetters) {
    const struct {
        const char* name;
        io::FileFormat format;
    } cases[] = {
        {"a.bmp", io::FILEFORMAT_BMP},    {"a.TGA", io::FILEFORMAT_TGA},   {"x.jpg", io::FILEFORMAT_JPG},
        {"x.png", io::FILEFORMAT_PNG},    {"abcpng", io::FILEFORMAT_PNG},  {"x.jpeg", io::FILEFORMAT_UNKNOWN},
        {".png", io::FILEFORMAT_UNKNOWN}, {"snd.Mp3", io::FILEFORMAT_MP3}, {"p.hgr", io::FILEFORMAT_HGR},
        {"t.pvr", io::FILEFORMAT_PVR},    {"s.wav", io::FILEFORMAT_WAV},   {"x.txt", io::FILEFORMAT_UNKNOWN},
        {"", io::FILEFORMAT_UNKNOWN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.format, io::fileFormat(c.name));
    }
}

// JPG reports "JPEG" and UNKNOWN reports "unknown", so the names are not just the upper-case
// extensions.
TEST(FileFormat, NamesComeFromTheSameTable) {
    const struct {
        io::FileFormat format;
        const char* name;
    } cases[] = {
        {io::FILEFORMAT_JPG, "JPEG"}, {io::FILEFORMAT_PNG, "PNG"},         {io::FILEFORMAT_MP3, "MP3"},
        {io::FILEFORMAT_HGR, "HGR"},  {io::FILEFORMAT_UNKNOWN, "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.name, io::fileFormatName(c.format));
}
