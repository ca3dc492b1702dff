/*
 * Lists each script function the engine calls, with the moment of the call and whether every game
 * must define it. registerCallContexts turns each entry into the context text that the interpreter
 * adds when such a call cannot find its function or fails.
 */
#include "gamelayer/app/EngineCallbacks.h"

#include "lua/LuaState.h"

// The when texts are placed after "called by the engine ". everyGame false marks the calls that
// only feature-using games meet.
const EngineCallback ENGINE_CALLBACKS[] = {
    {"updateValues", "right after gamelogic.lua has run", true},
    {"createStartUpAssets", "once, at the end of start-up", true},
    {"update", "every frame", true},
    {"draw", "every frame, after update", true},
    {"gamePaused", "when the window becomes inactive", true},
    {"gameResumed", "when the window becomes active", true},
    {"removeBlocks", "after each physics step", true},
    {"birdCollision", "when a projectile touches another object", true},
    {"blockCollision", "when two blocks touch", true},
    {"setAnimationByName", "when an object starts to get up", false},
    {"selectObjectAnimation", "every frame for objects that select their animation", false},
    {"latestVersionNumberReceived", "when a version request has completed", false},
    {"updateAvailable", "every frame once an update check has completed", false},
};

// Worked out from the array size, so adding an entry updates the count.
const int ENGINE_CALLBACK_COUNT = static_cast<int>(sizeof ENGINE_CALLBACKS / sizeof ENGINE_CALLBACKS[0]);

// For example, update gets the context "called by the engine every frame".
void registerCallContexts(lua::LuaState& state) {
    for (const EngineCallback& callback : ENGINE_CALLBACKS)
        state.setCallContext(callback.name, lang::String("called by the engine ") + callback.when);
}
