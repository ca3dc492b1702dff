// The registry's rules and the `res` functions, driven by Lua scripts.
#include "support/game/GameTestSupport.h"

#include "game/LuaResources.h"
#include "img/PngWriter.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileBundle.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"
#include "lua/LuaState.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace game_test;

namespace {

// A sheet over image.png with sprites (name, width, height, pivot x, pivot y).
struct S {
    const char* name;
    int w, h, px, py;
};
// Lays the sprites out in one row at y 0, each starting where the previous one ends. For x (20
// wide) then y (8 wide), x sits at 0 and y at 20. The sheet names its image "image.png", and a
// one-character file of that name is written beside it so the loader finds a file to hand to the
// context.
void writeSheet(const std::string& path, std::initializer_list<S> sprites) {
    Bytes sprt;
    // Version 1, then the image name and the 16-bit sprite count; each sprite record that follows
    // holds name, x, y, width, height, pivot x, pivot y.
    sprt.i16(1).utf("image.png").i16(static_cast<int>(sprites.size()));
    int x = 0;
    for (const S& s : sprites) {
        sprt.utf(s.name).i16(x).i16(0).i16(s.w).i16(s.h).i16(s.px).i16(s.py);
        x += s.w;
    }
    Bytes chunks;
    chunks.chunk("SPRT", sprt);
    writeFile(path, chunks.container().data);
    // The substring up to the last slash is the sheet's folder, so dir + "/ui/menu.dat" gets dir +
    // "/ui/image.png".
    writeText(path.substr(0, path.find_last_of('/')) + "/image.png", "x");
}

// Builds a TEXT chunk whose body nests its own chunks: the locale list (en_EN, fi_FI), the id list
// (HELLO), then one TXGP group per locale in list order. The tests below read "AB" under en_EN and
// "BA" under fi_FI.
void writeTexts(const std::string& path) {
    Bytes text;
    text.i16(1);
    text.chunk("LDAT", Bytes().i16(2).utf("en_EN").utf("fi_FI"));
    text.chunk("LIDS", Bytes().i16(1).utf("HELLO"));
    text.chunk("TXGP", Bytes().utf("AB"));
    text.chunk("TXGP", Bytes().utf("BA"));
    Bytes chunks;
    chunks.chunk("TEXT", text);
    writeFile(path, chunks.container().data);
}

// Two glyph records follow three header values: 'A' and 'B' side by side, each with code, x, y,
// width, height and a last value. The tests read that last value as the glyph's rise above the
// baseline: A gives a maximum ascent of 12, and B is drawn at 50 - 9 = 41 for a baseline of 50.
void writeFont(const std::string& path) {
    Bytes font;
    font.i16(1).utf("image.png").i16(4).i16(2).i16(2);
    font.i16('A').i16(0).i16(0).i16(10).i16(16).i16(12);
    font.i16('B').i16(10).i16(0).i16(12).i16(10).i16(9);
    Bytes chunks;
    chunks.chunk("FONT", font);
    writeFile(path, chunks.container().data);
    writeText(path.substr(0, path.find_last_of('/')) + "/image.png", "x");
}

// Reads the whole file as raw bytes. A file that cannot be opened yields an empty vector.
std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Debug sink callback: user must point to a std::string, which collects every message, newlines
// included, so a test can compare the full log.
void captureDebug(const char* text, void* user) { static_cast<std::string*>(user)->append(text); }

// Each test gets its own scratch folder of sample files, a context that records draws and image
// loads, a Lua state, and LuaResources bound to both, exposed to scripts as the global table res.
struct ResFixture : ::testing::Test {
    std::string dir = scratchDir("res");
    ResourceContext context;
    lang::Ptr<lua::LuaState> lua = new lua::LuaState();
    std::unique_ptr<game::LuaResources> res;

    void SetUp() override {
        // Created in SetUp rather than in the member list so that it is built after lua and the
        // context exist, and so that TearDown can destroy it at a chosen point.
        res = std::make_unique<game::LuaResources>(lua.get(), &context);
        lua->globals().setTable("res", *res);
        // Two sheets share the base name "menu", and more.dat defines x again with other sizes;
        // the naming tests depend on this overlap.
        writeSheet(dir + "/ui/menu.dat", {{"x", 20, 10, 4, 6}, {"y", 8, 8, 0, 0}});
        writeSheet(dir + "/other/menu.dat", {{"z", 5, 5, 0, 0}});
        writeSheet(dir + "/b/more.dat", {{"x", 30, 30, 1, 1}});
        writeTexts(dir + "/loc/TEXTS_BASIC.dat");
        writeFont(dir + "/loc/big.fnt");
        // Later names such as 'ui/menu.dat' are resolved against the scratch folder.
        run("res.setPath('" + dir + "')");
    }
    void TearDown() override {
        res.reset();
        // Tests point the sink at a local string. Clearing it here stops any later debug output
        // from writing into a string that no longer exists.
        lang::setDebugSink(nullptr, nullptr);
    }

    // Lua errors from the script come back as lang::Throwable; run lets them propagate, and
    // error() catches them.
    void run(const std::string& script) {
        io::ByteArrayInputStream in(script.data(), static_cast<int>(script.size()));
        lua->runChunk(&in, "test");
    }
    // Returns only the message text, cut before the call stack, so tests can compare it exactly. A
    // script that succeeds gives "no error".
    std::string error(const std::string& script) {
        try {
            run(script);
        } catch (const lang::Throwable& e) {
            std::string m = e.getMessage().c_str();
            return m.substr(0, m.find("\nCall stack:"));
        }
        return "no error";
    }
    double number(const char* global) { return lua->globals().getDouble(global); }
    game::Resources& r() { return res->resources(); }
};

TEST_F(ResFixture, SameBaseNameKeepsTheFirstSheetUnlessReloaded) {
    // Both files have the base name "menu", so the second create is ignored.
    run("res.createSpriteSheet('ui/menu.dat') res.createSpriteSheet('other/menu.dat')");
    EXPECT_NE(nullptr, r().getSprite("x"));
    EXPECT_EQ(nullptr, r().getSprite("z"));
    // Only one image was loaded, so the ignored sheet never read its image at all.
    EXPECT_EQ(1u, context.loaded.size());
    // Reloading replaces the sheet; the sprites it no longer defines leave the index.
    run("res.createSpriteSheet('other/menu.dat', true)");
    EXPECT_EQ(nullptr, r().getSprite("x"));
    EXPECT_NE(nullptr, r().getSprite("z"));
    // The name "menu" now refers to the sheet loaded from other/, the one that owns z.
    EXPECT_EQ(r().spriteSheet("menu"), r().getSpriteSheetOf("z"));
    EXPECT_EQ(1, r().spriteIndexSize());
}

TEST_F(ResFixture, LastLoadedSheetWinsAName) {
    // more.dat's x is 30x30 with pivot (1, 1), against 20x10 with pivot (4, 6) in menu.dat, so 30
    // and 1 show that the later sheet answers.
    run("res.createSpriteSheet('ui/menu.dat') res.createSpriteSheet('b/more.dat')"
        "w, h = res.getSpriteBounds('x') px, py = res.getSpritePivot('x')");
    EXPECT_EQ(30, number("w"));
    EXPECT_EQ(1, number("px"));
    EXPECT_EQ(lang::String("more"), r().spriteEntry("x").owner);
    // Releasing the older sheet leaves the name with the sheet that holds it now.
    std::string log;
    lang::setDebugSink(captureDebug, &log);
    // Releasing the unknown name 'never' neither fails nor logs, so the log holds a single line.
    run("res.releaseSpriteSheet('menu') res.releaseSpriteSheet('never')");
    EXPECT_EQ("Releasing spritesheet menu\n", log);
    EXPECT_NE(nullptr, r().getSprite("x"));
    EXPECT_EQ(nullptr, r().getSprite("y"));
    EXPECT_EQ(nullptr, r().spriteSheet("menu"));
}

TEST_F(ResFixture, UnknownNamesAreHarmless) {
    // Unknown sprites give zero bounds, and an unknown text set gives back the key itself.
    run("w, h = res.getSpriteBounds('nope') a, b, c, d = res.getCompoSpriteBounds('nope')"
        "s = res.getString('NO_SET', 'KEY') t = res.getCompoSpriteData('nope')");
    EXPECT_EQ(0, number("w"));
    EXPECT_EQ(0, number("h"));
    EXPECT_EQ(0, number("d"));
    EXPECT_EQ(lang::String("KEY"), lua->globals().getString("s"));
    // Drawing an unknown sprite records nothing in any argument form.
    run("n = #t res.drawSprite('nope', 1, 2) res.drawSprite('nope', 1, 2, 'TOP', 'LEFT', 5, 5)");
    EXPECT_EQ(0, number("n"));
    EXPECT_TRUE(context.draws.empty());
}

TEST_F(ResFixture, DrawSpriteAnchorsSizesAndMethodCalls) {
    run("res.createSpriteSheet('ui/menu.dat')");
    // x is 20x10 with pivot (4, 6), so it lands at (10 - 4, 20 - 6) = (6, 14) at its own width of
    // 20.
    run("res.drawSprite('x', 10, 20)"); // pivot anchors by default
    run("res.drawSprite('x', 10, 20, 'TOP', 'LEFT', 64, 32)");
    // BOTTOM RIGHT puts the sprite's bottom-right corner at the point: (10 - 20, 20 - 10) = (-10,
    // 10).
    run("res:drawSprite('x', 10, 20, 'BOTTOM', 'RIGHT')");
    // Only the horizontal part is given, so y keeps the pivot anchor: 20 - 6 = 14.
    run("res.drawCompoSprite('x', 10, 20, 'LEFT')");
    // A numeric string in second place is a position, not the method-call form.
    run("res.drawSprite('x', '10', '20', 'TOP', 'LEFT', '64', 32)");
    ASSERT_EQ(5u, context.draws.size());
    EXPECT_FLOAT_EQ(6, context.draws[0].x);
    EXPECT_FLOAT_EQ(14, context.draws[0].y);
    EXPECT_FLOAT_EQ(20, context.draws[0].w);
    EXPECT_FLOAT_EQ(10, context.draws[1].x);
    EXPECT_FLOAT_EQ(20, context.draws[1].y);
    EXPECT_FLOAT_EQ(64, context.draws[1].w);
    EXPECT_FLOAT_EQ(32, context.draws[1].h);
    EXPECT_FLOAT_EQ(-10, context.draws[2].x);
    EXPECT_FLOAT_EQ(10, context.draws[2].y);
    EXPECT_FLOAT_EQ(10, context.draws[3].x);
    EXPECT_FLOAT_EQ(14, context.draws[3].y);
    EXPECT_FLOAT_EQ(10, context.draws[4].x);
    EXPECT_FLOAT_EQ(20, context.draws[4].y);
    EXPECT_FLOAT_EQ(64, context.draws[4].w);
    // For a plain sprite the composite bounds are its width and height (20, 10) followed by its
    // pivot, so d is 6.
    run("w, h = res:getSpriteBounds('y') a, b, c, d = res:getCompoSpriteBounds('x')");
    EXPECT_EQ(8, number("w"));
    EXPECT_EQ(20, number("a"));
    EXPECT_EQ(6, number("d"));
    // In method-call form the size is arguments 7 and 8; with only seven
    // arguments the sprite keeps its own size.
    context.draws.clear();
    run("res:drawSprite('x', 10, 20, 'TOP', 'LEFT', 64, 32)");
    // Draws 0 and 1 differ only in the last size argument; draw 1 keeps x's own 20x10.
    run("res:drawSprite('x', 10, 20, 'TOP', 'LEFT', 64)");
    ASSERT_EQ(2u, context.draws.size());
    EXPECT_FLOAT_EQ(10, context.draws[0].x);
    EXPECT_FLOAT_EQ(20, context.draws[0].y);
    EXPECT_FLOAT_EQ(64, context.draws[0].w);
    EXPECT_FLOAT_EQ(32, context.draws[0].h);
    EXPECT_FLOAT_EQ(20, context.draws[1].w);
    EXPECT_FLOAT_EQ(10, context.draws[1].h);
    EXPECT_EQ("Invalid anchor: MIDDLE", error("res.drawSprite('x', 1, 2, 'MIDDLE')"));
    // A missing y argument is a type error. The message text is matched as the code produces it.
    EXPECT_NE(std::string::npos, error("res.drawSprite('x', 1)").find("Excepted type"));
}

TEST_F(ResFixture, CompositesThroughTheRegistry) {
    Bytes comp;
    // Version 1, one composite "house" with two parts: x at (0, 0) and y at (20, -3).
    comp.i16(1).i16(1).utf("house").i16(2).utf("x").i16(0).i16(0).utf("y").i16(20).i16(-3);
    Bytes chunks;
    chunks.chunk("COMP", comp);
    writeFile(dir + "/ui/houses.dat", chunks.container().data);
    // Parts are looked up among sprites already loaded, so loading before menu.dat fails, and the
    // set is not registered.
    EXPECT_NE(std::string::npos,
              error("res.createCompoSpriteSet('ui/houses.dat')").find("Sprite \"x\" not loaded while loading"));
    EXPECT_EQ(nullptr, r().compoSpriteSet("houses"));
    run("res.createSpriteSheet('ui/menu.dat') res.createCompoSpriteSet('ui/houses.dat')"
        "t = res.getCompoSpriteData('house') w, h, ox, oy = res.getCompoSpriteBounds('house')"
        "n, s2, x2, y2 = #t, t[2][1], t[2][2], t[2][3]");
    EXPECT_EQ(2, number("n"));
    EXPECT_EQ(lang::String("y"), lua->globals().getString("s2"));
    EXPECT_EQ(20, number("x2"));
    EXPECT_EQ(-3, number("y2"));
    EXPECT_EQ(32, number("w")); // x spans -4..16, y spans 20..28
    EXPECT_EQ(11, number("h")); // x spans -6..4, y spans -3..5
    // The origin offsets are the negated minimum edges: x's left edge is at -4 and its top at -6.
    EXPECT_EQ(4, number("ox"));
    EXPECT_EQ(6, number("oy"));
    // Composites have their own index and do not appear among plain sprites.
    EXPECT_EQ(nullptr, r().getSprite("house"));
    EXPECT_NE(nullptr, r().getCompoSprite("house"));
    run("t = res.getCompoSpriteData('x') plain = #t");
    EXPECT_EQ(0, number("plain")); // a plain sprite has no parts to list

    // Composites are not parts: neither one of another set nor one defined
    // earlier in the same file.
    for (std::string part : {"house", "lane"}) {
        Bytes streets;
        // Version 1, two composites: lane made of y, then street made of the part under test.
        streets.i16(1).i16(2).utf("lane").i16(1).utf("y").i16(0).i16(0);
        streets.utf("street").i16(1).utf(part).i16(5).i16(5);
        Bytes file;
        file.chunk("COMP", streets);
        writeFile(dir + "/ui/streets.dat", file.container().data);
        EXPECT_EQ("Sprite \"" + part + "\" not loaded while loading " + dir + "/ui/streets.dat",
                  error("res.createCompoSpriteSet('ui/streets.dat')"));
        EXPECT_EQ(nullptr, r().compoSpriteSet("streets"));
        EXPECT_EQ(nullptr, r().getCompoSprite("lane"));
    }
    // A given size is ignored for composites.
    run("res.drawSprite('house', 100, 100, 'TOP', 'LEFT', 500, 500)");
    // One draw per part. With TOP LEFT at (100, 100), part x's left edge lands at 100 at its own
    // width of 20, not the 500 given.
    ASSERT_EQ(2u, context.draws.size());
    EXPECT_FLOAT_EQ(100, context.draws[0].x);
    EXPECT_FLOAT_EQ(20, context.draws[0].w);

    std::string log;
    lang::setDebugSink(captureDebug, &log);
    // The log line says "spritesheet" even for a composite set. Releasing the set leaves the plain
    // sprites it used loaded.
    run("res.releaseCompoSpriteSet('houses')");
    EXPECT_EQ("Releasing spritesheet houses\n", log);
    EXPECT_EQ(nullptr, r().getCompoSprite("house"));
    EXPECT_NE(nullptr, r().getSprite("x"));
}

TEST_F(ResFixture, ClipRectTruncatesAndReachesTheContext) {
    // The corners are computed before truncation: the right edge is 0.5 + 10.4 = 10.9, which
    // becomes 10. c[2] and c[3] are therefore right and bottom edges, not width and height.
    run("res.setClipRect(0.5, 0.5, 10.4, 10.4)");
    const int* c = r().clipRect();
    EXPECT_EQ(0, c[0]);
    EXPECT_EQ(0, c[1]);
    EXPECT_EQ(10, c[2]);
    EXPECT_EQ(10, c[3]);
    EXPECT_EQ(10, context.get2DState()->clip[2]);
    run("res.setClipRect(-2.5, 1, 3, 1.5)");
    EXPECT_EQ(-2, c[0]);
    EXPECT_EQ(0, c[2]); // -2.5 + 3 = 0.5 truncates toward zero
    // The bottom edge is 1 + 1.5 = 2.5, truncated to 2. The context receives the same truncated
    // rect.
    EXPECT_EQ(2, context.get2DState()->clip[3]);
}

TEST_F(ResFixture, LocalesTextsAndFonts) {
    EXPECT_EQ("No font is set while trying to get string width", error("res.getStringWidth('A')"));
    EXPECT_EQ("No font is set while trying to get font height!", error("res.getFontHeight()"));
    EXPECT_EQ("No font is set while trying to get font tracking", error("res.getFontTracking()"));
    EXPECT_EQ("No font is set while trying to draw string", error("res.drawString('TEXTS_BASIC', 'HELLO', 0, 0)"));

    run("res.createTextGroupSet('loc/TEXTS_BASIC.dat') res.createBitmapFont('loc/big.fnt')"
        "res.createSystemFont('Arial', true) res.useFont('nothing') res.useFont('big')");
    EXPECT_EQ(lang::String("big"), r().currentFontName());
    // A text group must be loaded for a locale before any lookup; with none loaded the lookup
    // throws.
    EXPECT_NE(std::string::npos, error("res.getString('TEXTS_BASIC', 'HELLO')").find("which is not loaded"));
    run("res.loadLocale('TEXTS_BASIC', 'en_EN') s = res.getString('TEXTS_BASIC', 'HELLO')"
        "w = res.getStringWidth('AB') h = res.getFontHeight() a = res.getFontMaxAscending()"
        "d = res.getFontMaxDescending() l = res.getFontLeading() t = res.getFontTracking()");
    EXPECT_EQ(lang::String("AB"), lua->globals().getString("s"));
    // 10 + 12 for the glyph widths plus one tracking gap of 2 between them.
    EXPECT_EQ(24, number("w"));
    EXPECT_EQ(16, number("h"));
    EXPECT_EQ(12, number("a"));
    // Height 16 minus the maximum ascent 12.
    EXPECT_EQ(4, number("d"));
    EXPECT_EQ(4, number("l"));
    EXPECT_EQ(2, number("t"));

    // The group of the current locale answers; loading a locale drops the others.
    run("res.loadLocale('TEXTS_BASIC', 'fi_FI') res.useLocale('fi_FI') s = res.getString('TEXTS_BASIC', 'HELLO')"
        "loc = res.getLocale() m = res.getString('TEXTS_BASIC', 'MISSING')");
    EXPECT_EQ(lang::String("BA"), lua->globals().getString("s"));
    EXPECT_EQ(lang::String("fi_FI"), lua->globals().getString("loc"));
    EXPECT_EQ(lang::String("MISSING"), lua->globals().getString("m"));
    EXPECT_FALSE(r().textGroupSet("TEXTS_BASIC")->isLoaded("en_EN"));

    run("res.drawString('TEXTS_BASIC', 'HELLO', 100, 50, 'RIGHT', 'BASELINE')");
    ASSERT_EQ(2u, context.draws.size());
    // RIGHT places the string's right end at 100, so the first glyph starts at 100 - 24 = 76.
    EXPECT_FLOAT_EQ(76, context.draws[0].x); // 100 - 24
    EXPECT_FLOAT_EQ(41, context.draws[0].y); // B: baseline 50 - 9
    context.draws.clear();
    // The missing key falls back to the text "MISSING", and its first character is not among the
    // font's glyphs A and B.
    EXPECT_EQ("Trying to draw character not present in font: 77",
              error("res.drawString('TEXTS_BASIC', 'MISSING', 0, 0)"));

    // A released font stays usable as the current font.
    run("res.releaseFont('big') h = res.getFontHeight()");
    EXPECT_EQ(16, number("h"));
    EXPECT_EQ(nullptr, r().font("big"));
    // Once the set is released, lookups fall back to the key instead of reporting a set that is
    // not loaded.
    run("res.releaseTextGroupSet('TEXTS_BASIC') s = res.getString('TEXTS_BASIC', 'HELLO')");
    EXPECT_EQ(lang::String("HELLO"), lua->globals().getString("s"));
}

TEST_F(ResFixture, FailedLoadsLeaveTheRegistryAsItWas) {
    run("res.createSpriteSheet('ui/menu.dat')");
    // A bare TUV8 header claiming 100 bytes of body that are not there.
    writeFile(dir + "/ui/menu.dat", Bytes().tag("TUV8").i32(100).data);
    // The failed reload keeps the sheet that was already loaded.
    EXPECT_NE(std::string::npos, error("res.createSpriteSheet('ui/menu.dat', true)").find("Malformed TUV8 file"));
    EXPECT_NE(nullptr, r().getSprite("x"));
    EXPECT_NE(std::string::npos, error("res.createBitmapFont('none.fnt')").find("Failed to open"));
    EXPECT_EQ(nullptr, r().font("none"));
    // The reload flag must be a boolean; a string is rejected as a type error.
    EXPECT_NE(std::string::npos, error("res.createSpriteSheet('ui/menu.dat', 'yes')").find("Excepted type"));
}

// Sheets and fonts shipped inside one data file: every read, the images
// included, goes through the installed bundle, and no loose file exists.
TEST_F(ResFixture, SheetAndFontLoadThroughAnInstalledBundle) {
    std::string art = scratchDir("res-art");
    // Real PNG files with all bytes set to 255. Their sizes, 48x20 and 24x16, are checked against
    // the loaded image below.
    img::writePng((art + "/sheet.png").c_str(), std::vector<uint8_t>(48 * 20 * 4, 255), 48, 20);
    img::writePng((art + "/glyphs.png").c_str(), std::vector<uint8_t>(24 * 16 * 4, 255), 24, 16);
    Bytes sprt;
    // One sprite p: 16x8 at (0, 0) with pivot (2, 3).
    sprt.i16(1).utf("sheet.png").i16(1).utf("p").i16(0).i16(0).i16(16).i16(8).i16(2).i16(3);
    Bytes sheet;
    sheet.chunk("SPRT", sprt);
    Bytes glyphs; // the image is named through "..", resolved before the bundle lookup
    glyphs.i16(1).utf("../img/glyphs.png").i16(1).i16(2).i16(2);
    glyphs.i16('A').i16(0).i16(0).i16(10).i16(16).i16(12);
    glyphs.i16('B').i16(10).i16(0).i16(12).i16(10).i16(9);
    Bytes font;
    font.chunk("FONT", glyphs);

    // A few bytes first, so that every entry starts with a seek.
    Bytes pack;
    pack.raw(Bytes().tag("PACK"));
    std::string index;
    // Appends one index line "pack.dat,name,offset,size" per entry, where the offset is the pack's
    // length before the bytes are appended, then appends the bytes.
    auto add = [&](const char* name, const std::vector<uint8_t>& bytes) {
        index += "pack.dat," + std::string(name) + "," + std::to_string(pack.data.size()) + "," +
                 std::to_string(bytes.size()) + "\r\n";
        pack.data.insert(pack.data.end(), bytes.begin(), bytes.end());
    };
    add("art/things.dat", sheet.container().data);
    add("art/sheet.png", readBytes(art + "/sheet.png"));
    add("fonts/f.fnt", font.container().data);
    add("img/glyphs.png", readBytes(art + "/glyphs.png"));
    // A region that runs past the end of its data file.
    index += "pack.dat,art/cut.dat,4," + std::to_string(pack.data.size() + 100) + "\r\n";
    std::string packed = dir + "/packed";
    writeFile(packed + "/pack.dat", pack.data);
    writeText(packed + "/bundleIndex.idx", index);

    lang::Ptr<io::FileBundle> bundle = new io::FileBundle;
    bundle->load(packed.c_str(), (packed + "/bundleIndex.idx").c_str());
    // Installs the bundle for the reads that follow. The packed folder holds only pack.dat and the
    // index, so every name below can be found only through the bundle.
    io::FileBundle::install(bundle.get());
    run("res.setPath('" + packed +
        "') res.createSpriteSheet('art/things.dat') res.createBitmapFont('fonts/f.fnt')"
        "res.useFont('f') w, h = res.getSpriteBounds('p') px, py = res.getSpritePivot('p')"
        "sw = res.getStringWidth('AB') fh = res.getFontHeight()");
    EXPECT_EQ(16, number("w"));
    EXPECT_EQ(8, number("h"));
    EXPECT_EQ(3, number("py"));
    EXPECT_EQ(24, number("sw"));
    EXPECT_EQ(16, number("fh"));
    ASSERT_EQ(2u, context.loaded.size());
    EXPECT_EQ(packed + "/art/sheet.png", context.loaded[0]);
    // Image paths are recorded as joined names under the packed folder, with ".." already
    // resolved, even though the bytes come from pack.dat.
    EXPECT_EQ(packed + "/img/glyphs.png", context.loaded[1]);
    // The size comes from the bundled PNG's own header.
    EXPECT_EQ(48, r().spriteSheet("things")->image()->width());

    // The bundled entry is found, but its data ends early, which gives the same message as a
    // truncated loose file.
    EXPECT_EQ("Unexpected end of file in " + packed + "/art/cut.dat.", error("res.createSpriteSheet('art/cut.dat')"));
    EXPECT_EQ(nullptr, r().spriteSheet("cut"));
}

// An empty name joined to a folder names the folder; no loader may go on to
// open it.
TEST_F(ResFixture, EmptyNamesFailInsteadOfOpeningTheFolder) {
    Bytes sprt;
    // Version 1, an empty image name and zero sprites.
    sprt.i16(1).utf("").i16(0);
    Bytes sheet;
    sheet.chunk("SPRT", sprt);
    writeFile(dir + "/ui/blank.dat", sheet.container().data);
    // The older form is the body alone, with no TUV8 container around it.
    writeFile(dir + "/ui/old.dat", Bytes().utf("").i16(0).data); // the older form, no magic
    Bytes glyphs;
    // Empty image name followed by three zero header values.
    glyphs.i16(1).utf("").i16(0).i16(0).i16(0);
    Bytes font;
    font.chunk("FONT", glyphs);
    writeFile(dir + "/loc/blank.fnt", font.container().data);

    const struct {
        const char* script;
        std::string message;
    } cases[] = {
        {"res.createSpriteSheet('ui/blank.dat')", "Missing image name in " + dir + "/ui/blank.dat"},
        {"res.createSpriteSheet('ui/old.dat')", "Missing image name in " + dir + "/ui/old.dat"},
        {"res.createBitmapFont('loc/blank.fnt')", "Missing image name in " + dir + "/loc/blank.fnt"},
        {"res.createSpriteSheet('')", "Failed to open " + dir + "/"},
        {"res.createTextGroupSet('')", "Failed to open " + dir + "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(c.message, error(c.script));
    }
    // No case got as far as asking the context to load an image.
    EXPECT_TRUE(context.loaded.empty());
    EXPECT_EQ(nullptr, r().spriteSheet("blank"));
    EXPECT_EQ(nullptr, r().spriteSheet("old"));
    EXPECT_EQ(nullptr, r().font("blank"));
    EXPECT_EQ(0, r().spriteIndexSize());
}

} // namespace

TEST_F(ResFixture, OpenURLHandsTheAddressToTheOpenerAndAnswersTrue) {
    std::vector<std::string> opened;
    // The opener records each address and reports failure, yet openURL still returns true.
    game::LuaResources withOpener(lua.get(), &context, [&opened](const lang::String& address) {
        opened.push_back(address.c_str());
        return false;
    });
    lua->globals().setTable("web", withOpener);
    // The answer does not depend on what the platform reports.
    run("a = web.openURL('https://example.org/x?y=1') b = res.openURL('https://example.org/')");
    // Only the call through web reached this opener; res was built without it.
    EXPECT_EQ(std::vector<std::string>{"https://example.org/x?y=1"}, opened);
    EXPECT_TRUE(lua->globals().getBoolean("a"));
    EXPECT_TRUE(lua->globals().getBoolean("b"));
}
