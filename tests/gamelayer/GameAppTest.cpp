// GameApp and GameLua on a fake host: start-up, key tables, zoom, gestures,
// volume keys, resolution requests and activation, as the scripts see them.
#include "support/gamelayer/FakeHost.h"

#include "gamelayer/app/GameLua.h"
#include "gamelayer/version/VersionCheck.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

using gamelayer_test::evaluate;
using gamelayer_test::execute;
using gamelayer_test::TempGame;

namespace {

// One frame is 25 ms, so the sweep below, 20 pixels in one frame, gives a speed of 20 / 0.025 =
// 800.
const float DT = 0.025f;

TEST(GameAppTest, StartsScriptsInOrderAndPublishesEveryKeyName) {
    TempGame game("");
    auto app = game.start();
    EXPECT_TRUE(app->gameLua()->gameLogicLoaded());
    // Script callbacks append their names to calls, so it shows which ones ran and in what order.
    EXPECT_EQ("updateValues;createStartUpAssets;", evaluate(*app, "calls"));
    EXPECT_EQ("1", evaluate(*app, "starTable.first"));
    // Every one of the 89 names exists in all three tables, false.
    execute(*app, "n = 0 for _, t in _G.ipairs({keyPressed, keyReleased, keyHold}) do "
                  "for k, v in _G.pairs(t) do if v == false then n = n + 1 end end end");
    // 89 names in each of the three tables gives 3 × 89 = 267 entries that start as false.
    EXPECT_EQ("267", evaluate(*app, "n"));
    EXPECT_EQ("false", evaluate(*app, "keyHold.KEY_ALT"));
    // The cooling time starts at -1 and reads 0 once a pinch has ended, as the fullscreen zoom
    // test shows.
    EXPECT_EQ("-1", evaluate(*app, "multitouchZoom.zoomCoolingTime"));
}

TEST(GameAppTest, KeyTablesOverSeveralFrames) {
    TempGame game("");
    auto app = game.start();
    // Each call runs one full update and then reads the expression, so each string is what the
    // scripts see after that frame.
    auto frame = [&](const char* expr) {
        app->update(DT, &game.context, framework::UPDATE_FRAME);
        return evaluate(*app, expr);
    };
    const char* a = "_G.tostring(keyPressed.A) .. '/' .. _G.tostring(keyHold.A) .. '/' .. _G.tostring(keyReleased.A)";
    app->keyDown(framework::KEY_A);
    // On the first frame after a key goes down it is both pressed and held, and released stays
    // false.
    EXPECT_EQ("true/true/false", frame(a));
    // A second keyDown while the key is held is not a new press: pressed is false on the next
    // frame while hold stays true.
    app->keyDown(framework::KEY_A); // a repeat produces nothing
    EXPECT_EQ("false/true/false", frame(a));
    EXPECT_EQ("false/true/false", frame(a));
    app->keyUp(framework::KEY_A);
    // keyUp shows as released for exactly one frame, after which all three are false.
    EXPECT_EQ("false/false/true", frame(a));
    EXPECT_EQ("false/false/false", frame(a));

    const char* l = "_G.tostring(keyPressed.LBUTTON) .. '/' .. _G.tostring(keyHold.LBUTTON) .. '/' .. touchcount";
    app->pointerMoved(30, 40);
    // A left-button press becomes touch 1 at the last pointer position, (30, 40). Unlike key A,
    // LBUTTON shows no hold, on the press frame or after.
    app->buttonDown(framework::BUTTON_LEFT);
    EXPECT_EQ("true/false/1", frame(l));
    EXPECT_EQ("30,40", evaluate(*app, "touches['1'].x .. ',' .. touches['1'].y"));
    EXPECT_EQ("false/false/1", frame(l));
    // releaseButtons ends the touch: touchcount drops to 0, touches is emptied and LBUTTON reports
    // a release.
    app->releaseButtons(); // the pointer left the window
    EXPECT_EQ("false/false/0", frame(l));
    EXPECT_EQ("true", evaluate(*app, "keyReleased.LBUTTON"));
    EXPECT_EQ("nil", evaluate(*app, "_G.next(touches)"));
}

TEST(GameAppTest, WheelZoomWithoutSmoothZooming) {
    // At zoom 1 and above a notch moves 0.2, so three notches take 1 to 1.6, and below 1 a notch
    // moves 0.1. Going down from 1 gives 1 -> 0.8 -> 0.7, because the second step starts below 1.
    // SHIFT makes the step 0.01, CONTROL blocks the change, and 0.05 minus three steps stops at
    // 0.01.
    struct Case {
        const char* name;
        float start;
        int modifier;
        int notches[3];
        float expected;
    } cases[] = {
        {"three notches up", 1.0f, 0, {1, 1, 1}, 1.6f},
        {"below 1 the step is 0.1", 0.5f, 0, {1, 1, 0}, 0.7f},
        {"down from 1", 1.0f, 0, {-1, -1, 0}, 0.7f},
        {"SHIFT makes the step 0.01", 1.0f, framework::KEY_SHIFT, {1, 0, 0}, 1.01f},
        {"CONTROL leaves the zoom", 1.0f, framework::KEY_CONTROL, {1, 1, 1}, 1.0f},
        {"clamped at 0.01", 0.05f, 0, {-1, -1, -1}, 0.01f},
    };
    TempGame game("");
    auto app = game.start();
    // With smooth zooming off each notch changes the zoom at once, so the cases read zoom()
    // without updating.
    app->setSmoothZooming(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->setZoom(c.start);
        // The modifier is held only while the notches arrive and is released afterwards, so it
        // cannot leak into the next case on the same app.
        if (c.modifier)
            app->keyDown(c.modifier);
        for (int n : c.notches)
            if (n)
                app->wheel(n);
        if (c.modifier)
            app->keyUp(c.modifier);
        EXPECT_NEAR(c.expected, app->zoom(), 1e-5);
    }
    app->setZoom(1);
    app->wheel(-1);
    // Besides zooming, a notch reaches the scripts as cursor.wheel with wheelTriggered true, and
    // the next update clears the trigger to nil.
    EXPECT_EQ("-1 true", evaluate(*app, "cursor.wheel .. ' ' .. _G.tostring(cursor.wheelTriggered)"));
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    EXPECT_EQ("nil", evaluate(*app, "cursor.wheelTriggered"));
}

TEST(GameAppTest, SmoothZoomEasesOutToTheTargetInHalfASecond) {
    TempGame game("");
    auto app = game.start();
    app->wheel(1);
    // Smooth zooming is on by default: the notch only sets the target of 1.2, and the zoom moves
    // as updateInput advances time.
    EXPECT_FLOAT_EQ(1.0f, app->zoom());
    for (int i = 0; i < 10; ++i)
        app->updateInput(0.025f);
    // u = 0.25 / 0.5 - 1 = -0.5: 1 + (1 - 0.125) * 0.2
    EXPECT_NEAR(1.175f, app->zoom(), 1e-4);
    for (int i = 0; i < 10; ++i)
        app->updateInput(0.025f);
    EXPECT_NEAR(1.2f, app->zoom(), 1e-4);
    // Past the half second the zoom stays at the target and the smooth zoom stops.
    app->updateInput(0.025f);
    EXPECT_FLOAT_EQ(1.2f, app->zoom());
    EXPECT_FALSE(app->isSmoothZoomRunning());
}

// A notch while a smooth zoom runs: between 0.6 and the maximum zoom it adds
// half a step to the target and finishes in 1 - elapsed seconds from the
// current zoom; elsewhere it starts a new half-second zoom from there.
TEST(GameAppTest, WheelDuringASmoothZoom) {
    const struct {
        const char* name;
        float start, maxZoom;
        int first, second;
        float target, duration;
    } cases[] = {
        // After 0.1 s of 1 -> 1.2 the zoom is 1 + 0.488 × 0.2 = 1.0976.
        {"inside the range: half a step more", 1.0f, 100.0f, 1, 1, 1.3f, 0.9f},
        {"inside the range, the other way", 1.0f, 100.0f, 1, -1, 1.1f, 0.9f},
        // 0.5 -> 0.4 is at 0.4512 after 0.1 s: a new zoom of one step.
        {"below 0.6", 0.5f, 100.0f, -1, -1, 0.3512f, 0.5f},
        // Above the maximum (1.05) likewise.
        {"above the maximum", 1.0f, 1.05f, 1, 1, 1.2976f, 0.5f},
    };
    // Each case starts a fresh game, so one case's maximum zoom and smooth-zoom state cannot reach
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempGame game("");
        auto app = game.start();
        app->setZoom(c.start);
        app->setMaxZoom(c.maxZoom);
        app->wheel(c.first);
        // Four steps of 0.025 give the 0.1 s that the case comments assume.
        for (int i = 0; i < 4; ++i)
            app->updateInput(0.025f);
        float from = app->zoom();
        app->wheel(c.second);
        // Half-way: u = -0.5, so 0.875 of the way from the current zoom.
        app->updateInput(c.duration * 0.5f);
        EXPECT_NEAR(from + 0.875f * (c.target - from), app->zoom(), 1e-4);
        // 0.01 s before the end the zoom is still running; 0.02 s more passes the end and leaves
        // the zoom on the target.
        app->updateInput(c.duration * 0.5f - 0.01f);
        EXPECT_TRUE(app->isSmoothZoomRunning());
        app->updateInput(0.02f);
        EXPECT_FALSE(app->isSmoothZoomRunning());
        EXPECT_NEAR(c.target, app->zoom(), 1e-4);
    }
}

TEST(GameAppTest, ZoomLevelIsNudgedUntilTheZoomIsConfirmed) {
    TempGame game("");
    auto app = game.start();
    app->setSmoothZooming(false);
    app->wheel(1);
    app->wheel(1);
    app->wheel(1);
    // zoom 1.6, previous 1.4: half the difference per frame.
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    EXPECT_NEAR(0.1, std::stod(evaluate(*app, "zoomLevel")), 1e-6);
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    EXPECT_NEAR(0.2, std::stod(evaluate(*app, "zoomLevel")), 1e-6);
    app->setZoom(1.6f);
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    // Setting the zoom to its current value confirms it, and zoomLevel stops moving at 0.2.
    EXPECT_NEAR(0.2, std::stod(evaluate(*app, "zoomLevel")), 1e-6);
}

TEST(GameAppTest, VolumeKeysChangeTheMasterVolumeAndSettings) {
    TempGame game("");
    {
        // The inner scope ends this app, and its shutdown saves the settings that the next start
        // in the same folder reads.
        auto app = game.start();
        EXPECT_FLOAT_EQ(1.0f, app->masterVolume());
        execute(*app, "settings.volume = '0.95'");
    }
    // The shutdown save kept the numeric string; the next start reads it.
    auto app = game.start();
    EXPECT_FLOAT_EQ(0.95f, app->masterVolume());
    // KEY_ADD from 0.95 lands on 1.0 and writes the new level back as settings.volume.
    app->keyDown(framework::KEY_ADD);
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    EXPECT_FLOAT_EQ(1.0f, app->masterVolume());
    EXPECT_EQ("1", evaluate(*app, "settings.volume"));
    // ADD is released first, so the next frame acts on SUBTRACT alone, which lowers 1.0 to 0.9.
    app->keyUp(framework::KEY_ADD);
    app->keyDown(framework::KEY_SUBTRACT);
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    EXPECT_NEAR(0.9f, app->masterVolume(), 1e-6);
}

TEST(GameAppTest, VolumeKeysNeedSettingsToBeATable) {
    const struct {
        const char* settings;
        const char* found;
    } cases[] = {{"nil", "NIL"}, {"5", "NUMBER"}, {"'loud'", "STRING"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        TempGame game("");
        auto app = game.start();
        execute(*app, std::string("settings = ") + c.settings);
        // Without a volume key the frame does not touch settings, so even a non-table passes; the
        // error comes only once a key asks to store the level.
        app->update(DT, &game.context, framework::UPDATE_FRAME); // no key: nothing to store
        app->keyDown(framework::KEY_ADD);
        try {
            app->update(DT, &game.context, framework::UPDATE_FRAME);
            ADD_FAILURE() << "no error";
        } catch (const lang::LuaException& e) {
            // The message names the type found where the table was expected.
            EXPECT_EQ(std::string("Tried to get value settings from table, but type was ") + c.found +
                          " instead of TABLE",
                      e.getMessage().c_str());
        }
    }
}

TEST(GameAppTest, ResolutionRequests) {
    TempGame game("");
    auto app = game.start();
    execute(*app, "deviceModel = 'iphone4' changeResolution = true wantedResolution = 'FULL'");
    // For the iphone4 model the request is left alone: no call reaches the OS and changeResolution
    // stays true.
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    EXPECT_EQ(0, game.os.resolutionCalls);
    EXPECT_EQ("true", evaluate(*app, "changeResolution"));

    execute(*app, "deviceModel = 'desktop'");
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    // On desktop, FULL gives 960 × 640 and the request flag is cleared to nil.
    EXPECT_EQ(960, game.os.width);
    EXPECT_EQ(640, game.os.height);
    EXPECT_EQ("nil", evaluate(*app, "changeResolution"));

    execute(*app, "changeResolution = true wantedResolution = 'HALF'");
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    EXPECT_EQ(480, game.os.width);
    // HALF halves the width to 480, and there are two calls in all because the iphone4 frame made
    // none.
    EXPECT_EQ(2, game.os.resolutionCalls);
}

TEST(GameAppTest, ActivationCallbacksOnlyOnceTheGameLogicIsLoaded) {
    {
        TempGame game("_G.error('gamelogic fails to run')");
        auto app = game.start();
        // A gamelogic script that errors leaves the game logic unloaded, and activation changes
        // then run no script callbacks; even updateValues is missing from calls.
        EXPECT_FALSE(app->gameLua()->gameLogicLoaded());
        app->activationChanged(false);
        EXPECT_EQ("createStartUpAssets;", evaluate(*app, "calls"));
    }
    TempGame game("");
    auto app = game.start();
    // A key held while the app is deactivated does not stay held.
    app->keyDown(framework::KEY_A + 1);
    app->activationChanged(false);
    app->activationChanged(true);
    // With the logic loaded, deactivation calls gamePaused and activation calls gameResumed, after
    // the start-up callbacks.
    EXPECT_EQ("updateValues;createStartUpAssets;gamePaused;gameResumed;", evaluate(*app, "calls"));
    EXPECT_FALSE(app->isKeyHeld(framework::KEY_A + 1));
}

TEST(GameAppTest, FrameClearsWithTheBackgroundAndScriptErrorsPropagate) {
    TempGame game("function update(dt) setBGColor(300, -5, 128.9) end\n"
                  "function draw() if fail then _G.error('draw failed') end end");
    auto app = game.start();
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    // setBGColor clamps 300 to 255 and -5 to 0 and drops the fraction of 128.9, giving 0xFF0080.
    // The clear adds full alpha in the top byte, while the stored colour keeps 0 there.
    EXPECT_EQ(0xFFFF0080u, game.context.lastClear());
    EXPECT_EQ(0x00FF0080u, app->gameLua()->backgroundColour());
    execute(*app, "fail = true");
    try {
        app->update(DT, &game.context, framework::UPDATE_FRAME);
        FAIL() << "no exception";
    } catch (const lang::LuaException& e) {
        // The LuaException carries both the script's message and a call stack.
        EXPECT_NE(std::string::npos, std::string(e.getMessage().c_str()).find("draw failed"));
        EXPECT_NE(std::string::npos, std::string(e.getMessage().c_str()).find("Call stack:"));
    }
}

TEST(GameAppTest, CapturedMouseReportsMovementFromTheCentre) {
    TempGame game("");
    auto app = game.start();
    execute(*app, "captureMouse(true)");
    EXPECT_TRUE(game.os.captured);
    // While the mouse is captured, moving the pointer to (7, -3) does not reach the scripts as
    // that position: they see the cursor at 0,0.
    app->pointerMoved(7, -3);
    app->update(DT, &game.context, framework::UPDATE_FRAME);
    EXPECT_EQ("0,0", evaluate(*app, "cursor.x .. ',' .. cursor.y"));
    EXPECT_EQ("true", evaluate(*app, "isMouseCaptured()"));
}

TEST(GameAppTest, TwoTouchesMovingApartZoomInFullscreen) {
    TempGame game("");
    auto app = game.start();
    // Gestures are recognised only in fullscreen; the window test below stays idle.
    game.os.fullscreen = true;
    game.os.captured = true;
    app->touchBegan(1, 100, 100);
    app->touchBegan(2, 200, 100);
    app->updateInput(DT);
    EXPECT_FALSE(game.os.captured); // entering fullscreen released the pointer
    // Two touches starting in the same frame put the gesture into Began, and movement on the next
    // frame decides between Zoom and Sweep.
    EXPECT_EQ(GestureState::Began, app->gestureState());
    app->touchMoved(1, 90, 100);
    app->touchMoved(2, 210, 100);
    app->updateInput(DT);
    // The touches moved apart, from 100 to 120 pixels, so this is a zoom.
    EXPECT_EQ(GestureState::Zoom, app->gestureState());
    app->touchMoved(1, 60, 100);
    app->touchMoved(2, 240, 100);
    app->updateInput(DT);
    // The zoom gesture gives 180 / 120, but the pinch zoom runs after it and
    // scales from the distance when the two touches appeared: 180 / 100.
    EXPECT_NEAR(1.8f, app->zoom(), 1e-5);
    app->touchEnded(1, 0, 0);
    app->touchEnded(2, 0, 0);
    app->updateInput(DT);
    // Lifting both touches returns the gesture to Idle and moves the zoom cooling time from -1 to
    // 0.
    EXPECT_EQ(GestureState::Idle, app->gestureState());
    EXPECT_EQ("0", evaluate(*app, "multitouchZoom.zoomCoolingTime"));
}

TEST(GameAppTest, TwoTouchesMovingTogetherSweep) {
    TempGame game("");
    auto app = game.start();
    game.os.fullscreen = true;
    app->touchBegan(1, 100, 100);
    app->touchBegan(2, 100, 200);
    app->updateInput(DT);
    app->touchMoved(1, 110, 100);
    app->touchMoved(2, 110, 200);
    app->updateInput(DT);
    // Both touches moved the same way by the same amount, so this is a sweep.
    ASSERT_EQ(GestureState::Sweep, app->gestureState());
    app->touchMoved(1, 130, 101);
    app->touchMoved(2, 130, 201);
    app->updateInput(DT);
    // Measured from 110 and 100, where the touches were when the sweep was recognised, the touches
    // moved 20 and 1.
    EXPECT_EQ("20,1,130,true", evaluate(*app, "multitouchSweep.sweepOffsetX .. ',' .. multitouchSweep.sweepOffsetY "
                                              ".. ',' .. multitouchSweep.sweepCurrentX .. ',' .. "
                                              "_G.tostring(multitouchSweep.isSweepping)"));
    app->touchEnded(1, 0, 0);
    app->touchEnded(2, 0, 0);
    app->updateInput(DT);
    EXPECT_EQ(GestureState::Idle, app->gestureState());
    // 20 pixels over one frame of 0.025 s.
    EXPECT_NEAR(800.0, std::stod(evaluate(*app, "multitouchSweep.sweepSpeed")), 1e-3);
    // Sweeping ends with the touches, and the speed is kept.
    EXPECT_EQ("false", evaluate(*app, "multitouchSweep.isSweepping"));
}

// The pinch remembers the distance and zoom of the frame two touches appeared
// in, and forgets them as soon as the count is not two.
TEST(GameAppTest, PinchMemoryIsDroppedWhenTheTouchCountLeavesTwo) {
    const struct {
        const char* name;
        bool third; // a third touch comes and goes; otherwise touch 2 lifts and comes back
    } cases[] = {{"a third touch", true}, {"one touch lifted", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempGame game("");
        auto app = game.start();
        app->setSmoothZooming(false);
        app->touchBegan(1, 100, 100);
        app->touchBegan(2, 200, 100);
        app->updateInput(DT); // remembers 100 at zoom 1
        app->touchMoved(2, 250, 100);
        app->updateInput(DT);
        // 150 / 100 at zoom 1 gives 1.5, applied at once because smooth zooming is off.
        EXPECT_NEAR(1.5f, app->zoom(), 1e-5);
        if (c.third)
            app->touchBegan(3, 0, 0);
        else
            app->touchEnded(2, 0, 0);
        // The touch count is not two on this update, so the remembered distance and zoom are
        // dropped.
        app->updateInput(DT);
        // The zoom is changed by hand, so the next remembered zoom differs from the first.
        app->setZoom(2.0f);
        if (c.third)
            app->touchEnded(3, 0, 0);
        else
            app->touchBegan(2, 250, 100);
        app->updateInput(DT); // remembers 150 at zoom 2
        EXPECT_NEAR(2.0f, app->zoom(), 1e-5);
        // Distance 300 against the remembered 150 at zoom 2 gives 300 / 150 × 2 = 4.
        app->touchMoved(2, 400, 100);
        app->updateInput(DT);
        EXPECT_NEAR(4.0f, app->zoom(), 1e-5); // not 300 / 100 × 1
    }
}

TEST(GameAppTest, GesturesStayIdleInAWindow) {
    TempGame game("");
    auto app = game.start();
    app->touchBegan(1, 100, 100);
    app->touchBegan(2, 200, 100);
    app->updateInput(DT);
    // Without fullscreen two touches start no gesture.
    EXPECT_EQ(GestureState::Idle, app->gestureState());
}

} // namespace

namespace {

TEST(GameAppTest, VersionResultsReachTheScriptsOnceAndTheUpdateFlagEveryFrame) {
    TempGame game("versions = '' flags = 0\n"
                  "function latestVersionNumberReceived(v, m) versions = versions .. v .. ':' .. m .. ';' end\n"
                  "function updateAvailable(flag) if flag then flags = flags + 1 end end");
    auto app = game.start();
    // Both results are posted before any frame, and three frames then run.
    app->gameLua()->versionCheck().postLatestVersion("1.2.3", "new");
    app->gameLua()->versionCheck().postUpdateFlag(true, true);
    for (int i = 0; i < 3; ++i)
        app->update(DT, &game.context, framework::UPDATE_FRAME);
    // The version reaches latestVersionNumberReceived once, not once per frame.
    EXPECT_EQ("1.2.3:new;", evaluate(*app, "versions"));
    // The update flag reaches updateAvailable on every frame, so three frames count 3.
    EXPECT_EQ("3", evaluate(*app, "flags"));
}

} // namespace
