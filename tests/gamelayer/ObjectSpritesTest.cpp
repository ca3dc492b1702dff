// Objects hold the sprites, composites and textures they were given: a script
// that releases or reloads the sheet or composite set behind them leaves the
// objects drawable, and they pick the new ones up when they are set again.
#include "support/gamelayer/WorldTestHost.h"

#include "game/Anchor.h"
#include "support/game/GameTestSupport.h"
#include "game/LuaResources.h"

#include <gtest/gtest.h>

using game_test::Bytes;
using worldtest::Host;
using worldtest::LEVEL_PRELUDE;

namespace {

// A sheet over image.png (64 x 32 in the fake context) with "wood" (20 x 10)
// and "rock" (8 x 8) side by side, and a composite set with "house": wood at
// the origin and rock 20 to the right.
void writeArt(const std::string& dir) {
    Bytes sprites;
    sprites.i16(1).utf("image.png").i16(2);
    sprites.utf("wood").i16(0).i16(0).i16(20).i16(10).i16(2).i16(3);
    sprites.utf("rock").i16(20).i16(0).i16(8).i16(8).i16(0).i16(0);
    Bytes sheet;
    sheet.chunk("SPRT", sprites);
    game_test::writeFile(dir + "/art/blocks.dat", sheet.container().data);
    game_test::writeText(dir + "/art/image.png", "x");

    Bytes composites;
    composites.i16(1).i16(1).utf("house").i16(2).utf("wood").i16(0).i16(0).utf("rock").i16(20).i16(0);
    Bytes set;
    set.chunk("COMP", composites);
    game_test::writeFile(dir + "/art/houses.dat", set.container().data);
}

class ObjectSpritesTest : public ::testing::Test {
protected:
    std::string dir = game_test::scratchDir("object_sprites");
    game_test::ResourceContext context;
    lua::LuaState state;
    game::LuaResources res{&state, &context};
    Host host{&state};

    void SetUp() override {
        writeArt(dir);
        host.setTable("res", res);
        host.world.setResources(&res.resources());
        host.run(LEVEL_PRELUDE);
        host.run("res.setPath('" + dir +
                 "') "
                 "res.createSpriteSheet('art/blocks.dat') res.createCompoSpriteSet('art/houses.dat')");
        host.run(R"(
            createBox("b", "wood", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
            createCircle("c", "house", 3, 0, 0.5, 1, 0, 0, true, false, 0)
            setTexture("b", "blocks")
        )");
    }

    game::Resources& registry() { return res.resources(); }
};

TEST_F(ObjectSpritesTest, ReleasedSheetAndSetLeaveObjectsDrawable) {
    RenderObjectData& b = host.object("b");
    RenderObjectData& c = host.object("c");
    ASSERT_EQ(b.sprite, registry().getSprite("wood"));
    ASSERT_TRUE(c.usesCompoSprite);
    ASSERT_EQ(c.compoSprite, registry().getCompoSprite("house"));
    lang::Ptr<gr::Image> image = registry().spriteSheet("blocks")->image();
    ASSERT_EQ(b.texture, image);

    host.run("res.releaseCompoSpriteSet('houses') res.releaseSpriteSheet('blocks')");
    ASSERT_EQ(nullptr, registry().getSprite("wood"));
    ASSERT_EQ(nullptr, registry().getCompoSprite("house"));
    host.frames(3, 1.0f / 60.0f);

    // The sheet is gone; what the objects hold is not.
    EXPECT_EQ(nullptr, b.sprite->sheet());
    EXPECT_EQ(20, b.sprite->width());
    EXPECT_EQ(3, b.sprite->pivotY());
    EXPECT_EQ(30, c.compoSprite->width()); // wood from -2 (its pivot), rock to 28
    EXPECT_EQ(64, b.texture->width());
    b.sprite->draw(&context, b.renderX, b.renderY, game::TOP, game::LEFT);
    c.compoSprite->draw(&context, c.renderX, c.renderY, game::TOP, game::LEFT);
    ASSERT_EQ(3u, context.draws.size()); // the sprite, then the two parts
    EXPECT_EQ(20.0f, context.draws[0].w);
    EXPECT_EQ(8.0f, context.draws[2].w);

    // The objects were the last holders: once they go, so do the sprites and
    // their hold on the image.
    host.run("removeObject('b') removeObject('c')");
    EXPECT_EQ(1, image->references());
}

TEST_F(ObjectSpritesTest, ReloadKeepsTheOldSpriteUntilSetAgain) {
    RenderObjectData& b = host.object("b");
    lang::Ptr<game::Sprite> old = b.sprite;
    lang::Ptr<gr::Image> oldImage = b.texture;

    host.run("res.createSpriteSheet('art/blocks.dat', true)");
    game::Sprite* fresh = registry().getSprite("wood");
    ASSERT_NE(nullptr, fresh);
    ASSERT_NE(old, fresh);
    EXPECT_EQ(old, b.sprite);
    EXPECT_EQ(nullptr, b.sprite->sheet());
    host.frames(2, 1.0f / 60.0f);
    b.sprite->draw(&context, b.renderX, b.renderY, game::TOP, game::LEFT);
    EXPECT_EQ(1u, context.draws.size());

    host.run(R"(setSprite("b", "wood") setTexture("b", "blocks"))");
    EXPECT_EQ(fresh, b.sprite);
    EXPECT_EQ(b.texture, registry().spriteSheet("blocks")->image());
    EXPECT_NE(oldImage, b.texture);
    // Besides this test only the house composite, made from the old sheet,
    // still holds the old sprite.
    EXPECT_EQ(2, old->references());
}

} // namespace
