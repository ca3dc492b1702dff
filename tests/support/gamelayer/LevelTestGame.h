// The real game object on a fake host, prepared as the scripts prepare a
// level: objects.world, objects.joints, deadBlocks, a score table, callbacks
// that record what they are told, and physics switched on.
#pragma once

#include "support/DebugCapture.h"
#include "support/gamelayer/FakeHost.h"

#include "gamelayer/app/GameLua.h"
#include "gamelayer/physics/PhysicsStep.h"
#include "gamelayer/physics/RenderObjectData.h"
#include "gamelayer/physics/WorldObjects.h"
#include "lang/Throwable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace leveltest {

inline const char* const LEVEL_SETUP = R"(
    objects.world = {}
    objects.joints = {}
    deadBlocks = {}
    scoreTable = { blocks = { score = 0 } }
    log = {}
    local insert, tostring = _G.table.insert, _G.tostring
    function birdCollision(a, b, impact, damage)
        insert(log, "bird " .. a .. " " .. b .. " " .. tostring(impact) .. " " .. tostring(damage))
    end
    -- In the order the engine passes them: fixture A first.
    function blockCollision(a, b, impact, damaged, last)
        insert(log, "block " .. a .. " " .. b .. " " .. tostring(impact) .. " " .. tostring(damaged) .. " " ..
                    tostring(last))
    end
    function removeBlocks() end
    setPhysicsEnabled(true)
)";

// One frame of 1/30 s runs exactly one physics step.
constexpr float STEP_DT = 1.0f / 30.0f;

class LevelTest : public ::testing::Test {
protected:
    gamelayer_test::TempGame game{""};
    std::unique_ptr<GameApp> app;
    GameLua* lua = nullptr;

    void SetUp() override {
        app = game.start();
        lua = app->gameLua();
        run(LEVEL_SETUP);
    }

    void run(const std::string& statements) { gamelayer_test::execute(*app, statements); }
    std::string eval(const std::string& expression) { return gamelayer_test::evaluate(*app, expression); }
    double number(const std::string& expression) { return std::stod(eval(expression)); }
    // The message of the error the statements raise, or "(no error)".
    std::string error(const std::string& statements) {
        try {
            run(statements);
        } catch (const lang::Throwable& e) {
            return e.getMessage().c_str();
        }
        return "(no error)";
    }
    void frame(float dt = STEP_DT) { lua->update(dt); }

    RenderObjectData& object(const char* name) {
        RenderObjectData* o = lua->worldObjects().find(name);
        if (!o)
            throw lang::Exception(lang::Format("no object {0}", lang::String(name)));
        return *o;
    }
};

using gamelayer_test::DebugCapture;

} // namespace leveltest
