// Where the script host meets the scripts: the object tables of
// loadLuaFileToObject, calls into script functions that do not exist, and
// setRenderState's arguments.
#include "support/gamelayer/FakeHost.h"

#include "gamelayer/app/GameLua.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

using gamelayer_test::evaluate;
using gamelayer_test::execute;
using gamelayer_test::TempGame;

namespace {

TEST(ScriptHostTest, ObjectTablesOfLoadedScriptsAreShapedLikeTheGameObject) {
    TempGame game("");
    game.writeScript("object.lua", "name = 'thing' seen = gamelua.screenWidth");
    auto app = game.start();
    execute(*app, "loaded = {} loadLuaFileToObject(scriptPath .. '/object.lua', loaded, 'thing') o = loaded.thing");
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        // Key 0 addresses the game object, as in the game object's own table.
        {"_G.type(o[0])", "userdata"},
        {"o[0] == this[0]", "true"},
        {"o._G == _G", "true"},
        {"o.this == o", "true"},
        {"o.gamelua == this", "true"},
        {"o.name .. ' ' .. o.seen", "thing 320"},
        // The script ran in its own table, not in the game object's.
        {"name", "nil"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, evaluate(*app, c.expression)) << c.expression;
}

TEST(ScriptHostTest, CallingAScriptFunctionThatDoesNotExistNamesItAndWhyItWasCalled) {
    const struct {
        const char* function;
        const char* context;
        // Brings about the native call once the function is gone.
        void (*trigger)(GameApp& app, TempGame& game);
    } cases[] = {
        {"update", "called by the engine every frame", [](GameApp& app, TempGame&) { app.gameLua()->update(0.02f); }},
        {"draw", "called by the engine every frame, after update",
         [](GameApp& app, TempGame&) { app.gameLua()->draw(); }},
        {"gamePaused", "called by the engine when the window becomes inactive",
         [](GameApp& app, TempGame&) { app.activationChanged(false); }},
        {"removeBlocks", "called by the engine after each physics step",
         [](GameApp& app, TempGame&) {
             execute(app, "setPhysicsEnabled(true)");
             app.gameLua()->update(1.0f / 30.0f);
         }},
        {"blockCollision", "called by the engine when two blocks touch",
         [](GameApp& app, TempGame&) {
             execute(app, "function removeBlocks() end setPhysicsEnabled(true) "
                          "createBox('floor', '', 0, 0, 4, 1, 0, 0.5, 0, true, false, 0) "
                          "createBox('box', '', 0, -0.9, 1, 1, 1, 0.5, 0, true, false, 0)");
             app.gameLua()->update(1.0f / 30.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        TempGame game("objects.world = {} objects.joints = {} deadBlocks = {}");
        auto app = game.start();
        execute(*app, std::string(c.function) + " = nil");
        try {
            c.trigger(*app, game);
            ADD_FAILURE() << "no error";
        } catch (const lang::LuaException& e) {
            EXPECT_EQ("Script function '" + std::string(c.function) + "' is not defined (" + c.context + ")",
                      e.getMessage().c_str());
        }
    }
}

TEST(ScriptHostTest, SetRenderStateReadsItsNumbersStrictlyAndWhole) {
    const struct {
        const char* call;
        const char* error; // start of the message, or "" for none
        float state[7];    // translation, scale, rotation angle, pivot afterwards
    } cases[] = {
        {"setRenderState(1, 2)", "", {1, 2, 1, 1, 0, 0, 0}},
        // A lone trailing number is not read, so not checked.
        {"setRenderState(1, 2, 'x')", "", {1, 2, 1, 1, 0, 0, 0}},
        {"setRenderState(1, 2, 3, 4, 0.5, 6, 7)", "", {1, 2, 3, 4, 0.5f, 6, 7}},
        // Numeric strings are no numbers here, as everywhere else.
        {"setRenderState('1', 2)", "Excepted type NUMBER at stack position 1 but found STRING", {0, 0, 1, 1, 0, 0, 0}},
        // A bad number leaves the whole state as it was.
        {"setRenderState(1, 2, 3, '4')",
         "Excepted type NUMBER at stack position 4 but found STRING",
         {0, 0, 1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        TempGame game("");
        auto app = game.start();
        gr::DrawState2D defaults;
        game.context.set2DState(&defaults);
        execute(*app, std::string("ok, message = _G.pcall(function() ") + c.call + " end)");
        EXPECT_EQ(c.error[0] ? "false" : "true", evaluate(*app, "ok"));
        if (c.error[0]) {
            EXPECT_EQ(0u, evaluate(*app, "message").rfind(c.error, 0)) << evaluate(*app, "message");
        }
        const gr::DrawState2D* s = game.context.get2DState();
        const float got[7] = {s->translation[0], s->translation[1], s->scale[0], s->scale[1],
                              s->angle,          s->pivot[0],       s->pivot[1]};
        for (int i = 0; i < 7; ++i)
            EXPECT_FLOAT_EQ(c.state[i], got[i]) << i;
    }
}

} // namespace
