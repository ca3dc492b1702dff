// Themes through the scripts: the theme read from blockTable, the parallax and
// scrolling of the tiled layers, decoration sprites, the ground under the
// foreground, and clear errors for indices outside the layers.
#include "support/gamelayer/DrawingTestGame.h"

#include "gamelayer/drawing/GameView.h"
#include "gamelayer/drawing/Themes.h"

#include <cmath>
#include <string>

namespace {

using drawing_test::DrawingTest;
using drawing_test::ImageDraw;
using drawing_test::screenX;

// Each layer entry lists, by position, a name, a sprite name, then parallax, layer scale and
// scroll speed; meadow is the full theme, drift and still exercise scrolling, loose holds text and
// missing values, and noGround, badList and badLayer each break exactly one field, so each error
// names one theme key.
const char* const THEMES = R"(
    blockTable = { themes = {
        meadow = {
            skyColor = { r = 120, g = 190, b = 235 }, groundColor = { r = 90, g = 150, b = 60 },
            bgLayers = { { "hills", "tile", 0.5 }, { "clouds", "tile", 1, 2, 3 } },
            fgLayers = { { "grass", "front" } },
        },
        drift = { skyColor = { r = 0, g = 0, b = 0 }, groundColor = { r = 0, g = 0, b = 0 },
                  bgLayers = { { "drift", "tile", 0.5, 1, 1 } } },
        still = { skyColor = { r = 0, g = 0, b = 0 }, groundColor = { r = 0, g = 0, b = 0 },
                  bgLayers = { { "still", "tile", 0, 1, 5 } } },
        bare = { skyColor = { r = 1, g = 2, b = 3 }, groundColor = { r = 90, g = 150, b = 60 } },
        noGround = { skyColor = { r = 1, g = 2, b = 3 } },
        loose = { skyColor = { r = "120", b = 235 }, groundColor = { r = 1, g = "2.5", b = 3 },
                  bgLayers = { { "only a name" }, { "hills", "tile", "0.5" } } },
        badList = { skyColor = { r = 1, g = 2, b = 3 }, groundColor = { r = 1, g = 2, b = 3 }, fgLayers = 5 },
        badLayer = { skyColor = { r = 1, g = 2, b = 3 }, groundColor = { r = 1, g = 2, b = 3 },
                     bgLayers = { { "hills", "tile" }, "clouds" } },
    } }
)";

// Each test starts from a fresh fixture with blockTable loaded but no theme set, so a test must
// call setTheme or applyTheme before reading layers.
class ThemesTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        // Runs after the base SetUp so the script state it writes into already exists.
        run(THEMES);
    }
    Themes& themes() { return lua->themes(); }
    // Window x of the left edge of every tile drawn by one background pass.
    std::vector<float> tileLefts() {
        // Clears the draws recorded so far, so only this pass's tiles are counted.
        context.forget();
        run("drawBackgroundNative()");
        std::vector<float> lefts;
        for (const ImageDraw& d : drawsOf("tile"))
            lefts.push_back(screenX(d));
        return lefts;
    }
};

// The sprite sizes come from the loaded sprites: tile is 100 wide, front is 128 by 32 with pivot y
// 8, and the ground test below relies on these numbers.
TEST_F(ThemesTest, SetThemeReadsColoursLayersAndSpriteSizes) {
    run("setTheme('meadow')");
    const auto& bg = themes().backgroundLayers();
    ASSERT_EQ(2, bg.size());
    EXPECT_EQ(lang::String("hills"), bg[0].name);
    EXPECT_EQ(lang::String("tile"), bg[0].spriteName);
    EXPECT_EQ(100, bg[0].width);
    EXPECT_EQ(0, bg[0].pivotX);
    EXPECT_FLOAT_EQ(0.5f, bg[0].parallax);
    EXPECT_FLOAT_EQ(1.0f, bg[0].layerScale);
    // A layer entry with only three values gets layer scale 1 and scroll speed 0.
    EXPECT_FLOAT_EQ(0.0f, bg[0].scrollSpeed);
    EXPECT_FLOAT_EQ(1.0f, bg[1].parallax);
    EXPECT_FLOAT_EQ(2.0f, bg[1].layerScale);
    EXPECT_FLOAT_EQ(3.0f, bg[1].scrollSpeed);
    const auto& fg = themes().foregroundLayers();
    ASSERT_EQ(1, fg.size());
    EXPECT_EQ(32, fg[0].height);
    EXPECT_EQ(128, fg[0].width);
    EXPECT_EQ(8, fg[0].pivotY);

    run("drawBackgroundNative()");
    // The sky colour is packed as 0x00RRGGBB: 120, 190 and 235 are 0x78, 0xBE and 0xEB.
    EXPECT_EQ(0x0078BEEBu, lua->backgroundColour());
}

TEST_F(ThemesTest, ThemesThatCannotBeReadRaiseErrorsNamingThem) {
    run("setTheme('meadow')");
    struct Case {
        const char* call;
        const char* mentions;
    } cases[] = {
        {"setTheme('nowhere')", "nowhere"},
        {"setTheme('noGround')", "groundColor"},
        {"setTheme('badList')", "fgLayers"},
        {"setTheme('badLayer')", "bgLayers[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::string message = error(c.call);
        EXPECT_NE(std::string::npos, message.find(c.mentions)) << message;
    }
    // The theme set before stays.
    EXPECT_EQ(2, themes().backgroundLayers().size());
    run("blockTable = nil");
    // With no blockTable at all, the error still names the requested theme.
    EXPECT_NE(std::string::npos, error("setTheme('meadow')").find("meadow"));
}

// Values read as every script value the engine reads: a missing channel is 0,
// numeric text is its number, a missing name is "" and its sprite draws nothing.
TEST_F(ThemesTest, ThemeValuesReadAsScriptValues) {
    run("setTheme('loose')");
    // Index 1 is green; the text "2.5" is read as the number 2.5.
    EXPECT_FLOAT_EQ(2.5f, themes().groundColour()[1]);
    const auto& bg = themes().backgroundLayers();
    ASSERT_EQ(2, bg.size());
    EXPECT_EQ(lang::String("only a name"), bg[0].name);
    EXPECT_EQ(lang::String(""), bg[0].spriteName);
    EXPECT_EQ(nullptr, bg[0].sprite.get());
    EXPECT_FLOAT_EQ(0.5f, bg[1].parallax);
    run("drawBackgroundNative()");
    // Sky r is the text "120", g is missing and so 0, b is 235, giving 0x78, 0x00, 0xEB.
    EXPECT_EQ(0x007800EBu, lua->backgroundColour());
    // The second layer, whose parallax is the text "0.5", still draws its tiles.
    EXPECT_FALSE(drawsOf("tile").empty());
}

TEST_F(ThemesTest, HalfParallaxLayerMovesHalfAsFastAsTheCamera) {
    themes().applyTheme([] {
        ThemeDef def;
        def.background.add({"hills", "tile", 0.5f, 1.0f, 0.0f});
        return def;
    }());
    for (float camera : {0.0f, 60.0f, 130.0f, -70.0f}) {
        SCOPED_TRACE(camera);
        lua->view().setTopLeft(camera, 0);
        std::vector<float> lefts = tileLefts();
        ASSERT_FALSE(lefts.empty());
        // The tile grid is shifted by half the camera's movement...
        for (float left : lefts) {
            // The double fmod keeps the phase in [0, 100) for negative lefts; e.g. camera 60 moves
            // the grid 30 pixels left, so lefts are -30, 70, … and each phase is 0. Values just
            // under 100 are float rounding of 0.
            float phase = std::fmod(std::fmod(left + camera * 0.5f, 100.0f) + 100.0f, 100.0f);
            EXPECT_TRUE(phase < 1e-3f || phase > 100.0f - 1e-3f) << left;
        }
        // ...and covers the window.
        EXPECT_LE(lefts.front(), 0.0f);
        // The window is 640 pixels wide, so the last tile must reach at least that far.
        EXPECT_GE(lefts.back() + 100.0f, 640.0f);
    }
}

TEST_F(ThemesTest, ScrollSpeedDriftsOneUnitPerPassAndWrapsAfterTwoWidths) {
    run("setTheme('drift')");
    const ThemeLayer& layer = themes().backgroundLayers()[0];
    run("drawBackgroundNative()");
    // Scroll speed 1 adds one unit per background pass.
    EXPECT_FLOAT_EQ(1.0f, layer.scrollOffset);
    for (int i = 1; i < 199; ++i)
        run("drawBackgroundNative()");
    EXPECT_FLOAT_EQ(199.0f, layer.scrollOffset);
    run("drawBackgroundNative()");
    // The 200th pass reaches 200, two tile widths, and wraps to 0.
    EXPECT_FLOAT_EQ(0.0f, layer.scrollOffset);
    // The tiles follow the drift at the layer's parallax: one unit moves them half a pixel.
    std::vector<float> lefts = tileLefts();
    ASSERT_FALSE(lefts.empty());
    // tileLefts runs one more pass, so the offset is 1 again; at parallax 0.5 that is half a
    // pixel, and the first tile starts at -100.5.
    EXPECT_NEAR(-100.5f, lefts.front(), 1e-3f);
    // drawLayer shows the layer where it is without moving it on.
    run("drawLayer(0)");
    EXPECT_FLOAT_EQ(1.0f, layer.scrollOffset);
}

TEST_F(ThemesTest, TilesCoverTheWindowAtEveryScale) {
    const struct { float worldScale, layerScale; } cases[] = {{0.5f, 1}, {2, 1}, {1, 0.5f}, {1.5f, 2}, {0.25f, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.worldScale) + " " + std::to_string(c.layerScale));
        themes().applyTheme([&] {
            ThemeDef def;
            def.background.add({"hills", "tile", 1.0f, c.layerScale, 0.0f});
            return def;
        }());
        lua->view().setTopLeft(37, 0);
        lua->view().setWorldScale(c.worldScale);
        std::vector<float> lefts = tileLefts();
        ASSERT_FALSE(lefts.empty());
        // Tile side on screen, e.g. 100 * 3 * 0.25 = 75 pixels.
        const float side = 100 * c.layerScale * c.worldScale;
        // Side by side, from the left edge of the window past its right edge,
        // and none wholly beyond it.
        for (size_t i = 1; i < lefts.size(); ++i)
            EXPECT_NEAR(side, lefts[i] - lefts[i - 1], 1e-3f);
        EXPECT_LE(lefts.front(), 0.0f);
        EXPECT_GE(lefts.back() + side, 640.0f);
        // No tile lies wholly past the right edge, so the pass draws none it does not need.
        EXPECT_LT(lefts.back(), 640.0f);
    }
}

TEST_F(ThemesTest, ForegroundLayersScrollAtTheForegroundPass) {
    themes().applyTheme([] {
        ThemeDef def;
        def.background.add({"hills", "tile", 1.0f, 1.0f, 0.0f});
        def.foreground.add({"waves", "front", 1.0f, 1.0f, 2.0f});
        return def;
    }());
    const ThemeLayer& waves = themes().foregroundLayers()[0];
    auto frontLefts = [&] {
        context.forget();
        run("drawForegroundNative()");
        std::vector<float> lefts;
        for (const ImageDraw& d : drawsOf("front"))
            lefts.push_back(screenX(d));
        return lefts;
    };
    std::vector<float> first = frontLefts();
    EXPECT_FLOAT_EQ(2.0f, waves.scrollOffset);
    // Index 1 is the foreground layer here, since indices count the background layers first.
    run("drawBackgroundNative() drawLayer(1)");
    EXPECT_FLOAT_EQ(2.0f, waves.scrollOffset) << "only the foreground pass moves it";
    std::vector<float> second = frontLefts();
    EXPECT_FLOAT_EQ(4.0f, waves.scrollOffset);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    // Parallax 1 and two more units of offset move the foreground tiles two pixels left.
    EXPECT_FLOAT_EQ(first[0] - 2, second[0]);
}

// drawLayer shows one layer as the camera sees the world: the tiles and the
// decorations move with the whole camera whatever the layer's parallax.
TEST_F(ThemesTest, DrawLayerFollowsTheWholeCamera) {
    // With parallax 0.5 the background pass would see this layer at camera x 65.
    run("setTheme('meadow') setTopLeft(130, 20)"); // layer 0 has parallax 0.5
    run("createThemeSprite('sun', 'deco', 100, 0, 1, 1, 0, 0, 0, false)");
    context.forget();
    run("drawLayer(0)");
    std::vector<ImageDraw> tiles = drawsOf("tile");
    ASSERT_FALSE(tiles.empty());
    for (const ImageDraw& d : tiles) {
        // drawLayer puts the camera in the image positions, not in the render translation along x;
        // along y the translation is the negated camera y.
        EXPECT_FLOAT_EQ(0.0f, d.state.translation[0]);
        EXPECT_FLOAT_EQ(-20.0f, d.state.translation[1]);
        float phase = std::fmod(std::fmod(screenX(d) + 130, 100.0f) + 100.0f, 100.0f);
        EXPECT_TRUE(phase < 1e-3f || phase > 100.0f - 1e-3f) << screenX(d);
    }
    EXPECT_LE(screenX(tiles.front()), 0.0f);
    EXPECT_GE(screenX(tiles.back()) + 100, 640.0f);
    auto sunPivotX = [&] {
        std::vector<ImageDraw> suns = drawsOf("deco");
        EXPECT_EQ(1u, suns.size());
        const ImageDraw& d = suns.at(0);
        return (d.x + d.state.pivot[0] + d.state.translation[0]) * d.state.scale[0];
    };
    // Decoration x 100 less the whole camera x 130.
    EXPECT_FLOAT_EQ(100.0f - 130.0f, sunPivotX());
    // The background pass moves the same decoration at the layer's parallax.
    context.forget();
    run("drawBackgroundNative()");
    // 130 * 0.5 = 65, so the same decoration lands 35 pixels right.
    EXPECT_FLOAT_EQ(100.0f - 65.0f, sunPivotX());
}

TEST_F(ThemesTest, LayerWithoutParallaxStaysOnTheScreen) {
    run("setTheme('still')");
    std::vector<float> first;
    // -1e6 checks that a huge camera offset still yields finite positions identical to the first
    // ones.
    for (float camera : {0.0f, 333.0f, -1e6f}) {
        SCOPED_TRACE(camera);
        lua->view().setTopLeft(camera, 0);
        std::vector<float> lefts = tileLefts();
        for (float left : lefts)
            ASSERT_TRUE(std::isfinite(left));
        if (first.empty())
            first = lefts;
        EXPECT_EQ(first, lefts);
        // Despite its scroll speed of 5, a layer with parallax 0 is never scrolled.
        EXPECT_FLOAT_EQ(0.0f, themes().backgroundLayers()[0].scrollOffset);
    }
    EXPECT_FALSE(first.empty());
}

TEST_F(ThemesTest, LayerIndicesOutsideTheLayersAreScriptErrors) {
    // Layers 0 and 1 are background and layer 2 is the foreground, so 3 is the first invalid
    // index.
    run("setTheme('meadow')"); // two background layers, one foreground layer
    struct Case {
        const char* call;
        const char* function;
        const char* index;
    } cases[] = {
        {"createThemeSprite('s', 'deco', 0, 0, 1, 1, 0, 3, 0, false)", "createThemeSprite", " 3 "},
        {"createThemeSprite('s', 'deco', 0, 0, 1, 1, 0, -1, 0, false)", "createThemeSprite", " -1 "},
        {"removeThemeSprite('s', 7)", "removeThemeSprite", " 7 "},
        {"modifyThemeSprite('s', 0, 0, 1, 1, 0, 4.5)", "modifyThemeSprite", " 4 "},
        {"setThemeSprite('s', 'deco', 1e12)", "setThemeSprite", " 2147483647 "},
        {"drawLayer(6)", "drawLayer", " 3 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        std::string message = error(c.call);
        EXPECT_NE(std::string::npos, message.find(c.function)) << message;
        EXPECT_NE(std::string::npos, message.find(c.index)) << message;
    }
    // One past the end wraps to the first layer once.
    context.forget();
    run("drawLayer(3)");
    EXPECT_FALSE(drawsOf("tile").empty());
    // 2.9 is layer 2, the foreground layer.
    run("createThemeSprite('s', 'deco', 0, 0, 1, 1, 0, 2.9, 0, false)");
    // The fractional index is cut to 2, not rounded to 3.
    EXPECT_EQ(1, themes().foregroundLayers()[0].sprites.size());
}

TEST_F(ThemesTest, DecorationSpritesAreMirroredScaledAndTurned) {
    // Physics scale 2, world scale 1.5 and camera (100, 20) all feed the numbers checked below.
    run("setTheme('meadow') setPhysicsSimulationScale(2) setWorldScale(1.5) setTopLeft(100, 20)");
    run("createThemeSprite('sun', 'deco', 30, 40, 2, 1, 0.5, 0, 1, true)");
    run("createThemeSprite('sun', 'deco', 0, 0, 1, 1, 0, 1, 0, false)");
    context.forget();
    run("drawBackgroundNative()");
    std::vector<ImageDraw> suns = drawsOf("deco");
    ASSERT_EQ(2, suns.size());
    const ImageDraw& d = suns[0];
    // Sprite scale x 2 times world scale 1.5, negated by the mirror flag.
    EXPECT_FLOAT_EQ(-3.0f, d.state.scale[0]);
    EXPECT_FLOAT_EQ(1.5f, d.state.scale[1]);
    EXPECT_FLOAT_EQ(25.0f, d.state.translation[0]); // -1 * -100 * parallax 0.5 / 2
    EXPECT_FLOAT_EQ(-20.0f, d.state.translation[1]);
    EXPECT_FLOAT_EQ(10.0f, d.state.pivot[0]);
    // Mirroring also negates the angle 0.5.
    EXPECT_FLOAT_EQ(-0.5f, d.state.angle);
    EXPECT_FLOAT_EQ(-40.0f, d.x); // 2 * -1 * 30 / 2, less the pivot
    EXPECT_FLOAT_EQ(70.0f, d.y);  // 2 * 40 / 1, less the pivot
    // Its pivot lands at worldScale * (physics scale * x - camera * parallax).
    EXPECT_FLOAT_EQ(15.0f, (d.x + d.state.pivot[0] + d.state.translation[0]) * d.state.scale[0]);

    // Adds the ninth creation argument, 1, times 2 to the angle: 0.5 + 2 = 2.5; the next call
    // reaches 6.5, which wraps by one turn.
    run("rotateThemeSprites(2)");
    EXPECT_FLOAT_EQ(2.5f, themes().backgroundLayers()[0].sprites[0].angle);
    run("rotateThemeSprites(4)");
    EXPECT_NEAR(6.5f - 2 * M_PI, themes().backgroundLayers()[0].sprites[0].angle, 1e-5);
    run("modifyThemeSprite('sun', 1, 2, 3, 4, 0.25, 0)");
    const ThemeSprite& sun = themes().backgroundLayers()[0].sprites[0];
    EXPECT_FLOAT_EQ(1.0f, sun.x);
    EXPECT_FLOAT_EQ(4.0f, sun.scaleY);
    EXPECT_FLOAT_EQ(0.25f, sun.angle);
    run("setThemeSprite('sun', 'ball', 0)");
    EXPECT_EQ(lang::String("ball"), themes().backgroundLayers()[0].sprites[0].spriteName);
    // The ball sprite is 16 pixels wide, so setThemeSprite loads the new sprite as well as
    // renaming it.
    EXPECT_EQ(16, themes().backgroundLayers()[0].sprites[0].sprite->width());
    // Removing by name affects only the given layer; the sun on layer 1 stays.
    run("removeThemeSprite('sun', 0)");
    EXPECT_EQ(0, themes().backgroundLayers()[0].sprites.size());
    EXPECT_EQ(1, themes().backgroundLayers()[1].sprites.size());
    // A new theme drops the decorations with the layers.
    run("setTheme('meadow')");
    EXPECT_EQ(0, themes().backgroundLayers()[1].sprites.size());
}

TEST_F(ThemesTest, GroundFillsTheScreenBelowTheFirstForegroundLayer) {
    // setRenderState(5, 5) is there to show the ground ignores the script's translation, as
    // checked below.
    run("setTheme('meadow') setTopLeft(0, -100) setWorldScale(2) setRenderState(5, 5)");
    run("drawForegroundNative()");
    ASSERT_EQ(1u, context.rects.size());
    const drawing_test::RectFill& ground = context.rects[0];
    // Opaque alpha over ground colour 90, 150, 60.
    EXPECT_EQ(0xFF5A963Cu, ground.colour);
    EXPECT_EQ(0, ground.x);
    EXPECT_EQ(248, ground.y); // -(-100 - 1 * (32 - 8)) * 2
    EXPECT_EQ(640, ground.w);
    // The fill runs from its top to 481, one past the 480-pixel window height.
    EXPECT_EQ(481 - 248, ground.h);
    EXPECT_FLOAT_EQ(0.0f, ground.state.translation[0]);
    EXPECT_FALSE(drawsOf("front").empty());

    run("setTheme('bare')");
    context.forget();
    run("drawForegroundNative()");
    ASSERT_EQ(1u, context.rects.size());
    // Without foreground layers the ground starts at world y 0: 100 * 2 = 200.
    EXPECT_EQ(200, context.rects[0].y);
}

} // namespace
