// The game pass through the scripts: z order as the hash table iterates it,
// mirrored and scaled objects, composite objects, the launch trails under the
// first bird, the masked-image batch per z order, and the composite-sprite
// and textured-rectangle calls.
#include "support/gamelayer/DrawingTestGame.h"

#include "gamelayer/drawing/GameView.h"
#include "gamelayer/drawing/MaskedImage.h"
#include "gamelayer/drawing/Trajectories.h"

#include <string>
#include <vector>

namespace {

using drawing_test::DrawingTest;
using drawing_test::ImageDraw;
using drawing_test::PrimitiveDraw;

// Adds object helpers on top of DrawingTest, whose context holds the recorded image draws and
// primitives.
class GameDrawingTest : public DrawingTest {
protected:
    // A static box of the "block" sprite (40 x 20, pivot 20, 10) at x, 10.
    void block(const std::string& name, float x, float z, const char* extra = "") {
        // Builds one createBox call with the z order as its last argument. extra is appended as
        // further statements in the same chunk, so it can adjust the new object before anything
        // draws.
        run("createBox('" + name + "', 'block', " + std::to_string(x) + ", 10, 2, 1, 0, 0.5, 0, true, false, " +
            std::to_string(z) + ") " + extra);
    }
    // The window x of each draw's pivot, in draw order.
    std::vector<float> pivotXs(const std::vector<ImageDraw>& draws) {
        // Applies the draw state as these tests read it: (x + pivot + translation) * scale. For
        // the mirrored block below this is (-120 + 20 + 15) * -3 = 255.
        std::vector<float> xs;
        for (const ImageDraw& d : draws)
            xs.push_back((d.x + d.state.pivot[0] + d.state.translation[0]) * d.state.scale[0]);
        return xs;
    }
};

TEST_F(GameDrawingTest, ZOrdersComeInTheOrderOfTheirBuckets) {
    // x tells the objects apart: z 5 at 1, z 0 at 2, z 12 at 3, z -1 at 4, z 22 at 5.
    block("five", 1, 5.7f);
    block("zero", 2, 0);
    block("twelve", 3, 12);
    block("minusOne", 4, -1);
    block("twentyTwo", 5, 22);
    // 0.9 loses its fraction and joins z 0 after 'zero', just as 5.7 joins bucket 5.
    block("zeroAgain", 6, 0.9f);
    run("drawGameNative()");
    // z 0 (both, in creation order), 5, 12; -1 lands in bucket 21, before 22.
    EXPECT_EQ((std::vector<float>{40, 120, 20, 60, 80, 100}), pivotXs(drawsOf("block")));
}

TEST_F(GameDrawingTest, MirroredObjectWithScaleTwoIsDrawnAtMinusOneHundred) {
    // The expected scales of ±3 are the world scale 1.5 times the object's 2, with x negated by
    // the mirroring that the test's name describes.
    block("m", 10, 0, "setObjectParameter('m', 5, 2) setObjectParameter('m', 8, 1)");
    run("setWorldScale(1.5) setTopLeft(30, 40) drawGameNative()");
    std::vector<ImageDraw> draws = drawsOf("block");
    ASSERT_EQ(1u, draws.size());
    const ImageDraw& d = draws[0];
    EXPECT_FLOAT_EQ(-100.0f, d.x + 20); // anchored at the pivot (20, 10)
    EXPECT_FLOAT_EQ(-3.0f, d.state.scale[0]);
    EXPECT_FLOAT_EQ(3.0f, d.state.scale[1]);
    EXPECT_FLOAT_EQ(15.0f, d.state.translation[0]); // -1 * -30 / 2
    // This matches -40 / 2: the top-left y divided by the object's scale, without the mirror's
    // sign.
    EXPECT_FLOAT_EQ(-20.0f, d.state.translation[1]);
    // On the screen: 1.5 * (200 - 30).
    EXPECT_FLOAT_EQ(255.0f, pivotXs(draws)[0]);
}

TEST_F(GameDrawingTest, RotationFollowsTheObjectUnlessMirroredOrUnrotated) {
    block("turned", 1, 0, "setRotation('turned', 0.5)");
    block("mirrored", 2, 0, "setRotation('mirrored', 0.5) setObjectParameter('mirrored', 8, 1)");
    block("upright", 3, 0, "setRotation('upright', 0.5) setObjectParameter('upright', 10, 1)");
    run("drawGameNative()");
    std::vector<ImageDraw> draws = drawsOf("block");
    ASSERT_EQ(3u, draws.size());
    EXPECT_NEAR(0.5f, draws[0].state.angle, 1e-5f);
    // The mirroring parameter 8 negates the angle; parameter 10 set to 1 on 'upright' gives 0
    // whatever the rotation.
    EXPECT_NEAR(-0.5f, draws[1].state.angle, 1e-5f);
    EXPECT_FLOAT_EQ(0.0f, draws[2].state.angle);
    // Rotation leaves the pivot x at the sprite's own 20.
    EXPECT_FLOAT_EQ(20.0f, draws[0].state.pivot[0]);
}

TEST_F(GameDrawingTest, CompositeObjectsDrawEachPartAboutTheObjectsPosition) {
    // At world (10, 5) the object stands at game pixels (200, 100), 20 per unit; the camera's x of
    // 50 is not yet applied to the coordinates.
    run("createBox('h', 'house', 10, 5, 2, 1, 0, 0.5, 0, true, false, 0) setTopLeft(50, 0) drawGameNative()");
    ASSERT_EQ(2u, context.draws.size());
    const ImageDraw& tile = context.draws[0];
    const ImageDraw& deco = context.draws[1];
    // The tile's pivot (0, 50) on the origin, the deco's (10, 10) 30 across and 10 up.
    EXPECT_FLOAT_EQ(200.0f, tile.x);
    EXPECT_FLOAT_EQ(50.0f, tile.y);
    EXPECT_FLOAT_EQ(0.0f, tile.state.pivot[0]);
    EXPECT_FLOAT_EQ(50.0f, tile.state.pivot[1]);
    EXPECT_FLOAT_EQ(220.0f, deco.x);
    EXPECT_FLOAT_EQ(80.0f, deco.y);
    // Both pivots fall on the object's position.
    EXPECT_FLOAT_EQ(200.0f, deco.x + deco.state.pivot[0]);
    EXPECT_FLOAT_EQ(100.0f, deco.y + deco.state.pivot[1]);
    // The camera's top-left x of 50 is carried as translation -50 instead of being folded into the
    // coordinates.
    EXPECT_FLOAT_EQ(-50.0f, deco.state.translation[0]);
}

TEST_F(GameDrawingTest, AMirroredCompositeObjectIsTheMirrorImageAboutItsPosition) {
    run("createBox('h', 'house', 10, 5, 2, 1, 0, 0.5, 0, true, false, 0) setTopLeft(50, 0) drawGameNative()");
    const std::vector<ImageDraw> upright = context.draws;
    // Clears the recorded draws so that the second pass is counted on its own.
    context.forget();
    run("setObjectParameter('h', 8, 1) drawGameNative()");
    ASSERT_EQ(2u, upright.size());
    ASSERT_EQ(2u, context.draws.size());
    // The object stands at 200 - 50 = 150 on the screen; each part's centre
    // moves to the other side of it, and the parts are drawn flipped.
    auto centreX = [](const ImageDraw& d) { return (d.x + d.w / 2 + d.state.translation[0]) * d.state.scale[0]; };
    auto centreY = [](const ImageDraw& d) { return (d.y + d.h / 2 + d.state.translation[1]) * d.state.scale[1]; };
    for (size_t part = 0; part < 2; ++part) {
        SCOPED_TRACE(part);
        const ImageDraw& mirrored = context.draws[part];
        // Reflecting about 150 sends x to 2 * 150 - x, hence 300 minus the upright centre; the
        // deco's 180 becomes 120.
        EXPECT_FLOAT_EQ(300.0f - centreX(upright[part]), centreX(mirrored));
        EXPECT_FLOAT_EQ(centreY(upright[part]), centreY(mirrored));
        EXPECT_LT(mirrored.state.scale[0], 0.0f);
    }
    EXPECT_FLOAT_EQ(180.0f, centreX(upright[1])); // the deco, 30 right of the object
}

TEST_F(GameDrawingTest, TrailsLieUnderTheFirstBirdAndCycleTheirSprites) {
    block("below", 1, 0);
    // The circle sits at z 5, between the z 0 block and the z 12 block.
    run("createCircle('bird', 'ball', 2, 10, 0.4, 1, 0.5, 0, true, true, 5)");
    block("above", 3, 12);
    run("startNewTrajectory()");
    // Five points on trail 1, at x 0 to 40.
    for (int i = 0; i < 5; ++i)
        run("addToTrajectory(1, " + std::to_string(i * 10) + ", 0)");
    // One point on trail 3 and one puff on trail 1.
    run("addToTrajectory(3, 0, 50) addPuffToTrajectory(1, 7, 7)");
    run("drawGameNative()");
    std::vector<std::string> order;
    // Each draw is named by matching its uv top-left, scaled to the 256-pixel sheet, against the
    // sheet's sprite origins.
    for (const ImageDraw& d : context.draws) {
        for (const drawing_test::SpriteSpec& s : drawing_test::SHEET)
            if (d.uv[0] * 256 == s.x && d.uv[1] * 256 == s.y)
                order.push_back(s.name);
    }
    // Trail 1's five points cycle three sprites as 1, 2, 3, 1, 2. Its puff follows as
    // BIRD_SPECIAL, and trail 3's single point restarts the cycle at 1. All of this comes after
    // the z 0 block and before the ball.
    EXPECT_EQ((std::vector<std::string>{"block", "TRAIL_WHITE_1", "TRAIL_WHITE_2", "TRAIL_WHITE_3", "TRAIL_WHITE_1",
                                        "TRAIL_WHITE_2", "BIRD_SPECIAL", "TRAIL_WHITE_1", "ball", "block"}),
              order);
    // Trail sprites carry no rotation.
    EXPECT_FLOAT_EQ(0.0f, context.draws[1].state.angle);
}

TEST_F(GameDrawingTest, TrajectoryListsSwapEmptyAndRefuseOtherTrailNumbers) {
    Trajectories& t = lua->trajectories();
    // Before any startNewTrajectory, trail 2 lands in slot 1, which fits slot = base + n - 1 with
    // base 0.
    run("addToTrajectory(2, 1, 1) addPuffToTrajectory(3, 1, 1)");
    EXPECT_EQ(1, t.trail(1).size());
    run("startNewTrajectory() addToTrajectory(1, 5, 5)");
    // The base has moved to 3, and trail 1 now fills slot 3 = 3 + 1 - 1.
    EXPECT_EQ(3, t.base());
    EXPECT_EQ(1, t.trail(1).size()); // the previous throw stays
    EXPECT_EQ(1, t.trail(3).size());
    // After two more starts, no slot keeps a point or a puff.
    run("startNewTrajectory() startNewTrajectory()");
    for (int slot = 0; slot < Trajectories::SLOTS; ++slot) {
        EXPECT_EQ(0, t.trail(slot).size());
        EXPECT_EQ(0, t.puffs(slot).size());
    }
    // Each refused call must name its function and the trail number read as an integer, so 0.5
    // shows as 0; the trailing space keeps a longer number from matching.
    struct Case {
        const char* call;
        const char* function;
        const char* number;
    } cases[] = {
        {"addToTrajectory(4, 0, 0)", "addToTrajectory", "trail 4 "},
        {"addToTrajectory(0.5, 0, 0)", "addToTrajectory", "trail 0 "},
        {"addPuffToTrajectory(-1, 0, 0)", "addPuffToTrajectory", "trail -1 "},
    };
    for (const Case& c : cases) {
        std::string message = error(c.call);
        EXPECT_NE(std::string::npos, message.find(c.function)) << message;
        EXPECT_NE(std::string::npos, message.find(c.number)) << message;
    }
}

TEST_F(GameDrawingTest, LoadingALevelEmptiesTheTrails) {
    // Each listed script is written empty so the level load has a file to read for every one.
    for (const char* file :
         {"materials", "damagefactors", "pigs", "levelgoals", "scoreobjects", "birds", "blocks_hazard", "blocks_wood",
          "blocks_stone", "blocks_glass", "blocks_misc", "blocks_static", "blocks_staticfragile", "blocks_decorations",
          "themes", "groups", "particles"})
        game.writeScript(std::string(file) + ".lua", "");
    // The level script only names itself, which lets the check below confirm the load went
    // through.
    game.writeScript("lvl.lua", "filename = 'lvl.lua' world = {}");
    // Points and puffs sit in two different bases, so the load must clear both.
    run("addToTrajectory(1, 1, 1) startNewTrajectory() addPuffToTrajectory(2, 1, 1)");
    // The path is given without the .lua extension.
    run("loadLevel('" + game.folder + "/scripts/lvl')");
    EXPECT_EQ("lvl.lua", eval("loadedObjects.filename"));
    for (int slot = 0; slot < Trajectories::SLOTS; ++slot) {
        EXPECT_EQ(0, lua->trajectories().trail(slot).size());
        EXPECT_EQ(0, lua->trajectories().puffs(slot).size());
    }
}

TEST_F(GameDrawingTest, MaskedBlocksOfOneZOrderShareOnePrimitiveAndTheirEdges) {
    // Two blocks touching at x = 120 game pixels, one z order; a third alone in another.
    block("a", 5, 3, "setTexture('a', 'sheet')");
    block("b", 7, 3, "setTexture('b', 'sheet')");
    block("c", 9, 4, "setTexture('c', 'sheet')");
    run("setTopLeft(37, 11) setWorldScale(1.25) drawGameNative()");
    // One primitive per z order: 12 vertices for a and b as two 6-vertex quads, and 6 for c.
    ASSERT_EQ(2u, context.primitives.size());
    const PrimitiveDraw& pair = context.primitives[0];
    ASSERT_EQ(12, pair.vertices);
    EXPECT_EQ(6, context.primitives[1].vertices);
    // Entry 1 of a is its top-right corner, entry 0 of b its top-left one.
    auto mask = [&](int entry, int axis) { return pair.tex0[size_t(entry) * 4 + axis]; };
    EXPECT_FLOAT_EQ(mask(1, 0), mask(6, 0));
    EXPECT_FLOAT_EQ(mask(1, 1), mask(6, 1));
    // A mask coordinate is the game pixel divided by 256, whatever the camera.
    EXPECT_FLOAT_EQ(120.0f / 256, mask(1, 0));
    EXPECT_FLOAT_EQ(210.0f / 256, mask(5, 1)); // a's bottom-right corner, 10 below its centre at 200
    // The sprite's own coordinates on set 1: "block" is (0, 64, 40, 20) of the 256 x 256 sheet.
    EXPECT_FLOAT_EQ(40.0f / 256, pair.tex1[1 * 4]);
    EXPECT_FLOAT_EQ(84.0f / 256, pair.tex1[5 * 4 + 1]);
    // Positions follow the camera: a's top-left at 1.25 * (80 - 37), 1.25 * (190 - 11) in a 640 x 480 window.
    EXPECT_NEAR(1.25f * 43 * 2 / 640 - 1, pair.positions[0], 1e-5f);
    // y is flipped: 1 minus 1.25 * 179 * 2 / 480.
    EXPECT_NEAR(1 - 1.25f * 179 * 2 / 480, pair.positions[1], 1e-5f);
    EXPECT_FLOAT_EQ(0.001f, pair.positions[2]);

    // The mask stays with the world when the camera moves.
    std::vector<float> before = pair.tex0;
    context.forget();
    run("setTopLeft(-200, 0) setWorldScale(0.5) drawGameNative()");
    ASSERT_FALSE(context.primitives.empty());
    EXPECT_EQ(before, context.primitives[0].tex0);
    // The batch is emptied once it has been drawn.
    EXPECT_TRUE(lua->maskedImage().empty());
}

TEST_F(GameDrawingTest, MaskedQuadsWhollyOffTheScreenAreSkipped) {
    block("away", -20, 2, "setTexture('away', 'sheet')");  // right edge at -380 game pixels
    // edge is centred at 10 pixels and spans -10 to 30, so its left vertex falls below -1 in clip
    // space while away is dropped entirely.
    block("edge", 0.5f, 2, "setTexture('edge', 'sheet')"); // straddles the left edge
    run("drawGameNative()");
    ASSERT_EQ(1u, context.primitives.size());
    EXPECT_EQ(6, context.primitives[0].vertices);
    EXPECT_LT(context.primitives[0].positions[0], -1.0f);
    // The primitive uses one pass, with both the base texture and the mask bound.
    const auto* shader = static_cast<const drawing_test::RecordingShader*>(context.primitives[0].shader);
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(1, shader->passes);
    EXPECT_NE(nullptr, shader->textures.at("BASEMAP"));
    EXPECT_NE(nullptr, shader->textures.at("BASEMAP1"));
    ASSERT_FALSE(context.shaderNames.empty());
    const std::string& effect = context.shaderNames[0];
    // Only the last 31 characters are compared, so the folder in front of the effect name doesn't
    // matter.
    EXPECT_EQ("/shaders/2d-sprite-alpha-masked", effect.substr(effect.size() - 31)) << effect;
}

TEST_F(GameDrawingTest, CompoSpriteAtAPointKeepsTheRestOfTheState) {
    // The 'house' parts are placed at the point minus their pivots, while setRenderState's
    // translation of 10 and scale of 2 stay in the state; 'nothing' draws nothing.
    run("setRenderState(10, 20, 2, 2) drawCompoSprite('house', 5, 6) drawCompoSprite('nothing', 0, 0)");
    ASSERT_EQ(2u, context.draws.size());
    EXPECT_FLOAT_EQ(5.0f, context.draws[0].x);
    // 6 - 50: the tile's pivot y is 50.
    EXPECT_FLOAT_EQ(-44.0f, context.draws[0].y);
    // 5 + 20 and 6 - 20 for the deco, whose pivot is (-20, 20).
    EXPECT_FLOAT_EQ(25.0f, context.draws[1].x);
    EXPECT_FLOAT_EQ(-14.0f, context.draws[1].y);
    EXPECT_FLOAT_EQ(-20.0f, context.draws[1].state.pivot[0]);
    EXPECT_FLOAT_EQ(20.0f, context.draws[1].state.pivot[1]);
    EXPECT_FLOAT_EQ(10.0f, context.draws[1].state.translation[0]);
    EXPECT_FLOAT_EQ(2.0f, context.draws[1].state.scale[1]);
}

TEST_F(GameDrawingTest, TexturedRectScrollsTheSheetWithTheCamera) {
    run("setRenderState(5, 5, 3, 3) setTopLeft(300, 40)");
    // 'nothing' adds no rect, so only the 'deco' call is recorded.
    run("drawTexturedRect('deco', 10.7, 20.2, 110.9, 70, true) drawTexturedRect('nothing', 0, 0, 9, 9, false)");
    ASSERT_EQ(1u, context.imageRects.size());
    const drawing_test::ImageRect& r = context.imageRects[0];
    EXPECT_EQ((std::vector<float>{256, 256, 200, 40}), std::vector<float>(r.texRect, r.texRect + 4));
    // The position is truncated (10.7 to 10, 20.2 to 20), while the size is taken before
    // truncating: 110.9 - 10.7 = 100.2 gives 100, and 70 - 20.2 = 49.8 gives 49.
    EXPECT_EQ(10, r.x);
    EXPECT_EQ(20, r.y);
    EXPECT_EQ(100, r.w);
    EXPECT_EQ(49, r.h);
    // Afterwards the world scale is 1, and the 2D state's translation and scale equal a fresh
    // DrawState2D's, even though setRenderState had set 5 and 3.
    EXPECT_FLOAT_EQ(1.0f, lua->view().worldScale());
    gr::DrawState2D defaults;
    EXPECT_EQ(defaults.translation[0], context.get2DState()->translation[0]);
    EXPECT_EQ(defaults.scale[0], context.get2DState()->scale[0]);
}

} // namespace
