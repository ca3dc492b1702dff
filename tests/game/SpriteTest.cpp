// Anchors, sprite drawing and sprite sheet files.
#include "support/game/GameTestSupport.h"

#include "game/Anchor.h"
#include "game/ResourceFile.h"
#include "game/SpriteSheet.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

using namespace game_test;

namespace {

// Each name sets only the component it belongs to, so the order of the two names does not matter.
// nullptr and "" change nothing, which leaves the -1 starting values in place.
TEST(AnchorTest, NamesSetTheirOwnComponentInEitherOrder) {
    struct Case {
        const char* a;
        const char* b;
        int v, h;
    } cases[] = {
        {"TOP", nullptr, game::TOP, -1},
        {"VCENTER", "", game::VCENTER, -1},
        {"BOTTOM", "RIGHT", game::BOTTOM, game::RIGHT},
        {"RIGHT", "BOTTOM", game::BOTTOM, game::RIGHT},
        {"BASELINE", "HCENTER", game::BASELINE, game::HCENTER},
        {"VPIVOT", "HPIVOT", game::VPIVOT, game::HPIVOT},
        {"LEFT", nullptr, -1, game::LEFT},
        {"", nullptr, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        int v = -1, h = -1;
        game::parseAnchor(c.a, &v, &h);
        game::parseAnchor(c.b, &v, &h);
        EXPECT_EQ(c.v, v);
        EXPECT_EQ(c.h, h);
    }
}

TEST(AnchorTest, UnknownNameThrowsAndIsCaseSensitive) {
    int v = 0, h = 0;
    // Lower case, a bare "CENTER", and a trailing space are all rejected.
    for (const char* bad : {"top", "CENTER", "TOP "}) {
        try {
            game::parseAnchor(bad, &v, &h);
            FAIL() << bad;
        } catch (const lang::Exception& e) {
            EXPECT_EQ(lang::String("Invalid anchor: ") + bad, e.getMessage());
        }
    }
}

struct SpriteFixture : ::testing::Test {
    std::vector<ImageDraw> draws;
    lang::Ptr<RecordingImage> image = new RecordingImage(&draws, nullptr, 50, 20, true); // texture 64 x 32
};

TEST_F(SpriteFixture, AnchorOffsetsUseTheSpritesOwnSizeAndPivot) {
    // width 5, height -3 (representable though no tool makes it), pivot (1, 2)
    lang::Ptr<game::Sprite> s = new game::Sprite(nullptr, image.get(), 8, 4, 5, -3, 1, 2);
    struct Case {
        int v, h;
        float left, top;
    } cases[] = {
        {game::TOP, game::LEFT, 100, 100},    {game::VCENTER, game::HCENTER, 98, 102},
        {game::BOTTOM, game::RIGHT, 95, 103}, {game::BASELINE, game::HPIVOT, 99, 98},
        {game::VPIVOT, game::HPIVOT, 99, 98},
    };
    for (const Case& c : cases) {
        draws.clear();
        s->draw(nullptr, 100, 100, 64, 32, c.v, c.h);
        ASSERT_EQ(1u, draws.size());
        EXPECT_FLOAT_EQ(c.left, draws[0].x) << c.v << "," << c.h;
        EXPECT_FLOAT_EQ(c.top, draws[0].y) << c.v << "," << c.h;
        EXPECT_FLOAT_EQ(64, draws[0].w);
        EXPECT_FLOAT_EQ(32, draws[0].h);
    }
}

TEST_F(SpriteFixture, TextureCoordinatesComeFromTheBackingTexture) {
    lang::Ptr<game::Sprite> s = new game::Sprite(nullptr, image.get(), 8, 4, 16, 8, 0, 0);
    // Without a size the sprite is drawn at its own 16x8.
    s->draw(nullptr, 0, 0, game::TOP, game::LEFT);
    ASSERT_EQ(1u, draws.size());
    ASSERT_TRUE(draws[0].mapped);
    // Corners in the order top-left, top-right, bottom-left, bottom-right, as source pixels
    // divided by the 64x32 texture: u runs from 8 to 24 and v from 4 to 12.
    const float expected[8] = {8 / 64.f, 4 / 32.f, 24 / 64.f, 4 / 32.f, 8 / 64.f, 12 / 32.f, 24 / 64.f, 12 / 32.f};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(expected[i], draws[0].uv[i]) << i;
    EXPECT_FLOAT_EQ(16, draws[0].w);
}

TEST_F(SpriteFixture, WithoutTextureTheRegionIsDrawn) {
    // The last constructor argument is false here, so the image has no texture, and the draw takes
    // the source rectangle instead of uv coordinates.
    lang::Ptr<RecordingImage> bare = new RecordingImage(&draws, nullptr, 50, 20, false);
    lang::Ptr<game::Sprite> s = new game::Sprite(nullptr, bare.get(), 8, 4, 16, 8, 2, 3);
    s->draw(nullptr, 10, 10, 32, 16, game::VPIVOT, game::HPIVOT);
    ASSERT_EQ(1u, draws.size());
    EXPECT_FALSE(draws[0].mapped);
    EXPECT_EQ(8, draws[0].sx);
    EXPECT_EQ(4, draws[0].sy);
    EXPECT_EQ(16, draws[0].sw);
    EXPECT_EQ(8, draws[0].sh);
    // The pivot (2, 3) is subtracted from the point: (10 - 2, 10 - 3) = (8, 7).
    EXPECT_FLOAT_EQ(8, draws[0].x);
    EXPECT_FLOAT_EQ(7, draws[0].y);
    EXPECT_FLOAT_EQ(32, draws[0].w);
}

// SPRT content after the version field.
Bytes sheetBody(const char* image) {
    // Three records, but "one" appears twice, so the sheet ends up with two sprites. "two" shows
    // that pivots may be negative.
    Bytes b;
    b.utf(image).i16(3);
    b.utf("one").i16(1).i16(2).i16(3).i16(4).i16(5).i16(6);
    b.utf("two").i16(10).i16(20).i16(30).i16(40).i16(-1).i16(-2);
    b.utf("one").i16(7).i16(8).i16(9).i16(10).i16(11).i16(12); // the later record wins
    return b;
}

struct SheetFixture : ::testing::Test {
    std::string dir = scratchDir("sheet");
    ResourceContext context;

    // Only a file with this name has to exist; its content is not a real image.
    void SetUp() override { writeText(dir + "/art/atlas.png", "not really a png"); }

    // The image name is resolved against the sheet file's folder, so every sheet loads dir +
    // "/art/atlas.png" exactly once.
    void expectSprites(game::SpriteSheet& sheet) {
        EXPECT_EQ(2, sheet.sprites().size());
        game::Sprite* one = sheet.getSprite("one");
        ASSERT_NE(nullptr, one);
        EXPECT_EQ(7, one->x());
        EXPECT_EQ(8, one->y());
        EXPECT_EQ(9, one->width());
        EXPECT_EQ(10, one->height());
        EXPECT_EQ(11, one->pivotX());
        EXPECT_EQ(12, one->pivotY());
        game::Sprite* two = sheet.getSprite("two");
        ASSERT_NE(nullptr, two);
        EXPECT_EQ(-1, two->pivotX());
        EXPECT_EQ(-2, two->pivotY());
        EXPECT_EQ(&sheet, two->sheet());
        EXPECT_EQ(nullptr, sheet.getSprite("three"));
        ASSERT_EQ(1u, context.loaded.size());
        EXPECT_EQ(dir + "/art/atlas.png", context.loaded[0]);
    }

    // Writes the bytes to bad.dat, loads them as a sheet and returns the IOException's message, or
    // "no exception" when loading succeeds.
    std::string messageOf(const std::vector<uint8_t>& bytes) {
        writeFile(dir + "/bad.dat", bytes);
        try {
            game::SpriteSheet sheet(&context, (dir + "/bad.dat").c_str());
        } catch (const lang::IOException& e) {
            return e.getMessage().c_str();
        }
        return "no exception";
    }
};

TEST_F(SheetFixture, CurrentFormatSkipsUnknownAndNewerChunks) {
    Bytes chunks;
    chunks.chunk("SPRT", Bytes().i16(1).raw(sheetBody("art/atlas.png")));
    chunks.chunk("XTRA", Bytes().i32(-1).i32(12345));
    // An unknown chunk version is skipped whole, so this chunk neither adds sprites nor replaces
    // any.
    chunks.chunk("SPRT", Bytes().i16(2).utf("ignored").i16(99)); // unknown version: skipped whole
    writeFile(dir + "/s.dat", chunks.container().data);
    game::SpriteSheet sheet(&context, (dir + "/s.dat").c_str());
    expectSprites(sheet);
}

TEST_F(SheetFixture, OlderFormatLoadsTheSameSprites) {
    writeFile(dir + "/old.dat", sheetBody("art/atlas.png").data);
    game::SpriteSheet sheet(&context, (dir + "/old.dat").c_str());
    expectSprites(sheet);
}

TEST_F(SheetFixture, BadFilesGiveClearMessages) {
    std::string name = dir + "/bad.dat";
    Bytes good;
    good.chunk("SPRT", Bytes().i16(1).raw(sheetBody("art/atlas.png")));
    Bytes longer = good.container();
    // The container header is the four-byte tag followed by a four-byte length in bytes 4 to 7.
    longer.data[7] += 1; // length one past the data
    EXPECT_EQ("Malformed TUV8 file: " + name, messageOf(longer.data));

    std::vector<uint8_t> cut = good.container().data;
    // The header is rebuilt with the shortened length, so the container check passes and the
    // failure comes from the chunk data running out.
    cut.resize(cut.size() - 3);
    Bytes fixed;
    fixed.tag("TUV8").i32(static_cast<int64_t>(cut.size() - 8));
    std::copy(cut.begin() + 8, cut.end(), std::back_inserter(fixed.data));
    EXPECT_EQ("Unexpected end of file in " + name + ".", messageOf(fixed.data));

    Bytes negative;
    negative.chunk("SPRT", Bytes().i16(1).utf("art/atlas.png").i16(-2));
    // A negative sprite count is rejected by value before any record is read.
    EXPECT_EQ("Invalid count -2 in " + name, messageOf(negative.container().data));

    // Two bytes are not even a full tag.
    EXPECT_EQ("Unexpected end of file in " + name + ".", messageOf({'T', 'U'}));
    Bytes noImage;
    noImage.chunk("SPRT", Bytes().i16(1).utf("missing.png").i16(0));
    EXPECT_NE(std::string::npos, messageOf(noImage.container().data).find("missing.png"));
    EXPECT_THROW(game::SpriteSheet(&context, (dir + "/nothing.dat").c_str()), lang::IOException);
}

TEST_F(SheetFixture, SpritesOutliveTheirSheetSafely) {
    writeFile(dir + "/old.dat", sheetBody("art/atlas.png").data);
    lang::Ptr<game::Sprite> kept;
    {
        lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, (dir + "/old.dat").c_str());
        kept = sheet->getSprite("two");
    }
    // A sprite kept after its sheet is destroyed reports no sheet, yet it can still be drawn.
    EXPECT_EQ(nullptr, kept->sheet());
    kept->draw(&context, 0, 0, game::TOP, game::LEFT);
    EXPECT_EQ(1u, context.draws.size());
}

} // namespace
