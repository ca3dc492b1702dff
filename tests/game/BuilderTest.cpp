// Round trips through the tvhtool builders: build from editable sources, load
// with the engine's loaders, compare.
#include "support/game/GameTestSupport.h"

#include "game/BitmapFont.h"
#include "game/CompoSpriteSet.h"
#include "game/Resources.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "img/ImageReader.h"
#include "img/PngWriter.h"
#include "io/FileFormat.h"
#include "io/FileInputStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

using namespace game_test;

namespace {

// A decoded image held as tightly packed 4-byte pixels, row after row, w*h*4 bytes in all.
struct Rgba {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    // Returns the address of pixel (x, y). The size_t cast keeps the offset from overflowing int,
    // and there is no bounds check, so x and y must lie inside the image.
    const uint8_t* at(int x, int y) const { return &px[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Declared ahead because the tests use it, but it is defined at the end of the namespace.
Rgba decode(const std::string& path);

// A PNG of w x h whose every pixel is distinct to its image (seeded).
Rgba makeImage(const std::string& path, int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Rgba image;
    image.w = w;
    image.h = h;
    image.px.resize(static_cast<size_t>(w) * h * 4);
    // Or-ing with 1 makes every byte odd, hence never zero.
    for (uint8_t& b : image.px)
        b = static_cast<uint8_t>(rng() | 1);
    // Creates the folder chain (for example src/) first, since writePng is given only a file path.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    img::writePng(path.c_str(), image.px, w, h);
    return image;
}

TEST(BuilderTest, SheetRoundTripKeepsNamesRectsPivotsAndPixels) {
    std::string dir = scratchDir("build-sheet");
    std::vector<std::pair<std::string, Rgba>> sources;
    const int sizes[][2] = {{10, 10}, {4, 6}, {33, 7}, {1, 1}, {16, 40}, {25, 25}, {3, 50}};
    for (int i = 0; i < 7; ++i) {
        std::string name = "sprite" + std::to_string(i);
        // Seeds 100 to 106 give each source its own pixels.
        sources.push_back({name, makeImage(dir + "/src/" + name + ".png", sizes[i][0], sizes[i][1], 100 + i)});
    }
    // Only sprite1 and sprite4 get pivot files, so the rest must fall back to the image centre.
    // The second file has no trailing newline and a pivot outside its 16x40 image, and it must
    // still load as written.
    writeText(dir + "/src/sprite1.pivot", "1 2\n");
    writeText(dir + "/src/sprite4.pivot", "-3 45");
    std::filesystem::create_directories(dir + "/out");
    std::string out;
    // runTool returns the tool's exit status and fills out with its output, which is printed on
    // failure.
    ASSERT_EQ(0, runTool("sheet " + dir + "/src " + dir + "/out/things.dat", &out)) << out;

    ResourceContext context;
    game::SpriteSheet sheet(&context, (dir + "/out/things.dat").c_str());
    // Loading the sheet loads exactly one image, the atlas beside the .dat file.
    ASSERT_EQ(1u, context.loaded.size());
    EXPECT_EQ(dir + "/out/things.png", context.loaded[0]);
    Rgba atlas = decode(dir + "/out/things.png");
    EXPECT_EQ(7, sheet.sprites().size());
    for (auto& [name, img] : sources) {
        SCOPED_TRACE(name);
        game::Sprite* s = sheet.getSprite(name.c_str());
        ASSERT_NE(nullptr, s);
        EXPECT_EQ(img.w, s->width());
        EXPECT_EQ(img.h, s->height());
        // The default pivot is the integer half size, so sprite2 at 33x7 gets (16, 3).
        int px = name == "sprite1" ? 1 : name == "sprite4" ? -3 : img.w / 2;
        int py = name == "sprite1" ? 2 : name == "sprite4" ? 45 : img.h / 2;
        EXPECT_EQ(px, s->pivotX());
        EXPECT_EQ(py, s->pivotY());
        // Inside the atlas with the padding, and cut from the right pixels.
        ASSERT_GE(s->x(), 2);
        ASSERT_GE(s->y(), 2);
        ASSERT_LE(s->x() + s->width() + 2, atlas.w);
        ASSERT_LE(s->y() + s->height() + 2, atlas.h);
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x)
                ASSERT_EQ(0, std::memcmp(img.at(x, y), atlas.at(s->x() + x, s->y() + y), 4)) << x << "," << y;
        // The padding repeats the edge pixels.
        EXPECT_EQ(0, std::memcmp(img.at(0, 0), atlas.at(s->x() - 1, s->y() - 1), 4));
    }
    // No two padded cells overlap.
    std::vector<game::Sprite*> all;
    sheet.sprites().forEach([&](const lang::String&, lang::Ptr<game::Sprite>& s) { all.push_back(s.get()); });
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const game::Sprite *a = all[i], *b = all[j];
            // Padded cells are the sprite rects grown by 2 on each side. Two cells count as apart
            // only when one lies wholly to one side of the other on some axis, so overlapping
            // padding also fails.
            bool apart = a->x() + a->width() + 2 <= b->x() - 2 || b->x() + b->width() + 2 <= a->x() - 2 ||
                         a->y() + a->height() + 2 <= b->y() - 2 || b->y() + b->height() + 2 <= a->y() - 2;
            EXPECT_TRUE(apart) << i << " " << j;
        }
}

TEST(BuilderTest, CompoAndTextsRoundTrip) {
    std::string dir = scratchDir("build-compo");
    makeImage(dir + "/src/A.png", 10, 10, 1);
    makeImage(dir + "/src/B.png", 4, 4, 2);
    writeText(dir + "/src/B.pivot", "0 0");
    // B gets pivot (0, 0), while A keeps the default centre (5, 5).
    ASSERT_EQ(0, runTool("sheet " + dir + "/src " + dir + "/parts.dat"));
    writeText(dir + "/c.lua", "composites = { pair = { {'A', 0, 0}, {'B', 10, -2} }, one = { {'B', 0, 0} } }");
    std::string out;
    ASSERT_EQ(0, runTool("compo --sheet " + dir + "/parts.dat " + dir + "/c.lua " + dir + "/c.dat", &out)) << out;

    ResourceContext context;
    game::Resources registry(&context);
    registry.createSpriteSheet((dir + "/parts.dat").c_str(), false);
    registry.createCompoSpriteSet((dir + "/c.dat").c_str(), false);
    game::CompoSprite* pair = registry.getCompoSprite("pair");
    ASSERT_NE(nullptr, pair);
    // A at (0, 0) with pivot (5, 5) covers x -5..5 and y -5..5, and B at (10, -2) with pivot (0,
    // 0) covers x 10..14 and y -2..2. Their union is 19 wide (-5..14) and 10 high, with the origin
    // 5 from the left and 5 from the top.
    EXPECT_EQ(19, pair->width());
    EXPECT_EQ(10, pair->height());
    EXPECT_EQ(5, pair->originX());
    EXPECT_EQ(5, pair->originY());
    EXPECT_NE(nullptr, registry.getCompoSprite("one"));

    // The Lua decimal escapes \226\128\148 give the same three bytes as the \xE2\x80\x94 expected
    // below, so multi-byte text must survive the build unchanged.
    writeText(dir + "/t.lua", "languages = {'en_EN', 'fi_FI'}\n"
                              "texts = { PLAY = { en_EN = 'Play', fi_FI = 'Pelaa' },\n"
                              "          QUIT = { en_EN = 'Quit \\226\\128\\148 now', fi_FI = 'Lopeta' } }\n");
    ASSERT_EQ(0, runTool("texts " + dir + "/t.lua " + dir + "/TEXTS_BASIC.dat", &out)) << out;
    game::TextGroupSet* set = registry.createTextGroupSet((dir + "/TEXTS_BASIC.dat").c_str(), false);
    ASSERT_EQ(2, set->languages().size());
    registry.loadLocale("TEXTS_BASIC", "en_EN");
    EXPECT_EQ(lang::String("Quit \xE2\x80\x94 now"), registry.getString("TEXTS_BASIC", "QUIT"));
    registry.loadLocale("TEXTS_BASIC", "fi_FI");
    registry.useLocale("fi_FI");
    EXPECT_EQ(lang::String("Pelaa"), registry.getString("TEXTS_BASIC", "PLAY"));
}

TEST(BuilderTest, FontRoundTripHasBaselinesAdvancesAndTracking) {
    std::string dir = scratchDir("build-font");
    std::string out;
    // --range 32-126 adds 95 characters and --chars adds two more, hence the 97 glyphs expected
    // below.
    ASSERT_EQ(0, runTool("font --size 24 --tracking 3 --range 32-126 --chars \xC3\xA4\xE2\x82\xAC " + dir + "/sans.fnt",
                         &out))
        << out;
    ResourceContext context;
    game::BitmapFont font(&context, (dir + "/sans.fnt").c_str());
    EXPECT_EQ(95 + 2, font.glyphCount());
    EXPECT_EQ(3, font.tracking());
    game::Sprite* A = font.glyph('A');
    game::Sprite* g = font.glyph('g');
    game::Sprite* space = font.glyph(' ');
    // The two --chars characters are looked up by their code points, 0x20AC here and 0xE4 just
    // below.
    game::Sprite* euro = font.glyph(0x20AC);
    ASSERT_TRUE(A && g && space && euro && font.glyph(0xE4));
    // Capitals stand on the baseline; descenders reach below it.
    EXPECT_EQ(A->height(), A->pivotY());
    EXPECT_GT(A->pivotY(), 12);
    EXPECT_LT(A->pivotY(), 24);
    // At least 3 rows of g must lie below its pivot.
    EXPECT_GT(g->height() - g->pivotY(), 2);
    EXPECT_EQ(0, space->height());
    EXPECT_GT(space->width(), 3);
    EXPECT_GE(font.maxAscending(), A->pivotY());
    EXPECT_GE(font.maxDescending(), g->height() - g->pivotY());
    // Widths are advances plus the tracking between glyphs.
    EXPECT_EQ(2 * A->width() + g->width() + 2 * 3, font.stringWidth("AgA", 0, 100));
    // 'i' is narrower than 'W' in a proportional face.
    EXPECT_LT(font.glyph('i')->width(), font.glyph('W')->width());

    // The glyph cells hold ink: 'A' has opaque pixels, the space none.
    Rgba atlas = decode(dir + "/sans.png");
    int ink = 0;
    for (int y = 0; y < A->height(); ++y)
        for (int x = 0; x < A->width(); ++x)
            ink += atlas.at(A->x() + x, A->y() + y)[3] > 128;
    EXPECT_GT(ink, 20);
}

TEST(BuilderTest, BadInputFailsWithAMessage) {
    std::string dir = scratchDir("build-bad");
    struct Case {
        std::string args;
        std::string message;
    } cases[] = {
        {"sheet " + dir + "/none " + dir + "/o.dat", "Cannot read folder"},
        {"sheet " + dir + " " + dir + "/o.dat", "No PNG images"},
        {"compo " + dir + "/missing.lua " + dir + "/o.dat", "missing.lua"},
        {"texts " + dir + "/t.lua " + dir + "/o.dat", "key A has no text for fi_FI"},
        {"compo " + dir + "/c.lua " + dir + "/o.dat", "coordinates must be whole numbers"},
        {"font --face " + dir + "/none.ttf " + dir + "/o.fnt", "Cannot open font face"},
        {"font --range 65-0x1F600 " + dir + "/o.fnt", "Bad character range"},
        {"font --chars \xF0\x9F\x98\x80 " + dir + "/o.fnt", "outside the 16-bit range"},
    };
    // The texts file gives key A no fi_FI text, and the composite file uses a 0.5 coordinate; the
    // cases above expect both to be refused.
    writeText(dir + "/t.lua", "languages = {'en_EN', 'fi_FI'} texts = { A = { en_EN = 'x' } }");
    writeText(dir + "/c.lua", "composites = { a = { {'s', 0.5, 0} } }");
    for (const Case& c : cases) {
        std::string out;
        // Each case must exit non-zero and print its message somewhere in the output.
        EXPECT_NE(0, runTool(c.args, &out)) << c.args;
        EXPECT_NE(std::string::npos, out.find(c.message)) << c.args << "\n" << out;
    }
    makeImage(dir + "/p/a.png", 2, 2, 3);
    // A pivot file whose two fields are not integers must fail the sheet build.
    writeText(dir + "/p/a.pivot", "one two");
    std::string out;
    EXPECT_NE(0, runTool("sheet " + dir + "/p " + dir + "/o.dat", &out));
    EXPECT_NE(std::string::npos, out.find("Expected two integers")) << out;
}

Rgba decode(const std::string& path) {
    io::FileInputStream in(path.c_str());
    // The reader is given the format that fileFormat picks for the path.
    img::ImageReader reader(&in, io::fileFormat(path.c_str()));
    Rgba out;
    out.w = reader.width();
    out.h = reader.height();
    out.px.resize(static_cast<size_t>(out.w) * out.h * 4);
    // A pitch of w*4 matches Rgba's packed layout, so the rows land back to back.
    reader.readSurface(out.px.data(), out.w * 4, out.w, out.h, gr::SurfaceFormat::SURFACE_A8B8G8R8);
    return out;
}

} // namespace
