// The view state as the scripts set it: level limits that decide which
// objects are frozen, and the world scale that confirms the application's zoom.
#include "support/gamelayer/LevelTestGame.h"

#include "gamelayer/app/GameApp.h"
#include "gamelayer/drawing/GameView.h"

#include <cmath>
#include <limits>

namespace {

using leveltest::LevelTest;

// Uses LevelTest's run, eval and frame, and the lua and app it starts.
class GameViewTest : public LevelTest {};

TEST_F(GameViewTest, ObjectsInsideTheLevelLimitsAreNotFrozen) {
    run("createBox('inside', '', 10, 5, 1, 1, 1, 0.5, 0, true, false, 1)");
    // Limits are truncated toward zero: -20.9 becomes -20 and 40.9 becomes 40.
    run("setLevelLimits(-20.9, 0, 40.9, 0)");
    EXPECT_EQ(-20, lua->worldObjects().levelLeft());
    EXPECT_EQ(40, lua->worldObjects().levelRight());
    // At x 45 this box lies past the right limit of 40.
    run("createBox('outside', '', 45, 5, 1, 1, 1, 0.5, 0, true, false, 1)");
    for (int i = 0; i < 3; ++i)
        frame();
    // The inside box never gets a frozen field at all: it is nil, not false.
    EXPECT_EQ("nil", eval("objects.world.inside.frozen"));
    EXPECT_EQ("true", eval("objects.world.outside.frozen"));
}

TEST_F(GameViewTest, LevelLimitsTruncateTowardZeroAndSaturate) {
    GameView& view = lua->view();
    // NaN becomes 0, and values beyond int saturate to its limits. The minimum is written
    // -2147483647 - 1 because 2147483648 on its own is not an int.
    struct Case {
        float left, right;
        int wantLeft, wantRight;
    } cases[] = {
        {-0.5f, 0.99f, 0, 0},
        {-7.9f, 12.5f, -7, 12},
        {std::numeric_limits<float>::quiet_NaN(), 1e30f, 0, 2147483647},
        {-1e30f, -std::numeric_limits<float>::infinity(), -2147483647 - 1, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        // Only the first and third arguments are checked; the other two stay 0.
        view.setLevelLimits(c.left, 0, c.right, 0);
        EXPECT_EQ(c.wantLeft, lua->worldObjects().levelLeft());
        EXPECT_EQ(c.wantRight, lua->worldObjects().levelRight());
    }
}

TEST_F(GameViewTest, WorldScaleConfirmsTheZoomSoZoomLevelStopsGrowing) {
    // With smoothing off, one update after the wheel is enough to see zoomLevel move.
    app->setSmoothZooming(false);
    run("zoomLevel = 0");
    app->wheel(1);
    app->update(leveltest::STEP_DT, &game.context, framework::UPDATE_FRAME);
    double nudged = number("zoomLevel");
    EXPECT_GT(nudged, 0);
    // The scripts answer the wheel by setting the scale; from then on the
    // level stays where it is.
    run("setWorldScale(" + std::to_string(app->zoom()) + ")");
    EXPECT_EQ(app->zoom(), app->previousZoom());
    for (int i = 0; i < 3; ++i)
        app->update(leveltest::STEP_DT, &game.context, framework::UPDATE_FRAME);
    // Three more updates leave zoomLevel exactly where the wheel put it.
    EXPECT_DOUBLE_EQ(nudged, number("zoomLevel"));
    EXPECT_FLOAT_EQ(app->zoom(), lua->view().worldScale());
}

TEST_F(GameViewTest, ViewSettersKeepTheirValues) {
    run("setTopLeft(120.5, -30) setPhysicsSimulationScale(2.5) enableInGameParticlesNative(false)");
    GameView& view = lua->view();
    EXPECT_FLOAT_EQ(120.5f, view.topLeftX());
    EXPECT_FLOAT_EQ(-30.0f, view.topLeftY());
    EXPECT_FLOAT_EQ(2.5f, view.physicsDrawScale());
    EXPECT_FALSE(view.inGameParticlesEnabled());
    // A string for x is refused even though it reads as a number.
    EXPECT_NE("(no error)", error("setTopLeft('1', 2)"));
}

} // namespace
