// Composite sprites: bounds, origin, drawing and loading.
#include "support/game/GameTestSupport.h"

#include "game/Anchor.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteProvider.h"
#include "lang/Hashtable.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

using namespace game_test;

namespace {

// Serves sprites from a name table and returns null for any name it lacks.
struct Provider : game::SpriteProvider {
    lang::Hashtable<lang::String, lang::Ptr<game::Sprite>> sprites;
    game::Sprite* getSprite(const lang::String& name) override {
        const lang::Ptr<game::Sprite>* s = sprites.find(name);
        return s ? s->get() : nullptr;
    }
};

struct CompoFixture : ::testing::Test {
    std::vector<ImageDraw> draws;
    // Every draw of either sprite is recorded into the fixture's draws vector, in call order.
    lang::Ptr<RecordingImage> image = new RecordingImage(&draws, nullptr, 64, 64, true);
    Provider provider;
    std::string dir = scratchDir("compo");

    void SetUp() override {
        // A is 10x10 with its pivot at the centre (5, 5), and B is 4x4 at atlas x 20 with pivot
        // (0, 0). Every expected number below follows from these values.
        provider.sprites["A"] = new game::Sprite(nullptr, image.get(), 0, 0, 10, 10, 5, 5);
        provider.sprites["B"] = new game::Sprite(nullptr, image.get(), 20, 0, 4, 4, 0, 0);
    }

    // "house": A at (0, 0) and B at (10, -2); "solo": B at (3, 4).
    std::string writeSet(const char* secondSprite = "B") {
        // The COMP body holds format 1 and a count of 2 composites, then for each a name and a
        // part count, and for each part a sprite name with x and y.
        Bytes comp;
        comp.i16(1).i16(2);
        comp.utf("house").i16(2).utf("A").i16(0).i16(0).utf(secondSprite).i16(10).i16(-2);
        comp.utf("solo").i16(1).utf("B").i16(3).i16(4);
        Bytes chunks;
        // The loader must skip an unrelated INFO chunk that comes ahead of COMP.
        chunks.chunk("INFO", Bytes().utf("skipped"));
        chunks.chunk("COMP", comp);
        std::string path = dir + "/set.dat";
        writeFile(path, chunks.container().data);
        return path;
    }
};

TEST_F(CompoFixture, BoundsAndOriginCoverAllParts) {
    game::CompoSpriteSet set(writeSet().c_str(), &provider);
    EXPECT_EQ(2, set.composites().size());
    game::CompoSprite* house = set.get("house");
    ASSERT_NE(nullptr, house);
    EXPECT_EQ(19, house->width());
    EXPECT_EQ(10, house->height());
    // The origin is the offset from the box's top-left corner to the composite's (0, 0); A's pivot
    // pushes the box 5 left and 5 up of it.
    EXPECT_EQ(5, house->originX());
    EXPECT_EQ(5, house->originY());
    ASSERT_EQ(2, house->parts().size());
    EXPECT_EQ(lang::String("B"), house->parts()[1].spriteName);
    EXPECT_FLOAT_EQ(-2, house->parts()[1].y);
    game::CompoSprite* solo = set.get("solo");
    EXPECT_EQ(4, solo->width());
    // solo's only part, B with pivot (0, 0), sits at (3, 4), so the box starts right of and below
    // (0, 0) and the origin is negative.
    EXPECT_EQ(-3, solo->originX());
    EXPECT_EQ(-4, solo->originY());
    EXPECT_EQ(nullptr, set.get("A"));

    // A default composite has no parts and zero bounds.
    game::CompoSprite empty;
    EXPECT_EQ(0, empty.width());
    EXPECT_EQ(0, empty.originY());
}

TEST_F(CompoFixture, DrawingPlacesPartsFromTheAnchoredOrigin) {
    game::CompoSpriteSet set(writeSet().c_str(), &provider);
    game::CompoSprite* house = set.get("house");
    struct Case {
        int v, h;
        float ax, ay; // top-left of part A
    } cases[] = {
        {game::TOP, game::LEFT, 100, 100},    // the box starts at (100, 100)
        {game::VPIVOT, game::HPIVOT, 95, 95}, // A's pivot on (100, 100)
        {game::BOTTOM, game::RIGHT, 81, 90},
        {game::VCENTER, game::HCENTER, 91, 95},
    };
    for (const Case& c : cases) {
        draws.clear();
        // Centring uses the integer half of the size, so 100 - 19/2 = 91 and 100 - 10/2 = 95.
        // BOTTOM RIGHT puts the box at 100 - 19 = 81 and 100 - 10 = 90.
        house->draw(nullptr, 100, 100, c.v, c.h);
        ASSERT_EQ(2u, draws.size());
        EXPECT_FLOAT_EQ(c.ax, draws[0].x) << c.v;
        EXPECT_FLOAT_EQ(c.ay, draws[0].y) << c.v;
        // B sits at (10, -2) from the origin with pivot (0, 0).
        EXPECT_FLOAT_EQ(c.ax + 5 + 10, draws[1].x);
        EXPECT_FLOAT_EQ(c.ay + 5 - 2, draws[1].y);
        EXPECT_FLOAT_EQ(4, draws[1].w);
    }
}

TEST_F(CompoFixture, UnknownSpriteAndBadFilesFailTheLoad) {
    // The second part of house names C, which the provider lacks, so the load fails with the file
    // path in the message.
    std::string path = writeSet("C");
    try {
        game::CompoSpriteSet set(path.c_str(), &provider);
        FAIL();
    } catch (const lang::Exception& e) {
        EXPECT_EQ("Sprite \"C\" not loaded while loading " + path, std::string(e.getMessage().c_str()));
    }
    // No older form: a file without the magic is malformed.
    writeFile(path, Bytes().i16(1).i16(0).data);
    try {
        game::CompoSpriteSet set(path.c_str(), &provider);
        FAIL();
    } catch (const lang::IOException& e) {
        EXPECT_EQ("Malformed TUV8 file: " + path, std::string(e.getMessage().c_str()));
    }
    Bytes negative;
    negative.chunk("COMP", Bytes().i16(1).i16(1).utf("x").i16(-1));
    writeFile(path, negative.container().data);
    // A negative part count is refused with an IOException.
    EXPECT_THROW(game::CompoSpriteSet(path.c_str(), &provider), lang::IOException);
}

TEST_F(CompoFixture, PartsKeepTheirSpritesWhenTheProviderDropsThem) {
    game::CompoSpriteSet set(writeSet().c_str(), &provider);
    provider.sprites.clear(); // as when the sheet is released
    // Both parts still draw, so each part holds its own reference to its sprite.
    set.get("house")->draw(nullptr, 0, 0, game::TOP, game::LEFT);
    EXPECT_EQ(2u, draws.size());
}

} // namespace
