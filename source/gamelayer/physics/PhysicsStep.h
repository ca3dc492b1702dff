// The physics half of the frame: fixed 1/30 s steps with an accumulator, the
// last two recorded states, the interpolated drawn pose, and the sync of every
// object into its script table with the small per-object behaviours (facing,
// getting up, animation choice, wobble, rolling sounds).
#pragma once

#include "gamelayer/physics/RollingSounds.h"
#include "lua/InternedKeys.h"
#include "lua/LuaTable.h"

#include <cstdint>
#include <functional>

namespace lua {
class ObjectFieldWriter;
}

class RenderObjectData;
class WorldObjects;

class PhysicsStep {
public:
    // The accumulator is a double so that whole multiples of the step are not
    // lost to rounding: a 0.1 s frame runs three steps and a 0.04 s frame one.
    static constexpr double STEP = 1.0 / 30.0;
    // Only steps that leave at most this much time are recorded, so a catch-up
    // records its last two.
    static constexpr double RECORD_WINDOW = 2.0 / 30.0;
    static constexpr int VELOCITY_ITERATIONS = 10;
    static constexpr int POSITION_ITERATIONS = 10;

    // game is the game object's table: the script callbacks are looked up on it
    // and the moving flags are published on it.
    PhysicsStep(WorldObjects& objects, const lua::LuaTable& game);

    PhysicsStep(const PhysicsStep&) = delete;
    PhysicsStep& operator=(const PhysicsStep&) = delete;

    // One frame of physics: while enabled, step and record, then sync; while
    // disabled, only stop the rolling sounds.
    void update(float dt);

    // The two halves, for callers that need to run something in between.
    void stepAndRecord(float dt);
    void syncObjects(float dt);

    // Runs right after each world Step, before removeBlocks: the contact
    // handling rethrows a script error here that it could not let unwind
    // through Step.
    void setAfterWorldStep(std::function<void()> afterStep) { m_afterWorldStep = std::move(afterStep); }

    // Level loading starts the accumulator again.
    void resetAccumulator() { m_accumulator = 0.0; }
    double accumulator() const { return m_accumulator; }
    int stateSlot() const { return m_stateSlot; }

    // The table dead objects are handed to; bound at level load. While none is
    // bound, the game object's `deadBlocks` field is used.
    void setDeadBlocks(const lua::LuaTable& deadBlocks) { m_deadBlocks = deadBlocks; }

    RollingSounds& rollingSounds() { return m_rolling; }
    // The last frame's rolling volumes (wood, rock, light).
    const float* rollingVolumes() const { return m_volumes; }

    // Figures of the last frame: steps run, states recorded, and nanoseconds
    // spent inside Box2D's Step.
    int stepsLastFrame() const { return m_stepsLastFrame; }
    int recordsLastFrame() const { return m_recordsLastFrame; }
    int64_t stepNanosLastFrame() const { return m_stepNanos; }

private:
    WorldObjects& m_objects;
    lua::LuaTable m_game;
    lua::LuaTable m_deadBlocks;
    lua::InternedKeys m_keys;
    RollingSounds m_rolling;
    double m_accumulator = 0.0;
    int m_stateSlot = 0;
    float m_volumes[RollingSounds::KINDS] = {0.0f, 0.0f, 0.0f};
    int m_stepsLastFrame = 0;
    int m_recordsLastFrame = 0;
    int64_t m_stepNanos = 0;
    std::function<void()> m_afterWorldStep;

    struct Motion;
    struct SyncTotals;

    void applyPendingVelocities();
    void recordStates();
    void interpolate(float alpha);
    void runDestroyTimers(float dt);
    void expire(RenderObjectData& object);

    // The sync steps of one object, in their order.
    void syncObject(RenderObjectData& object, lua::ObjectFieldWriter& fields, SyncTotals& totals, float dt);
    void publishPosition(RenderObjectData& object, lua::ObjectFieldWriter& fields);
    Motion measureMotion(RenderObjectData& object, SyncTotals& totals);
    void triggerGettingUp(RenderObjectData& object, const Motion& motion);
    void publishVelocity(RenderObjectData& object, lua::ObjectFieldWriter& fields);
    void addRollingVolume(const RenderObjectData& object);
    void runGettingUp(RenderObjectData& object, float dt);
    void publishPose(RenderObjectData& object, lua::ObjectFieldWriter& fields);
    void runWobble(RenderObjectData& object, int phaseStep, float dt);
};
