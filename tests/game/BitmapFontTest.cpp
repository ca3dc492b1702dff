// Bitmap fonts: loading both file forms, measuring, anchors, missing glyphs.
#include "support/game/GameTestSupport.h"

#include "game/Anchor.h"
#include "game/BitmapFont.h"
#include "lang/TempBufferPool.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

using namespace game_test;

namespace {

// "FONT" content after the version: A (width 10, height 16, baseline 12),
// B (width 12, height 10, baseline 9), tracking 2, and the two halves of
// U+1F600 (D83D, DE00), each 7 wide.
Bytes fontBody() {
    Bytes b;
    b.utf("glyphs.png").i16(3).i16(2).i16(5);
    b.i16('A').i16(0).i16(0).i16(10).i16(16).i16(12);
    b.i16('B').i16(10).i16(0).i16(12).i16(10).i16(9);
    b.i16(0xD83D).i16(30).i16(0).i16(7).i16(7).i16(7);
    b.i16(0xDE00).i16(40).i16(0).i16(7).i16(7).i16(7);
    b.i16('A').i16(0).i16(0).i16(10).i16(16).i16(12); // a repeated code replaces the first
    return b;
}

struct FontFixture : ::testing::Test {
    std::string dir = scratchDir("font");
    ResourceContext context;
    lang::Ptr<game::BitmapFont> font;

    void SetUp() override {
        writeText(dir + "/glyphs.png", "x");
        Bytes chunks;
        chunks.chunk("FONT", Bytes().i16(1).raw(fontBody()));
        writeFile(dir + "/f.fnt", chunks.container().data);
        font = new game::BitmapFont(&context, (dir + "/f.fnt").c_str());
    }
};

TEST_F(FontFixture, MetricsFromTheGlyphs) {
    EXPECT_EQ(4, font->glyphCount());
    EXPECT_EQ(12, font->maxAscending());
    EXPECT_EQ(4, font->maxDescending());
    EXPECT_EQ(3, font->leading());
    EXPECT_EQ(2, font->tracking());
    game::Sprite* b = font->glyph('B');
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0, b->pivotX());
    EXPECT_EQ(9, b->pivotY());
    EXPECT_EQ(b, font->sheet()->getSprite("66"));
    EXPECT_EQ(dir + "/glyphs.png", context.loaded.at(0));
}

TEST_F(FontFixture, WidthsAddTrackingBetweenGlyphs) {
    EXPECT_EQ(24, font->stringWidth("AB", 0, 100));
    EXPECT_EQ(10, font->stringWidth("A", 0, 100));
    EXPECT_EQ(0, font->stringWidth("", 0, 100));
    EXPECT_EQ(26, font->stringWidth("A?B", 0, 100)); // a unit without a glyph adds 0
    EXPECT_EQ(12, font->stringWidth("AB", 1, 100));  // clamped to the text
    EXPECT_EQ(0, font->stringWidth("AB", 5, 1));
    // Beyond the basic plane: two surrogate units of 7, with tracking between.
    EXPECT_EQ(16, font->stringWidth("\xF0\x9F\x98\x80", 0, 100));
    EXPECT_EQ(0, lang::TempBufferPool::get().bytesInUse());
}

TEST_F(FontFixture, AnchorsPlaceTheBaseline) {
    struct Case {
        int v, h;
        float x0, baseline;
    } cases[] = {
        {game::TOP, game::LEFT, 50, 112},      {game::VCENTER, game::HCENTER, 38, 104},
        {game::BOTTOM, game::RIGHT, 26, 96},   {game::BASELINE, game::LEFT, 50, 100},
        {game::VPIVOT, game::HPIVOT, 50, 100},
    };
    for (const Case& c : cases) {
        context.draws.clear();
        EXPECT_EQ(2, font->drawString(&context, "AB", 50, 100, c.v, c.h));
        ASSERT_EQ(2u, context.draws.size());
        EXPECT_FLOAT_EQ(c.x0, context.draws[0].x) << c.v;
        EXPECT_FLOAT_EQ(c.baseline - 12, context.draws[0].y) << c.v; // A's top
        EXPECT_FLOAT_EQ(c.x0 + 12, context.draws[1].x) << c.v;       // width + tracking
        EXPECT_FLOAT_EQ(c.baseline - 9, context.draws[1].y) << c.v;
        EXPECT_FLOAT_EQ(12, context.draws[1].w);
    }
    context.draws.clear();
    EXPECT_EQ(2, font->drawString(&context, "BAB", 1, 1, 0, 0, game::BASELINE, game::LEFT));
    EXPECT_EQ(1u, context.draws.size());
}

// The width that centres or right-aligns a range is the range's own, not the
// whole text's.
TEST_F(FontFixture, SubRangeIsAlignedByItsOwnWidth) {
    struct Case {
        int first, count, h;
        float x0;
        size_t drawn;
    } cases[] = {
        {1, 2, game::HCENTER, 88, 2},                               // "AB" of "BAB": 24 wide
        {1, 2, game::RIGHT, 76, 2},   {2, 5, game::HCENTER, 94, 1}, // clamped to the last "B": 12 wide
        {2, 5, game::RIGHT, 88, 1},   {0, 1, game::RIGHT, 88, 1},   {3, 1, game::RIGHT, 100, 0}, // nothing left to draw
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << "+" << c.count << " h" << c.h);
        context.draws.clear();
        EXPECT_EQ(c.first + static_cast<int>(c.drawn),
                  font->drawString(&context, "BAB", c.first, c.count, 100, 50, game::BASELINE, c.h));
        ASSERT_EQ(c.drawn, context.draws.size());
        if (c.drawn > 0) {
            EXPECT_FLOAT_EQ(c.x0, context.draws[0].x);
        }
    }
}

// A second "FONT" chunk replaces the first; nothing of the first may stay in
// the metrics, or every line of text would be spaced for glyphs that are gone.
TEST_F(FontFixture, SecondFontChunkReplacesTheMetricsToo) {
    writeText(dir + "/huge.png", "x");
    Bytes first;
    first.i16(1).utf("huge.png").i16(9).i16(9).i16(1);
    first.i16('W').i16(0).i16(0).i16(50).i16(60).i16(40); // ascent 40, descent 20
    Bytes chunks;
    chunks.chunk("FONT", first).chunk("FONT", Bytes().i16(1).raw(fontBody()));
    writeFile(dir + "/two.fnt", chunks.container().data);
    lang::Ptr<game::BitmapFont> two = new game::BitmapFont(&context, (dir + "/two.fnt").c_str());
    EXPECT_EQ(nullptr, two->glyph('W'));
    EXPECT_EQ(4, two->glyphCount());
    EXPECT_EQ(12, two->maxAscending());
    EXPECT_EQ(4, two->maxDescending());
    EXPECT_EQ(3, two->leading());
    EXPECT_EQ(dir + "/glyphs.png", context.loaded.back());
}

TEST_F(FontFixture, MissingGlyphThrowsAfterDrawingTheUnitsBeforeIt) {
    try {
        font->drawString(&context, "AB?A", 0, 0, game::TOP, game::LEFT);
        FAIL();
    } catch (const lang::Exception& e) {
        EXPECT_EQ(lang::String("Trying to draw character not present in font: 63"), e.getMessage());
    }
    EXPECT_EQ(2u, context.draws.size());
    EXPECT_EQ(0, lang::TempBufferPool::get().bytesInUse());
}

TEST_F(FontFixture, FilterKeepsOnlyCharactersWithGlyphs) {
    EXPECT_EQ(lang::String("ABA"), font->filterString("xAyBzA!"));
    EXPECT_EQ(lang::String("\xF0\x9F\x98\x80"
                           "B"),
              font->filterString("\xC3\xA4\xF0\x9F\x98\x80"
                                 "B"));
}

TEST_F(FontFixture, OlderFormatLoadsTheSameFont) {
    writeFile(dir + "/old.fnt", fontBody().data);
    lang::Ptr<game::BitmapFont> old = new game::BitmapFont(&context, (dir + "/old.fnt").c_str());
    EXPECT_EQ(4, old->glyphCount());
    EXPECT_EQ(24, old->stringWidth("AB", 0, 100));
    EXPECT_EQ(12, old->maxAscending());
    EXPECT_EQ(4, old->maxDescending());
    EXPECT_EQ(3, old->leading());
}

TEST_F(FontFixture, CorruptFilesThrowIOException) {
    std::string path = dir + "/bad.fnt";
    Bytes negative;
    negative.chunk("FONT", Bytes().i16(1).utf("glyphs.png").i16(0).i16(0).i16(-5));
    writeFile(path, negative.container().data);
    EXPECT_THROW(game::BitmapFont(&context, path.c_str()), lang::IOException);
    Bytes cut;
    cut.chunk("FONT", Bytes().i16(1).utf("glyphs.png").i16(0).i16(0).i16(3).i16('A'));
    writeFile(path, cut.container().data);
    EXPECT_THROW(game::BitmapFont(&context, path.c_str()), lang::IOException);
}

} // namespace
