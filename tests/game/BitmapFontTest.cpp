// Bitmap fonts: loading both file forms, measuring, anchors, missing glyphs.
#include "GameTestSupport.h"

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
    b.i16('A').i16(0).i16(0).i16(10).i16(16).i16(12);  // a repeated code replaces the first
    return b;
}

struct FontFixture : ::testing::Test {
    std::string dir = scratchDir("font");
    FakeContext context;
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
    EXPECT_EQ(26, font->stringWidth("A?B", 0, 100));  // a unit without a glyph adds 0
    EXPECT_EQ(12, font->stringWidth("AB", 1, 100));   // clamped to the text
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
        EXPECT_FLOAT_EQ(c.baseline - 12, context.draws[0].y) << c.v;  // A's top
        EXPECT_FLOAT_EQ(c.x0 + 12, context.draws[1].x) << c.v;       // width + tracking
        EXPECT_FLOAT_EQ(c.baseline - 9, context.draws[1].y) << c.v;
        EXPECT_FLOAT_EQ(12, context.draws[1].w);
    }
    context.draws.clear();
    EXPECT_EQ(2, font->drawString(&context, "BAB", 1, 1, 0, 0, game::BASELINE, game::LEFT));
    EXPECT_EQ(1u, context.draws.size());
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
    EXPECT_EQ(lang::String("\xF0\x9F\x98\x80" "B"), font->filterString("\xC3\xA4\xF0\x9F\x98\x80" "B"));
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
