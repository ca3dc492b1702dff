/*
 * Checks the image reader against ImageMagick and against hand-built files. Each parameterised
 * case converts one generated PAM picture with ImageMagick's convert. It decodes the result
 * through ImageReader into 8-bit RGBA and compares it byte by byte with ImageMagick's own
 * decoding, within a tolerance set per case, then checks that half a file throws an IOException
 * naming its path. Little-endian byte streams built with Builder pin exact error messages, size
 * limits, palette and run-length edge cases, and the order in which BMP, TGA, NTX and PVR levels
 * are read. Further tests cover the format table, the tvhtool command, stream failures passing
 * through libpng and libjpeg, and the PNG writer, all working in one temporary folder made on
 * first use by workDir.
 */
#include "img/ImageFormat.h"
#include "img/ImageReader.h"
#include "img/PngWriter.h"

#include "formats/SurfaceFormat.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"
#include "io/InputStream.h"
#include "lang/Throwable.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using gr::SurfaceFormat;

namespace {

using Bytes = std::vector<uint8_t>;

// CTest runs each case as its own process, several at once; a folder per
// process keeps one case from reading a file another is still writing.
const std::string& workDir() {
    // A function-local static, so the folder is created on the first call and the same path is
    // returned for the rest of the process.
    static tvhtest::TempDir dir("img");
    return dir.path();
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep the line from parsing as a function declaration; a file that
    // cannot be opened yields an empty vector.
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Returns std::system's status unchanged; callers treat 0 as success.
int run(const std::string& command) { return std::system(command.c_str()); }

// ImageMagick's own decoding: 8-bit red, green, blue, alpha, top row first.
// ImageMagick keeps a TGA's rows in stored order and records the orientation,
// so -auto-orient is what turns them the way the file's descriptor says.
Bytes magickPixels(const std::string& path) {
    // "rgba:-" makes convert write raw pixel bytes with no header to standard output, so a
    // successful run gives exactly width x height x 4 bytes.
    std::string command = "convert '" + path + "' -auto-orient -depth 8 rgba:-";
    FILE* pipe = popen(command.c_str(), "r");
    Bytes out;
    // If the pipe cannot be opened the result is empty, which the caller's size assertion then
    // reports.
    if (!pipe)
        return out;
    uint8_t buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), pipe)) > 0)
        out.insert(out.end(), buf, buf + n);
    pclose(pipe);
    return out;
}

struct Decoded {
    int width = 0, height = 0;
    std::string format;
    Bytes rgba; // bytes r, g, b, a
};

// The file's kind comes from its path, and the first level is read into a tightly packed buffer
// whose pitch is width x 4, asking for the A8B8G8R8 layout that the tests compare against r, g, b,
// a bytes.
Decoded decode(const std::string& path) {
    io::FileInputStream in(path.c_str());
    img::ImageReader reader(&in, io::fileFormat(path.c_str()));
    Decoded d;
    d.width = reader.width();
    d.height = reader.height();
    d.format = reader.format().toString();
    // The size_t cast keeps the product from being computed in int.
    d.rgba.resize(static_cast<size_t>(d.width) * d.height * 4);
    reader.readSurface(d.rgba.data(), d.width * 4, d.width, d.height, SurfaceFormat::SURFACE_A8B8G8R8);
    return d;
}

// A 23 x 9 picture with many colours and varying alpha; odd width so that
// BMP rows need padding.
const int SRC_W = 23, SRC_H = 9;

// The PAM file is written once per process and its path kept in a static; later calls return it
// without rewriting it.
std::string sourceImage() {
    static std::string path;
    if (!path.empty())
        return path;
    path = workDir() + "/source.pam";
    // The 23 and 9 written here have to agree with SRC_W and SRC_H, which the decode test checks
    // against.
    std::string header = "P7\nWIDTH 23\nHEIGHT 9\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    Bytes data(header.begin(), header.end());
    for (int y = 0; y < SRC_H; ++y)
        for (int x = 0; x < SRC_W; ++x) {
            // Each channel wraps modulo 256 through the uint8_t cast; pixel (2, 1) gives red 25,
            // green 31, blue 14 and alpha 234, and alpha stays in range because its smallest
            // value, at (22, 8), is 27.
            data.push_back(static_cast<uint8_t>(x * 11 + y * 3));
            data.push_back(static_cast<uint8_t>(y * 29 + x));
            data.push_back(static_cast<uint8_t>(x * y * 7));
            data.push_back(static_cast<uint8_t>(255 - x * 10 - y));
        }
    writeFile(path, data);
    return path;
}

// Reverses the rows of an uncompressed BMP and negates its height, giving the
// same picture stored top-down.
void makeTopDown(const std::string& path) {
    Bytes b = readFile(path);
    // The pixel data offset sits at byte 10 of the file header, little-endian; the top byte is
    // cast first so that shifting it by 24 stays unsigned.
    uint32_t offset = b[10] | b[11] << 8 | b[12] << 16 | static_cast<uint32_t>(b[13]) << 24;
    int32_t width, height;
    // Width and height are read straight into int32_t with memcpy, which matches the file's
    // little-endian layout only on a little-endian host.
    std::memcpy(&width, &b[18], 4);
    std::memcpy(&height, &b[22], 4);
    int bits = b[28] | b[29] << 8;
    // BMP rows are padded to a multiple of 4 bytes: 23 pixels at 24 bits give (552 + 31) / 32 * 4
    // = 72 bytes, and at 4 bits give 12.
    size_t pitch = (static_cast<size_t>(bits) * width + 31) / 32 * 4;
    // The pixel block is copied first so that writing rows back in reverse never reads a row that
    // has already been overwritten.
    Bytes rows(b.begin() + offset, b.begin() + offset + pitch * height);
    for (int y = 0; y < height; ++y)
        std::memcpy(&b[offset + pitch * y], &rows[pitch * (height - 1 - y)], pitch);
    // A negative height is how BMP marks rows stored top-down.
    int32_t negative = -height;
    std::memcpy(&b[22], &negative, 4);
    writeFile(path, b);
}

// options ends with an output coder prefix, so the output path is appended straight after it;
// tolerance is the largest difference allowed in any one byte; topDown runs makeTopDown after
// converting.
struct Case {
    const char* name;
    const char* options; // convert options and output prefix
    const char* ext;
    const char* format; // the file format the reader reports
    int tolerance;
    bool topDown;
};

// format is what the reader reports, not the file's depth: the two-colour bmp1 case is expected as
// P8, 16-colour bmp4 as P4, and a 2-bit PNG palette as B8G8R8.
const Case cases[] = {
    {"bmp1", "-alpha off -type palette -colors 2 -compress none BMP3:", "bmp", "P8", 0, false},
    {"bmp4", "-alpha off -type palette -colors 16 -compress none BMP3:", "bmp", "P4", 0, false},
    {"bmp4_topdown", "-alpha off -type palette -colors 16 -compress none BMP3:", "bmp", "P4", 0, true},
    {"bmp8", "-alpha off -type palette -colors 200 -compress none BMP3:", "bmp", "P8", 0, false},
    // Our converter widens 5- and 6-bit channels without repeating their top
    // bits (31 becomes 248); ImageMagick repeats them, hence up to 7 apart.
    {"bmp16_565", "-alpha off -define bmp:subtype=RGB565 BMP:", "bmp", "R5G6B5", 7, false},
    {"bmp16_555", "-alpha off -define bmp:subtype=RGB555 BMP:", "bmp", "R5G5B5", 7, false},
    {"bmp24", "-alpha off BMP3:", "bmp", "R8G8B8", 0, false},
    {"bmp24_topdown", "-alpha off BMP3:", "bmp", "R8G8B8", 0, true},
    {"bmp24_v5", "-alpha off BMP:", "bmp", "R8G8B8", 0, false},
    {"bmp32_v5", "BMP:", "bmp", "A8R8G8B8", 0, false},
    {"tga32", "TGA:", "tga", "A8R8G8B8", 0, false},
    {"tga24", "-alpha off TGA:", "tga", "R8G8B8", 0, false},
    {"tga32_rle", "-compress RLE TGA:", "tga", "A8R8G8B8", 0, false},
    {"tga24_rle_topleft", "-alpha off -compress RLE -orient TopLeft TGA:", "tga", "R8G8B8", 0, false},
    {"tga_palette", "-alpha off -type palette TGA:", "tga", "P8", 0, false},
    {"tga_palette_rle", "-alpha off -type palette -compress RLE TGA:", "tga", "P8", 0, false},
    {"tga32_topleft", "-orient TopLeft TGA:", "tga", "A8R8G8B8", 0, false},
    {"png_grey", "-alpha off -type Grayscale PNG:", "png", "L8", 0, false},
    {"png_grey_alpha", "-type GrayscaleAlpha PNG:", "png", "A8L8", 0, false},
    {"png_palette_alpha", "PNG8:", "png", "P8", 0, false},
    {"png_palette_2bit", "-alpha off -colors 4 -define png:bit-depth=2 -define png:color-type=3 PNG8:", "png", "B8G8R8",
     0, false},
    {"png_rgb", "-alpha off PNG24:", "png", "B8G8R8", 0, false},
    // A transparent colour (tRNS) of an RGB image becomes an alpha channel.
    {"png_rgb_trns", "PNG24:", "png", "A8B8G8R8", 0, false},
    {"png_rgba", "PNG32:", "png", "A8B8G8R8", 0, false},
    {"png_rgb16", "-alpha off PNG48:", "png", "B8G8R8", 0, false},
    {"png_rgba16", "PNG64:", "png", "A8B8G8R8", 0, false},
    {"png_interlaced", "-interlace PNG PNG32:", "png", "A8B8G8R8", 0, false},
    {"jpg_colour", "-alpha off -quality 92 JPG:", "jpg", "B8G8R8", 3, false},
    {"jpg_grey", "-alpha off -colorspace Gray -quality 92 JPG:", "jpg", "L8", 3, false},
};

// The file is converted again on every call, so each test gets its own fresh copy; an empty string
// signals that convert failed.
std::string makeFile(const Case& c) {
    std::string path = workDir() + "/" + c.name + "." + c.ext;
    std::string command = "convert '" + sourceImage() + "' " + c.options + "'" + path + "'";
    if (run(command) != 0)
        return "";
    if (c.topDown)
        makeTopDown(path);
    return path;
}

class MagickFiles : public ::testing::TestWithParam<Case> {};

// Lets gtest print a Case by its name in failure output instead of as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

} // namespace

// ImageMagick's output must be exactly 23 x 9 x 4 = 828 bytes before comparing; the worst per-byte
// difference is then checked against the case's tolerance.
TEST_P(MagickFiles, DecodeMatchesImageMagick) {
    const Case& c = GetParam();
    std::string path = makeFile(c);
    ASSERT_FALSE(path.empty()) << "convert failed for " << c.name;
    Bytes expected = magickPixels(path);
    ASSERT_EQ(static_cast<size_t>(SRC_W * SRC_H * 4), expected.size());
    Decoded d = decode(path);
    EXPECT_EQ(SRC_W, d.width);
    EXPECT_EQ(SRC_H, d.height);
    EXPECT_EQ(c.format, d.format);
    int worst = 0, at = -1;
    for (size_t i = 0; i < expected.size(); ++i) {
        int diff = std::abs(int(expected[i]) - int(d.rgba[i]));
        // A strict comparison keeps the first position of the largest difference; byte 93, for
        // example, is reported as pixel 23 (the first of the second row), channel 1.
        if (diff > worst) {
            worst = diff;
            at = static_cast<int>(i);
        }
    }
    EXPECT_LE(worst, c.tolerance) << "byte " << at << " (pixel " << at / 4 << ", channel " << at % 4 << ")";
}

// Every file cut in half fails with an IOException naming it.
TEST_P(MagickFiles, TruncatedFileThrowsNamingIt) {
    const Case& c = GetParam();
    std::string path = makeFile(c);
    ASSERT_FALSE(path.empty());
    Bytes bytes = readFile(path);
    std::string cut = workDir() + "/cut_" + c.name + "." + c.ext;
    // The cut copy keeps size / 2 bytes, rounded down, under a "cut_" name, so the full file made
    // by makeFile is left alone.
    writeFile(cut, Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2));
    try {
        decode(cut);
        // Reached only if decode returns; exceptions other than IOException are not caught here
        // and reach gtest as errors.
        FAIL() << "no exception";
    } catch (const lang::IOException& e) {
        EXPECT_NE(std::string::npos, std::string(e.getMessage().c_str()).find(cut)) << e.getMessage().c_str();
    }
}

// Each instance is named after its case, so the names in cases must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, MagickFiles, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// ---- hand-built files -------------------------------------------------------

namespace {

// Appends little-endian values: u32(0x12345678) writes 78 56 34 12. Every method returns the
// builder so that calls chain.
struct Builder {
    Bytes b;
    Builder& u8(int v) {
        b.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    Builder& u16(int v) {
        u8(v & 0xFF);
        return u8((v >> 8) & 0xFF);
    }
    Builder& u32(uint32_t v) {
        u16(static_cast<int>(v & 0xFFFF));
        return u16(static_cast<int>(v >> 16));
    }
    Builder& bytes(std::initializer_list<int> list) {
        for (int v : list)
            u8(v);
        return *this;
    }
};

// A BMP with the given info header size (fields after the size zero unless set).
Bytes bmp(uint32_t headerSize, int32_t width, int32_t height, int bits, uint32_t colours, const Bytes& tail) {
    // Builds the 14-byte file header and the info header up to its colour-used field; the caller's
    // tail supplies the palette and the pixels.
    Builder f;
    // Magic "BM", file size 0, reserved 0, and the data offset at byte 10, which is patched once
    // the palette size is known.
    f.bytes({'B', 'M'}).u32(0).u32(0).u32(0); // offset patched below
    f.u32(headerSize).u32(static_cast<uint32_t>(width)).u32(static_cast<uint32_t>(height)).u16(1).u16(bits);
    // Compression, image size and both resolutions are zero, followed by the colour count and an
    // important-colour count of zero.
    f.u32(0).u32(0).u32(0).u32(0).u32(colours).u32(0);
    // Fills the rest of a larger declared header with zeros; a declared size below 40 adds
    // nothing, since 40 bytes are already written.
    while (f.b.size() < 14 + headerSize)
        f.u8(0);
    // Palettes only exist at 8 bits or fewer, and a colour count of 0 means the full 2^bits
    // entries: 8 bits gives 1024 bytes, 4 bits with 16 colours gives 64.
    uint32_t palette = bits <= 8 ? 4 * (colours ? colours : 1u << bits) : 0;
    uint32_t offset = 14 + headerSize + palette;
    // The memcpy writes the offset in host byte order, which matches the file only on
    // little-endian hosts.
    std::memcpy(&f.b[10], &offset, 4);
    f.b.insert(f.b.end(), tail.begin(), tail.end());
    return f.b;
}

// threw is set for any Throwable, while io is set only for IOException, which lets tests tell the
// two kinds of failure apart.
struct Result {
    bool threw = false;
    bool io = false;
    std::string message;
    Decoded image;
};

// The bytes are written under the work folder before decoding, so messages contain the full path
// returned by at(). The IOException handler comes first, so it wins whenever both handlers match.
Result tryDecode(const std::string& name, const Bytes& data) {
    std::string path = workDir() + "/" + name;
    writeFile(path, data);
    Result r;
    try {
        r.image = decode(path);
    } catch (const lang::IOException& e) {
        r.threw = r.io = true;
        r.message = e.getMessage().c_str();
    } catch (const lang::Throwable& e) {
        r.threw = true;
        r.message = e.getMessage().c_str();
    }
    return r;
}

std::string at(const std::string& name) { return workDir() + "/" + name; }

} // namespace

// Each file changes one thing from a valid 1 x 1, 24-bit file and expects its message: a bad id,
// header sizes 52 and 130, 7 bits per pixel, 300 colours at 8 bits, and compression set to 1.
TEST(BmpReader, HeaderErrorsUseTheirMessages) {
    Bytes bad = bmp(40, 1, 1, 24, 0, Bytes(4, 0));
    bad[0] = 'X';
    EXPECT_EQ("BMP " + at("id.bmp") + " header corrupted, id invalid", tryDecode("id.bmp", bad).message);
    EXPECT_EQ("BMP " + at("h52.bmp") + " header corrupted, invalid compression (0)",
              tryDecode("h52.bmp", bmp(52, 1, 1, 24, 0, Bytes(4, 0))).message);
    EXPECT_EQ("BMP " + at("h130.bmp") + " header corrupted, header wrong size",
              tryDecode("h130.bmp", bmp(130, 1, 1, 24, 0, Bytes(4, 0))).message);
    EXPECT_EQ("BMP " + at("bits.bmp") + " header corrupted, invalid bits per pixel (7)",
              tryDecode("bits.bmp", bmp(40, 1, 1, 7, 0, Bytes(4, 0))).message);
    EXPECT_EQ("BMP " + at("colours.bmp") + " header corrupted, invalid no of used colors (300)",
              tryDecode("colours.bmp", bmp(40, 1, 1, 8, 300, Bytes(4, 0))).message);
    Bytes rle = bmp(40, 1, 1, 8, 0, Bytes(4, 0));
    // Byte 30 is 14 + 16, the low byte of the info header's compression field.
    rle[30] = 1;
    EXPECT_EQ("BMP " + at("rle.bmp") + " header corrupted, invalid compression (1)", tryDecode("rle.bmp", rle).message);
}

TEST(BmpReader, TinyAndPaletteCases) {
    // 1 x 1, 24 bits: one padded row of 4 bytes, blue green red.
    Result one = tryDecode("one.bmp", bmp(40, 1, 1, 24, 0, {0x30, 0x20, 0x10, 0}));
    ASSERT_FALSE(one.threw) << one.message;
    EXPECT_EQ("R8G8B8", one.image.format);
    // BMP stores blue, green, red; decoding swaps them to red, green, blue and gives alpha 255,
    // since the file has no alpha.
    EXPECT_EQ((Bytes{0x10, 0x20, 0x30, 0xFF}), one.image.rgba);

    // Eight bits with a colour count of 0: all 256 entries are read, so
    // index 255 finds its colour.
    Bytes palette(256 * 4, 0);
    // Palette entries are stored blue, green, red, reserved, so entry 255 holds blue 9, green 8,
    // red 7 and decodes as 7, 8, 9.
    palette[255 * 4 + 0] = 9;
    palette[255 * 4 + 1] = 8;
    palette[255 * 4 + 2] = 7;
    // After the 1024 palette bytes comes the single padded row: index 255 and three padding bytes.
    palette.insert(palette.end(), {255, 0, 0, 0});
    // An empty tail leaves the palette to be appended by hand; the offset already counts 1024
    // palette bytes, since the colour count is 0 at 8 bits.
    Bytes file = bmp(40, 1, 1, 8, 0, {});
    file.insert(file.end(), palette.begin(), palette.end());
    Result p = tryDecode("pal.bmp", file);
    ASSERT_FALSE(p.threw) << p.message;
    EXPECT_EQ((Bytes{7, 8, 9, 0xFF}), p.image.rgba);
}

TEST(BmpReader, AbsurdSizesAreRefusedBeforeAllocating) {
    // 100000 x 100000 at 32 bits is refused with an IOException that gives both sides; the 64-byte
    // tail could never hold such pixels, so the limit has to be checked first.
    Result r = tryDecode("huge.bmp", bmp(40, 100000, 100000, 32, 0, Bytes(64, 0)));
    EXPECT_TRUE(r.io);
    EXPECT_EQ("Image " + at("huge.bmp") + " is too large (100000 x 100000 pixels)", r.message);
    // A width of zero is refused too, with a message naming the file.
    Result z = tryDecode("zero.bmp", bmp(40, 0, 5, 24, 0, Bytes(64, 0)));
    EXPECT_TRUE(z.io);
    EXPECT_NE(std::string::npos, z.message.find(at("zero.bmp")));
}

TEST(TgaReader, RunsStopAtTheRowEnd) {
    // 3 x 2, 24 bits, run-length, bottom-up. Bottom row: raw A, then a run of
    // five B of which only two fit; top row: a fresh run of three C.
    Builder t;
    // TGA header: no id, no colour map, type 10 (run-length true colour), map fields and origin
    // zero, 3 x 2, 24 bits, descriptor 0, meaning rows are stored bottom-up.
    t.bytes({0, 0, 10}).u16(0).u16(0).u8(0).u16(0).u16(0).u16(3).u16(2).u8(24).u8(0);
    t.bytes({0x00, 1, 2, 3}); // raw, 1 pixel (b g r)
    // A packet byte's high bit marks a run and its low seven bits plus one give its length, so
    // 0x84 is five pixels and 0x82 is three.
    t.bytes({0x84, 4, 5, 6}); // run of 5
    t.bytes({0x82, 7, 8, 9}); // run of 3
    Result r = tryDecode("run.tga", t.b);
    ASSERT_FALSE(r.threw) << r.message;
    // The top row comes first: three C (stored 7, 8, 9 as b, g, r), then the bottom row with A and
    // the two B that fit; the run's other three pixels are dropped, not carried into the top row.
    Bytes expected = {9, 8, 7, 255, 9, 8, 7, 255, 9, 8, 7, 255, 3, 2, 1, 255, 6, 5, 4, 255, 6, 5, 4, 255};
    EXPECT_EQ(expected, r.image.rgba);
}

TEST(TgaReader, HeaderErrorsUseTheirMessages) {
    // The header is 2 x 2 with a map entry size of 24 at byte 7. Each call below varies map type,
    // image type, first map index, map length, depth or descriptor and pins the message the reader
    // gives for it.
    auto header = [](int mapType, int type, int mapFirst, int mapLength, int depth, int descriptor) {
        Builder t;
        t.bytes({0, mapType, type}).u16(mapFirst).u16(mapLength).u8(24).u16(0).u16(0).u16(2).u16(2);
        t.u8(depth).u8(descriptor);
        return t.b;
    };
    EXPECT_EQ("Invalid bits per pixel in " + at("a.tga"), tryDecode("a.tga", header(2, 2, 0, 0, 24, 0)).message);
    EXPECT_EQ("Invalid bits per pixel in " + at("b.tga"), tryDecode("b.tga", header(0, 2, 0, 0, 12, 0)).message);
    EXPECT_EQ("Invalid bits per pixel in " + at("c.tga"), tryDecode("c.tga", header(0, 2, 0, 0, 24, 0x40)).message);
    EXPECT_EQ("Invalid color map length in " + at("d.tga"), tryDecode("d.tga", header(1, 1, 0, 300, 8, 0)).message);
    EXPECT_EQ("Invalid color map length in " + at("e.tga"), tryDecode("e.tga", header(1, 1, 1, 10, 8, 0)).message);
    EXPECT_EQ("Invalid color map type in " + at("f.tga"), tryDecode("f.tga", header(1, 1, 0, 0, 8, 0)).message);
    EXPECT_EQ("RLE Targa (" + at("g.tga") + ") not supported with 4-bit images",
              tryDecode("g.tga", header(0, 10, 0, 0, 0, 0)).message);
}

// The handler table reads exactly BMP, TGA, JPEG, PNG, NTX and PVR; every other
// kind is refused with one message.
TEST(ImageReader, ReadsTheTablesKindsAndRefusesOthers) {
    const io::FileFormat read[] = {io::FILEFORMAT_BMP, io::FILEFORMAT_TGA, io::FILEFORMAT_JPG,
                                   io::FILEFORMAT_PNG, io::FILEFORMAT_NTX, io::FILEFORMAT_PVR};
    // Walks every enum value from UNKNOWN to HGR, which assumes the values between them are
    // consecutive.
    for (int k = io::FILEFORMAT_UNKNOWN; k <= io::FILEFORMAT_HGR; ++k) {
        const io::FileFormat kind = static_cast<io::FileFormat>(k);
        SCOPED_TRACE(io::fileFormatName(kind));
        const bool handled = std::find(std::begin(read), std::end(read), kind) != std::end(read);
        EXPECT_EQ(handled, img::findImageFormat(kind) != nullptr);
        if (handled)
            continue;
        // The kind alone decides refusal; the six GIF signature bytes only give the stream
        // something to hold, and the message ends with the stream's own toString().
        io::ByteArrayInputStream in("GIF89a", 6);
        try {
            img::ImageReader reader(&in, kind);
            ADD_FAILURE();
        } catch (const lang::IOException& e) {
            EXPECT_EQ("Unsupported image file format while reading " + std::string(in.toString().c_str()),
                      e.getMessage().c_str());
        }
    }
}

// tvhtool info names the kind as the table does and shows the reader's header.
TEST(ImageReader, ToolInfoShowsWhatTheReaderSees) {
    const struct {
        const char* file;
        const char* options;
        const char* lines;
    } cases[] = {
        {"info.png", "PNG32:", "kind: PNG\nsize: 23 x 9\nformat: A8B8G8R8\n"},
        {"info.jpg", "-alpha off JPG:", "kind: JPEG\nsize: 23 x 9\nformat: B8G8R8\n"},
        {"info.tga", "-alpha on TGA:", "kind: TGA\nsize: 23 x 9\nformat: A8R8G8B8\n"},
    };
    // Each picture is converted, run through "tvhtool info", and the three expected lines have to
    // appear together, in order, in its output; pclose returning 0 means the tool exited with
    // status 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = at(c.file);
        ASSERT_EQ(0, run("convert '" + sourceImage() + "' " + c.options + "'" + path + "'"));
        std::string out;
        FILE* pipe = popen((std::string(TVHTOOL_PATH) + " info '" + path + "'").c_str(), "r");
        ASSERT_TRUE(pipe);
        char buf[512];
        while (fgets(buf, sizeof buf, pipe))
            out += buf;
        EXPECT_EQ(0, pclose(pipe));
        EXPECT_NE(out.find(c.lines), std::string::npos) << out;
    }
}

TEST(JpegReader, CmykFailsWithTheGreyMessage) {
    std::string path = at("cmyk.jpg");
    ASSERT_EQ(0, run("convert '" + sourceImage() + "' -alpha off -colorspace CMYK '" + path + "'"));
    // A CMYK JPEG is expected to fail with the reader's grayscale message, as pinned here.
    Result r = tryDecode("cmyk.jpg", readFile(path));
    EXPECT_EQ("Grayscale JPG (" + path + ") is not supported", r.message);
}

TEST(JpegReader, BrokenHeaderFailsByName) {
    // Found by fuzzing: a failure inside the header left libjpeg's memory
    // behind (seen by the leak checker only).
    std::string path = at("whole.jpg");
    ASSERT_EQ(0, run("convert '" + sourceImage() + "' -alpha off '" + path + "'"));
    Bytes jpg = readFile(path);
    // The first 100 bytes of a valid JPEG end inside the header, so the failure happens while the
    // header is being read.
    Result r = tryDecode("head.jpg", Bytes(jpg.begin(), jpg.begin() + 100));
    EXPECT_EQ("JPEG " + at("head.jpg") + " reading failed", r.message);
}

TEST(PngReader, ErrorsNameTheFile) {
    // Twenty 'x' bytes fail the PNG signature check.
    EXPECT_EQ("png_check_sig failed while loading \"" + at("not.png") + "\". File is not png?",
              tryDecode("not.png", Bytes(20, 'x')).message);

    // A valid PNG whose header claims 60000 x 60000: refused before decoding.
    std::string path = at("png_rgba.png");
    ASSERT_EQ(0, run("convert '" + sourceImage() + "' PNG32:'" + path + "'"));
    Bytes png = readFile(path);
    // The IHDR width and height are big-endian at bytes 16 to 23, after the 8-byte signature and
    // the chunk's length and type; 0xEA60 is 60000.
    const uint8_t big[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
    std::memcpy(&png[16], big, 8);
    // The CRC covers the chunk type and its 13 data bytes, 17 bytes from offset 12, and is stored
    // big-endian at 29 to 32, so libpng accepts the header and the size limit is what refuses the
    // file.
    uLong crc = crc32(0, &png[12], 17);
    for (int i = 0; i < 4; ++i)
        png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    Result r = tryDecode("huge.png", png);
    EXPECT_TRUE(r.io);
    EXPECT_EQ("Image " + at("huge.png") + " is too large (60000 x 60000 pixels)", r.message);

    // A flipped byte in the image data fails libpng's checks.
    Bytes corrupt = readFile(path);
    std::string text(corrupt.begin(), corrupt.end());
    size_t idat = text.find("IDAT");
    ASSERT_NE(std::string::npos, idat);
    // Ten bytes past "IDAT" lands six bytes into the compressed data; XOR with 0x55 flips four
    // bits of it.
    corrupt[idat + 10] ^= 0x55;
    Result c = tryDecode("corrupt.png", corrupt);
    EXPECT_TRUE(c.io);
    EXPECT_NE(std::string::npos, c.message.find(at("corrupt.png")));
}

// ---- NTX --------------------------------------------------------------------

namespace {

// NTX header: five little-endian u16 (version, width, height, format, palette count), a flags byte
// and three zero bytes, 14 bytes in all.
Bytes ntxHeader(int version, int width, int height, int format, int paletteCount, int flags) {
    Builder n;
    n.u16(version).u16(width).u16(height).u16(format).u16(paletteCount).u8(flags).bytes({0, 0, 0});
    return n.b;
}

} // namespace

TEST(NtxReader, VersionAndPalette) {
    // Version 261 is outside 259 to 260; the expected text is the reader's message exactly as it
    // is.
    EXPECT_EQ("NTX file " + at("v.ntx") + " has incorrect version (261, expected to be from 259 to 260",
              tryDecode("v.ntx", ntxHeader(261, 1, 1, 3, 0, 0)).message);

    // Palette of two "A8R8G8B8" entries, 3 x 1 indices.
    Bytes file = ntxHeader(259, 3, 1, SurfaceFormat::SURFACE_A8R8G8B8, 2, 1);
    Builder body;
    // Entries are read as A8R8G8B8 words, so 0x80112233 gives alpha 0x80 and red, green, blue 11
    // 22 33; indices 1, 0, 1 give entry 1, entry 0, entry 1.
    body.u32(0x80112233).u32(0xFF445566).bytes({1, 0, 1});
    file.insert(file.end(), body.b.begin(), body.b.end());
    Result r = tryDecode("pal.ntx", file);
    ASSERT_FALSE(r.threw) << r.message;
    EXPECT_EQ("P8", r.image.format);
    EXPECT_EQ((Bytes{0x44, 0x55, 0x66, 0xFF, 0x11, 0x22, 0x33, 0x80, 0x44, 0x55, 0x66, 0xFF}), r.image.rgba);

    // Palette entries wider than 4 bytes would overrun the palette.
    Result wide = tryDecode("wide.ntx", ntxHeader(260, 1, 1, SurfaceFormat::SURFACE_A32B32G32R32F, 256, 0));
    EXPECT_TRUE(wide.io);
}

// The PNG is the reference: each tvhtool ntx variant, plain, compressed, or compressed with mip
// levels, has to decode to exactly ImageMagick's pixels.
TEST(NtxReader, RoundTripsThroughTvhtool) {
    std::string png = at("ntx_source.png");
    ASSERT_EQ(0, run("convert '" + sourceImage() + "' PNG32:'" + png + "'"));
    Bytes expected = magickPixels(png);
    struct Variant {
        const char* name;
        const char* options;
    };
    const Variant variants[] = {
        {"plain", "--format A8R8G8B8 --version 259"},
        {"packed", "--format A8R8G8B8 --compress"},
        {"packed_mips", "--format A8B8G8R8 --compress --mipmaps"},
    };
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        std::string ntx = at(std::string("rt_") + v.name + ".ntx");
        ASSERT_EQ(0, run(std::string(TVHTOOL_PATH) + " ntx " + v.options + " '" + png + "' '" + ntx + "'"));
        Decoded d = decode(ntx);
        EXPECT_EQ(expected, d.rgba);
    }

    // Mip levels: sizes halve down to 1 x 1 and each level reads in turn,
    // compressed or not.
    std::string a = at("mips_a.ntx"), b = at("mips_b.ntx");
    ASSERT_EQ(0, run(std::string(TVHTOOL_PATH) + " ntx --format R5G6B5 --mipmaps '" + png + "' '" + a + "'"));
    ASSERT_EQ(0,
              run(std::string(TVHTOOL_PATH) + " ntx --format R5G6B5 --mipmaps --compress '" + png + "' '" + b + "'"));
    io::FileInputStream ina(a.c_str()), inb(b.c_str());
    img::ImageReader ra(&ina, io::FILEFORMAT_NTX), rb(&inb, io::FILEFORMAT_NTX);
    // Sides halve rounding down and stop at 1: 23 x 9, 11 x 4, 5 x 2, 2 x 1, 1 x 1, five levels.
    ASSERT_EQ(5, ra.mipLevels());
    ASSERT_EQ(5, rb.mipLevels());
    const int sizes[5][2] = {{23, 9}, {11, 4}, {5, 2}, {2, 1}, {1, 1}};
    // width() and height() report the current level, and each readSurface call moves on to the
    // next one; R5G6B5 takes 2 bytes per pixel.
    for (int l = 0; l < 5; ++l) {
        EXPECT_EQ(sizes[l][0], ra.width());
        EXPECT_EQ(sizes[l][1], ra.height());
        Bytes pa(static_cast<size_t>(ra.width()) * ra.height() * 2), pb(pa.size());
        ra.readSurface(pa.data(), ra.width() * 2, ra.width(), ra.height(), SurfaceFormat::SURFACE_R5G6B5);
        rb.readSurface(pb.data(), rb.width() * 2, rb.width(), rb.height(), SurfaceFormat::SURFACE_R5G6B5);
        // Compressed and uncompressed files have to decode to identical bytes at every level.
        EXPECT_EQ(pa, pb) << "level " << l;
    }

    // A cut compressed file fails by name.
    Bytes packed = readFile(at("rt_packed.ntx"));
    // Half of a compressed file fails with an IOException naming the cut file.
    Result cut = tryDecode("cut.ntx", Bytes(packed.begin(), packed.begin() + packed.size() / 2));
    EXPECT_TRUE(cut.io);
    EXPECT_NE(std::string::npos, cut.message.find(at("cut.ntx")));

    // Garbage after a valid header fails cleanly.
    Bytes garbage = ntxHeader(260, 16, 16, SurfaceFormat::SURFACE_A8R8G8B8, 0, 2);
    Builder g;
    // After a header with flag 2 come length and count fields that the reader is expected to
    // reject with its "is corrupted" message.
    g.u32(16 * 16 * 2).u8(2).u8(2).u16(1).u8(1).u16(1); // lengths descending
    garbage.insert(garbage.end(), g.b.begin(), g.b.end());
    Result bad = tryDecode("garbage.ntx", garbage);
    EXPECT_EQ("NTX file " + at("garbage.ntx") + " is corrupted", bad.message);
}

// ---- PVR --------------------------------------------------------------------

namespace {

// Legacy 52-byte PVR header: header size, then height before width, mip count, flags, data size 0,
// bits per pixel, four zero masks, the "PVR!" tag and the surface count.
Bytes pvrHeader(uint32_t width, uint32_t height, int mipCount, uint32_t flags, int bits, int surfaces) {
    Builder p;
    p.u32(52).u32(height).u32(width).u32(static_cast<uint32_t>(mipCount));
    p.u32(flags).u32(0).u32(static_cast<uint32_t>(bits)).u32(0).u32(0).u32(0).u32(0);
    p.bytes({'P', 'V', 'R', '!'}).u32(static_cast<uint32_t>(surfaces));
    return p.b;
}

} // namespace

TEST(PvrReader, LevelsReadInTurn) {
    // "A8B8G8R8" (0x12), 4 x 2 with one extra level of 2 x 1.
    Bytes file = pvrHeader(4, 2, 1, 0x12, 32, 1);
    for (int i = 0; i < 8; ++i)
        file.insert(file.end(), {uint8_t(i), uint8_t(10 + i), uint8_t(20 + i), 0xFF});
    file.insert(file.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    std::string path = at("two.pvr");
    writeFile(path, file);
    io::FileInputStream in(path.c_str());
    img::ImageReader r(&in, io::FILEFORMAT_PVR);
    EXPECT_EQ(2, r.mipLevels());
    EXPECT_EQ("A8B8G8R8", std::string(r.format().toString()));
    uint32_t level0[8], level1[2];
    // The pitch of 16 is 4 pixels of 4 bytes; reading level 0 makes the reader move on to the 2 x
    // 1 level.
    r.readSurface(level0, 16, 4, 2, SurfaceFormat::SURFACE_A8R8G8B8);
    EXPECT_EQ(0xFF000A14u, level0[0]);
    EXPECT_EQ(0xFF07111Bu, level0[7]);
    EXPECT_EQ(2, r.width());
    EXPECT_EQ(1, r.height());
    r.readSurface(level1, 8, 2, 1, SurfaceFormat::SURFACE_A8R8G8B8);
    // The second level's bytes 1, 2, 3, 4 give alpha 4 and red, green, blue 1, 2, 3.
    EXPECT_EQ(0x04010203u, level1[0]);
    EXPECT_EQ(0x08050607u, level1[1]);
}

TEST(PvrReader, Etc1DecodesAndUnknownFormatsFail) {
    // One ETC1 block: individual mode, both halves 0x88 grey, table 0, all
    // indices 0 (+2).
    Bytes file = pvrHeader(4, 4, 0, 0x36, 4, 1);
    file.insert(file.end(), {0x88, 0x88, 0x88, 0, 0, 0, 0, 0});
    Result r = tryDecode("etc.pvr", file);
    ASSERT_FALSE(r.threw) << r.message;
    for (int i = 0; i < 16; ++i) {
        // 0x88 plus the +2 modifier gives red 0x8A in all 16 pixels, with alpha 255.
        EXPECT_EQ(0x8A, r.image.rgba[4 * i]);
        EXPECT_EQ(0xFF, r.image.rgba[4 * i + 3]);
    }

    // Format 0x20 is unknown; the failure is not an IOException, and its message gives the format
    // in decimal.
    Result u = tryDecode("odd.pvr", pvrHeader(4, 4, 0, 0x20, 32, 1));
    EXPECT_TRUE(u.threw);
    EXPECT_FALSE(u.io);
    EXPECT_EQ("Unsupported surface format 32 while reading PVR texture: " + at("odd.pvr"), u.message);

    // Three bytes short of the block fails as an IOException naming the file.
    Result t = tryDecode("short.pvr", Bytes(file.begin(), file.end() - 3));
    EXPECT_TRUE(t.io);
    EXPECT_NE(std::string::npos, t.message.find(at("short.pvr")));

    // A mip count of a million is refused as an IOException.
    Result m = tryDecode("mips.pvr", pvrHeader(4, 4, 1000000, 0x12, 32, 1));
    EXPECT_TRUE(m.io);

    // Found by fuzzing: a 9 x 4 ETC1 level needs three whole blocks.
    Bytes etc9 = pvrHeader(9, 4, 0, 0x36, 4, 1);
    // Nine columns need three 4-wide blocks, the last only partly used; pixel 8 lies in the third
    // block.
    for (int i = 0; i < 3; ++i)
        etc9.insert(etc9.end(), {0x88, 0x88, 0x88, 0, 0, 0, 0, 0});
    Result nine = tryDecode("etc9.pvr", etc9);
    ASSERT_FALSE(nine.threw) << nine.message;
    EXPECT_EQ(0x8A, nine.image.rgba[4 * 8]);
    // Cutting 6 bytes leaves the third block incomplete, which has to fail.
    EXPECT_TRUE(tryDecode("etc9short.pvr", Bytes(etc9.begin(), etc9.end() - 6)).io);

    // Found by fuzzing: sides near 2^32 overflowed the size check's product.
    Result big = tryDecode("big.pvr", pvrHeader(0xE48ECABAu, 0xFF7F0000u, 0, 0x36, 4, 1));
    EXPECT_TRUE(big.io);
    EXPECT_NE(std::string::npos, big.message.find("is too large"));
}

// ---- Stream failures ----------------------------------------------------------

namespace {

// Serves the first `good` bytes of a file, then fails the way a broken disk
// or a lost connection does.
class FailingStream : public io::InputStream {
public:
    // The stream serves only the first good bytes of data and then fails.
    FailingStream(Bytes data, int good) : m_data(std::move(data)), m_good(good) {}
    int read(void* buffer, int n) override {
        // The throw happens once the position reaches the good length, whatever n is, so even a
        // zero-byte read fails there; its message contains "from the disk", which the test looks
        // for.
        if (m_pos >= m_good)
            throw lang::IOException(lang::Format("Failed to read {0} bytes from the disk", n));
        // A read is cut short at the good length, so the read that crosses it returns a partial
        // count and only the next one throws.
        n = std::min(n, m_good - m_pos);
        std::memcpy(buffer, m_data.data() + m_pos, static_cast<size_t>(n));
        m_pos += n;
        return n;
    }
    // Seeking always fails, so decoders have to read sequentially.
    bool seek(int, int) override { return false; }
    // Counts the whole remaining data, not only the good part.
    int available() override { return static_cast<int>(m_data.size()) - m_pos; }
    lang::String toString() override { return "failing"; }

private:
    Bytes m_data;
    int m_good;
    int m_pos = 0;
};

} // namespace

TEST(ImageReader, AStreamFailureInsideTheDecoderKeepsItsMessage) {
    // Both decoders read through C libraries that cannot carry the stream's
    // exception; it must still be what the caller sees.
    struct Case {
        const char* options;
        const char* name;
        io::FileFormat format;
    } cases[] = {{"PNG32:", "fail.png", io::FILEFORMAT_PNG}, {"-alpha off ", "fail.jpg", io::FILEFORMAT_JPG}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = at(c.name);
        ASSERT_EQ(0, run("convert '" + sourceImage() + "' " + c.options + "'" + path + "'"));
        Bytes file = readFile(path);
        // Half the file, rounded down, is served before the stream starts throwing.
        FailingStream in(file, static_cast<int>(file.size()) / 2);
        try {
            img::ImageReader reader(&in, c.format);
            std::vector<uint8_t> rgba(static_cast<size_t>(reader.width()) * reader.height() * 4);
            reader.readSurface(rgba.data(), reader.width() * 4, reader.width(), reader.height(),
                               SurfaceFormat::SURFACE_A8B8G8R8);
            // Reached only if neither the constructor nor readSurface threw.
            FAIL() << "decoded half a file";
        } catch (const lang::IOException& e) {
            EXPECT_NE(std::string::npos, std::string(e.getMessage().c_str()).find("from the disk"))
                << e.getMessage().c_str();
        }
    }
}

// ---- PNG writer -----------------------------------------------------------------

TEST(PngWriter, WrittenPixelsReadBackExactly) {
    const int w = 5, h = 3;
    // Values i x 37 + 11 wrap modulo 256 and vary every byte, alpha included; byte 3, for example,
    // is 122.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<uint8_t>(i * 37 + 11);
    std::string path = at("written.png");
    img::writePng(path.c_str(), rgba, w, h);
    Decoded d = decode(path);
    EXPECT_EQ(w, d.width);
    EXPECT_EQ(h, d.height);
    // The whole buffer has to read back unchanged, alpha included.
    EXPECT_EQ(rgba, d.rgba);
}

TEST(PngWriter, RefusesMissingPixelsAndUnwritablePaths) {
    // Three pixels of data: a 2 x 2 picture needs four, so it is refused, as is width 0, and a
    // missing folder fails to open; each failure is an IOException with the exact message shown.
    std::vector<uint8_t> three(3 * 4, 0xFF);
    struct Case {
        std::string path;
        int w, h;
        std::string message;
    } cases[] = {
        {at("short.png"), 2, 2, "No pixels to write to " + at("short.png")},
        {at("empty.png"), 0, 1, "No pixels to write to " + at("empty.png")},
        {at("no/such/folder.png"), 1, 1, "Failed to open " + at("no/such/folder.png") + " for writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            img::writePng(c.path.c_str(), three, c.w, c.h);
            ADD_FAILURE() << "written";
        } catch (const lang::IOException& e) {
            EXPECT_EQ(c.message, e.getMessage().c_str());
        }
    }
}
