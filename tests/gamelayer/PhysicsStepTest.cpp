// The fixed step, interpolation and the per-frame sync as the scripts see them.
#include "support/gamelayer/WorldTestHost.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>
#include <cstdint>
#include <cstring>

using worldtest::Host;
using worldtest::LEVEL_PRELUDE;

namespace {

// Each test gets a fresh Lua state and a Host bound to it. The state is declared first, so it is
// built before the host and destroyed after it. SetUp runs LEVEL_PRELUDE before any test script.
class PhysicsStepTest : public ::testing::Test {
protected:
    lua::LuaState state;
    Host host{&state};

    void SetUp() override { host.run(LEVEL_PRELUDE); }
    // Reads a script global as a double, for counters such as removeBlocksCalls that the scripts
    // keep.
    double global(const char* name) { return host.getDouble(name); }
};

TEST_F(PhysicsStepTest, StepsPerFrame) {
    host.run(R"(createBox("b", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0))");
    host.frame(0.1f);
    // The counter grows by one per physics step, so a 0.1 s frame of 1/30 s steps shows 3.
    EXPECT_EQ(global("removeBlocksCalls"), 3);
    EXPECT_EQ(host.physics.stepsLastFrame(), 3);
    EXPECT_EQ(host.physics.recordsLastFrame(), 2);
    // Three whole steps use up exactly 0.1 s, so nothing is left over.
    EXPECT_NEAR(host.physics.accumulator(), 0.0, 1e-6);

    // 0.02 s is less than one 1/30 s step, so no step runs and the time waits in the accumulator.
    host.frame(0.02f);
    EXPECT_EQ(global("removeBlocksCalls"), 3);
    host.frame(0.02f);
    // 0.02 + 0.02 = 0.04 s is at least one step, so one step runs and about 0.0067 s is left.
    EXPECT_EQ(global("removeBlocksCalls"), 4);
    EXPECT_EQ(host.physics.recordsLastFrame(), 1);

    // Switched off, nothing steps and the leftover time stays.
    double left = host.physics.accumulator();
    host.run("setPhysicsEnabled(false)");
    host.frame(0.1f);
    EXPECT_EQ(global("removeBlocksCalls"), 4);
    // Compared exactly: while physics is switched off, the accumulator is not touched at all.
    EXPECT_EQ(host.physics.accumulator(), left);
}

TEST_F(PhysicsStepTest, DrawnPoseFollowsTheLastTwoSteps) {
    host.run(R"(createCircle("c", "", 0, 0, 0.5, 1, 0, 0, true, false, 0))");
    RenderObjectData& c = host.object("c");
    // Free fall: after a 0.1 s frame the drawn pose is the second of three
    // steps (alpha 0); half a step later it is halfway to the third.
    host.frame(0.1f);
    // The two pose slots alternate. stateSlot holds the latest step's pose and the other slot
    // holds the step before it.
    float second = c.physicsState[host.physics.stateSlot() ^ 1].y;
    float third = c.physicsState[host.physics.stateSlot()].y;
    EXPECT_GT(third, second);
    // After exactly three steps the accumulator is empty, so alpha is 0 and the drawn pose is the
    // older of the two slots.
    EXPECT_NEAR(c.renderY, second, 1e-5f);
    // 1/60 s is half a step with no step run, so alpha is 0.5.
    host.frame(1.0f / 60.0f);
    EXPECT_NEAR(c.renderY, 0.5f * (second + third), 1e-4f);
    // The script table's y is the same interpolated value as renderY, not the raw body position.
    host.run(R"(assert(math.abs(objects.world.c.y - )" + std::to_string(c.renderY) + R"() < 1e-5))");
}

TEST_F(PhysicsStepTest, AngleInterpolationTakesTheShortWayAcrossTheSeam) {
    host.run(R"(createBox("b", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0))");
    RenderObjectData& b = host.object("b");
    struct Case {
        float prev, cur, expected;
    } cases[] = {
        {3.1f, -3.1f, -3.14159265f}, // across the seam: near ±π, not 0
        {-3.1f, 3.1f, 3.14159265f},
        {0.5f, 1.5f, 1.0f},
        {-1.0f, 2.0f, 0.5f}, // a difference below π blends directly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prev);
        // With the accumulator empty, the 1/60 s frame below runs no step, so the hand-written
        // poses are not overwritten and alpha is exactly 0.5.
        host.physics.resetAccumulator();
        int slot = host.physics.stateSlot();
        // The poses are written straight into the slots so the blend's inputs are known exactly.
        b.physicsState[slot ^ 1] = PhysicsPose{0, 0, c.prev};
        b.physicsState[slot] = PhysicsPose{0, 0, c.cur};
        // The body is kept awake so the sync interpolates it. Sleeping bodies get only angle and
        // sleeping, as a later test shows.
        b.body->SetAwake(true);
        host.frame(1.0f / 60.0f); // no step, alpha 0.5
        // 3.1 to -3.1 differ by 6.2, more than π, so the blend goes through the seam. Halfway is
        // ±π, given on the side of the current angle. -1 to 2 differ by 3, so the blend is direct:
        // 0.5.
        EXPECT_NEAR(b.renderAngle, c.expected, 1e-5f);
        host.run("assert(math.abs(getAngle('b') - (" + std::to_string(c.expected) + ")) < 1e-5)");
    }
}

// In these cases a speed of exactly 3 with a spin of 0.1 counts as moving only for the zero
// tolerance flag. Speed 3.01, or spin 0.11, counts for both flags. Parameter 12 set at any speed
// counts for neither.
TEST_F(PhysicsStepTest, MovingThresholds) {
    struct Case {
        const char* setup;
        bool moving, zeroTolerance;
    } cases[] = {
        {"setVelocity('o', 3, 0) setAngularVelocity('o', 0.1)", false, true}, // speed exactly 3
        {"setVelocity('o', 3.01, 0)", true, true},
        {"setVelocity('o', 0, 0.5) setAngularVelocity('o', 0.11)", true, true},
        {"setVelocity('o', 0, 0.5) setObjectParameter('o', 12, 1)", false, false}, // ignoredByMovement
        {"setVelocity('o', 0, 10) setObjectParameter('o', 12, 1)", false, false},
        {"setVelocity('o', 0, 0)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        // Each case starts from a newly made box, so parameters and velocities from the previous
        // case do not carry over.
        host.run("removeObject('o') createBox('o', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)");
        host.run(c.setup);
        host.physics.resetAccumulator();
        // With the accumulator reset, 0.01 s runs no step.
        host.frame(0.01f); // no step: the sync sees the velocities as set
        EXPECT_EQ(host.getBoolean("hasMovingObjects"), c.moving);
        EXPECT_EQ(host.getBoolean("hasMovingObjectsZeroTolerance"), c.zeroTolerance);
        // A newly made box is awake even when its velocity is zero, as in the last case.
        EXPECT_TRUE(host.getBoolean("hasAwakeObjects"));
    }
    // A bullet moves without counting for the zero tolerance, and publishes its velocity.
    host.run(R"(removeObject('o') createCircle('o', '', 0, 0, 1, 1, 0, 0, true, true, 0)
                setVelocity('o', 0, 0.5))");
    // This circle's last flag is true, which the comment calls a bullet. At speed 0.5 it would
    // count for the zero tolerance flag if it were not a bullet.
    host.frame(0.01f);
    EXPECT_FALSE(host.getBoolean("hasMovingObjectsZeroTolerance"));
    host.run("assert(objects.world.o.yVel == 0.5 and objects.world.o.xVel == 0)");

    // With no objects all three flags are published as false.
    host.run("removeObject('o') hasMovingObjects = 1 hasAwakeObjects = 1 hasMovingObjectsZeroTolerance = 1");
    host.frame(0.01f);
    host.run(R"(assert(hasMovingObjects == false and hasAwakeObjects == false
                       and hasMovingObjectsZeroTolerance == false))");
}

TEST_F(PhysicsStepTest, SleepingObjectsGetOnlyAngleAndSleeping) {
    host.run(R"(createBox("b", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
                setRotation("b", 0.5))");
    host.frame(0.01f);
    // The sentinel 99 in every field shows which fields the following syncs write again.
    host.run(R"(setSleeping("b", true)
                local t = objects.world.b
                t.x, t.y, t.angle, t.sleeping = 99, 99, 99, 99)");
    // Fell asleep since the last sync: x and y are written once more.
    host.frame(0.01f);
    // First sync after falling asleep: x and y are written once more from the body, together with
    // angle and sleeping.
    host.run(R"(local t = objects.world.b
                assert(t.x == 0 and t.y == 0 and math.abs(t.angle - 0.5) < 1e-6 and t.sleeping == true)
                t.x, t.y, t.angle, t.sleeping = 99, 99, 99, 99)");
    // Later syncs leave x and y at 99 and write only angle and sleeping.
    host.frame(0.01f);
    host.run(R"(local t = objects.world.b
                assert(t.x == 99 and t.y == 99 and math.abs(t.angle - 0.5) < 1e-6 and t.sleeping == true)
                assert(hasAwakeObjects == false))");
    // Turned while it sleeps: the new angle, not the one measured before.
    host.run(R"(setRotation("b", -2.5))");
    // The angle comes from the body as it is now, so a rotation made while asleep shows up without
    // waking it.
    host.frame(0.01f);
    host.run(R"(local t = objects.world.b
                assert(math.abs(t.angle + 2.5) < 1e-6 and t.sleeping == true))");
}

TEST_F(PhysicsStepTest, FrozenBeyondTheLimits) {
    host.run(R"(createBox("low", "", 0, 21, 1, 1, 1, 0, 0, true, false, 0)
                createBox("inside", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
                createBox("left", "", -1001, 0, 1, 1, 1, 0, 0, true, false, 0))");
    // One sync is enough to mark objects lying outside the world's limits. An object inside is not
    // marked and keeps nil.
    host.frame(0.01f);
    host.run(R"(assert(objects.world.low.frozen == true and objects.world.left.frozen == true)
                assert(objects.world.inside.frozen == nil))");
}

TEST_F(PhysicsStepTest, PendingVelocityAppliesAfterTheStep) {
    host.run(R"(createCircle("c", "", 0, 0, 1, 1, 0, 0, true, false, 0)
                createBox("wall", "", 5, 0, 1, 1, 0, 0, 0, true, false, 0))");
    RenderObjectData& c = host.object("c");
    c.pendingVelocity = true;
    c.pendingVelocityX = 7.0f;
    c.pendingVelocityY = 0.0f;
    host.object("wall").pendingVelocity = true;
    host.object("wall").pendingVelocityX = 1.0f;
    // One 1/30 s step plus a margin, so exactly one step runs and the pending velocities are
    // handled after it.
    host.frame(1.0f / 30.0f + 1e-4f);
    EXPECT_FALSE(c.pendingVelocity);
    EXPECT_FLOAT_EQ(c.body->GetLinearVelocity().x, 7.0f);
    EXPECT_FALSE(host.object("wall").pendingVelocity);
    // The wall is made with density 0 and so has no mass. Its pending flag is cleared, but its
    // velocity stays 0.
    EXPECT_EQ(host.object("wall").body->GetLinearVelocity().x, 0.0f);
}

TEST_F(PhysicsStepTest, FacingFollowsSidewaysTravel) {
    host.run(R"(createCircle("c", "", 0, 0, 1, 1, 0, 0, true, false, 0)
                setObjectParameter("c", 9, 1)
                setVelocity("c", 4, 0))");
    host.frame(0.01f);
    // With parameter 9 set, moving right mirrors the object and moving left clears it.
    EXPECT_TRUE(host.object("c").mirrored);
    host.run(R"(setVelocity("c", -4, 0))");
    host.frame(0.01f);
    EXPECT_FALSE(host.object("c").mirrored);
    host.run(R"(setVelocity("c", 2.9, 5))");
    host.frame(0.01f);
    // Travel that is mostly vertical, with sideways speed 2.9, leaves the last facing as it was.
    EXPECT_FALSE(host.object("c").mirrored);
}

// A character resting on the ground, tipped by setRotation, turns back upright.
void getUp(Host& host, float lyingAngle, float expectedSpin) {
    host.run(R"(createBox("ground", "", 0, 11, 100, 2, 0, 1, 0, true, false, 0)
                createCircle("pig", "", 0, 9.4, 0.5, 1, 1, 0, true, false, 0)
                setObjectParameter("pig", 1, 1)
                setObjectParameter("pig", 14, 1))");
    // Ten frames of 1/30 s let the circle settle on the ground before it is tipped.
    host.frames(10, 1.0f / 30.0f); // settle, but not long enough to fall asleep
    host.run("setRotation('pig', " + std::to_string(lyingAngle) + ")");
    host.frame(1.0f / 30.0f);
    RenderObjectData& pig = host.object("pig");
    // ASSERT, because the wait loop below depends on the pig having started to get up.
    ASSERT_TRUE(pig.gettingUp);
    // Tipped to π/2 it spins at -2, and tipped to 3π/2 at +2. Either way it turns the short way
    // back to 0.
    EXPECT_FLOAT_EQ(pig.body->GetAngularVelocity(), expectedSpin);
    host.run(R"(assert(#animations == 1 and animations[1] == "pig:getting_up"))");
    int frames = 0;
    // The wait is capped at 90 frames, 3 s, so a pig that never finishes fails the test instead of
    // hanging it.
    while (pig.gettingUp && frames < 90) {
        host.frame(1.0f / 30.0f);
        ++frames;
    }
    EXPECT_FALSE(pig.gettingUp);
    EXPECT_LT(frames, 90);
    float a = WorldObjects::wrapAngle(pig.body->GetAngle());
    // wrapAngle puts the angle in [0, 2π), so upright means within 0.1 of 0 or above 2π - 0.1 ≈
    // 6.183.
    EXPECT_TRUE(a < 0.1f || a > 6.183f) << a;
    EXPECT_EQ(pig.body->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(pig.gettingUpTimer, 0.0f);
}

TEST_F(PhysicsStepTest, GetsUpFromHalfPi) { getUp(host, 1.5707964f, -2.0f); }
TEST_F(PhysicsStepTest, GetsUpFromThreeHalvesPi) { getUp(host, 4.712389f, 2.0f); }

TEST_F(PhysicsStepTest, NoGettingUpWhileHeldByAJoint) {
    worldtest::RecordingJoints joints;
    joints.jointEnds.push_back("pig");
    // The recorder lists "pig" as a joint end, so the world treats the pig as held by a joint.
    host.world.setJointLinks(&joints);
    host.run(R"(createCircle("pig", "", 0, 0, 0.5, 1, 1, 0, true, false, 0)
                setObjectParameter("pig", 1, 1) setObjectParameter("pig", 14, 1)
                setRotation("pig", 1.5707964))");
    host.frame(0.01f);
    EXPECT_FALSE(host.object("pig").gettingUp);
    EXPECT_EQ(joints.log.back(), "anchors");
    // The recorder is a local, so the world's pointer to it is cleared before it goes out of
    // scope.
    host.world.setJointLinks(nullptr);
}

TEST_F(PhysicsStepTest, WobbleDecays) {
    host.run(R"(createCircle("a", "", 0, 0, 1, 0, 0, 0, true, false, 0)
                createCircle("b", "", 5, 0, 1, 0, 0, 0, true, false, 0)
                setObjectParameter("b", 5, 2)
                setObjectParameter("b", 6, 3)
                setObjectParameter("b", 7, 1))");
    RenderObjectData& b = host.object("b");
    b.wobbleActive = true;
    b.wobbleStartAmplitude = 0.5f;
    // b is the second object walked: counter 2, no bullet circles, phase π.
    host.frame(0.1f);
    // Amplitude = start × (1 - elapsed) × 3 = 0.5 × 0.9 × 3 = 1.35.
    float amplitude = (0.5f - 0.1f * 0.5f) * 3.0f;
    EXPECT_FLOAT_EQ(b.wobbleAmplitude, amplitude);
    // Phase = 0.1 × (5 + 1.35 × 100) + π = 14 + π. The scales are 2 ± the same sine, half a turn
    // apart.
    float angle = 0.1f * (1.0f * 5.0f + amplitude * 100.0f) + 3.14159265f;
    EXPECT_NEAR(b.scaleX, 2.0f + amplitude * std::sin(angle), 1e-4f);
    EXPECT_NEAR(b.scaleY, 2.0f + amplitude * std::sin(angle + 3.14159265f), 1e-4f);

    // The amplitude falls linearly to nothing after one second.
    float lastScale = 0.0f;
    int frames = 0;
    while (b.wobbleActive && frames < 100) {
        lastScale = b.scaleX;
        host.frame(0.1f);
        ++frames;
    }
    // The first frame used 0.1 s, and nine more bring the total to 1 s, when the amplitude reaches
    // zero.
    EXPECT_EQ(frames, 9);
    EXPECT_EQ(b.wobbleAmplitude, 0.0f);
    EXPECT_EQ(b.wobbleTime, 0.0f);
    // When the wobble ends, the scale stays where the last frame left it and does not go back to
    // the base value.
    EXPECT_EQ(b.scaleX, lastScale); // keeps its last value
}

// Getting up that has run out of time gives up only while the body still
// turns; in time, a body already spinning fast is left alone.
TEST_F(PhysicsStepTest, GettingUpTimeOut) {
    const struct {
        const char* name;
        float timer; // left before a frame of 0.02 s (no step runs)
        float spin;
        bool stillGettingUp;
        float spinAfter;
    } cases[] = {
        {"out of time, spinning", 0.01f, 3.0f, false, 0.0f},
        {"out of time, still", 0.01f, 0.05f, true, 0.05f},
        {"in time, fast spin", 0.5f, 2.5f, true, 2.5f},
        {"in time, slow spin turns back", 0.5f, 0.5f, true, -2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty accumulator and a 0.02 s frame mean no step, so the only changes to spin and
        // timer come from the getting-up logic.
        host.physics.resetAccumulator();
        host.run(R"(createCircle("pig", "", 0, 0, 0.5, 1, 1, 0, true, false, 0)
                    setObjectParameter("pig", 1, 1) setObjectParameter("pig", 14, 1)
                    setRotation("pig", 1.5707964))");
        host.run("setAngularVelocity('pig', " + std::to_string(c.spin) + ")");
        RenderObjectData& pig = host.object("pig");
        // The getting-up state is set by hand, with a chosen timer, instead of being reached by
        // tipping the pig.
        pig.gettingUp = true;
        pig.gettingUpTimer = c.timer;
        host.frame(0.02f);
        EXPECT_EQ(c.stillGettingUp, pig.gettingUp);
        // A timer of 0.01 runs out during a 0.02 s frame. A pig still getting up keeps its timer
        // counting down, here to -0.01. One that gives up has it set to 0.
        EXPECT_FLOAT_EQ(c.stillGettingUp ? c.timer - 0.02f : 0.0f, pig.gettingUpTimer);
        // A pig giving up is stopped at 0. A slow 0.5 spin in time is set to -2, the turn back
        // from π/2. Faster spins and the still pig keep their spin.
        EXPECT_FLOAT_EQ(c.spinAfter, pig.body->GetAngularVelocity());
        // The pig is removed so the next case can create it again under the same name.
        host.run("removeObject('pig')");
    }
}

TEST_F(PhysicsStepTest, SelectObjectAnimationGetsSpeedDirectionInDegreesAndDt) {
    host.run(R"(
        calls = {}
        function selectObjectAnimation(name, speed, direction, dt)
            calls[name] = _G.string.format("%.4f %.4f %.3f", speed, direction, dt)
        end
        local function make(name, vx, vy)
            createBox(name, "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
            setObjectParameter(name, 13, 1)
            setVelocity(name, vx, vy)
        end
        make("right", 3, 4) make("back", -3, 0) make("up", 0, -2)
        make("asleep", 0, 0) setSleeping("asleep", true)
        createBox("wall", "", 5, 0, 1, 1, 0, 0, 0, true, false, 0) setObjectParameter("wall", 13, 1)
    )");
    // The callback is called for each object with parameter 13 set.
    host.frame(0.02f); // no step: the velocities stay as set
    const struct {
        const char* name;
        const char* call;
    } cases[] = {
        {"right", "5.0000 53.1301 0.020"},
        {"back", "3.0000 180.0000 0.020"},
        {"up", "2.0000 -90.0000 0.020"},
        // Asleep since before the frame, or without mass: no position work, zeros.
        {"asleep", "0.0000 0.0000 0.020"},
        {"wall", "0.0000 0.0000 0.020"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.call, std::string(host.getTable("calls").getString(c.name).c_str())) << c.name;
}

// The wobble phase counts objects in steps of the number of bullet circles,
// and the amplitude never goes above 4.
TEST_F(PhysicsStepTest, WobblePhaseAndAmplitudeCap) {
    const struct {
        int bulletCircles; // made first, then the other objects, then the wobbling box
        int others;
        int phaseStep; // the box's place in the walk / max(1, bulletCircles)
    } cases[] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 1}, {2, 2, 2}, {3, 5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bulletCircles) + " bullet circles, " + std::to_string(c.others) + " others");
        // A separate state and host for each case, so the walk order and the bullet count start
        // from nothing.
        lua::LuaState state;
        Host host(&state);
        host.run(LEVEL_PRELUDE);
        for (int i = 0; i < c.bulletCircles; ++i)
            host.run("createCircle('c" + std::to_string(i) + "', '', " + std::to_string(i * 3) +
                     ", -5, 0.5, 0, 0, 0, true, true, 0)");
        for (int i = 0; i < c.others; ++i)
            host.run("createBox('o" + std::to_string(i) + "', '', " + std::to_string(i * 3) +
                     ", -10, 1, 1, 0, 0, 0, true, false, 0)");
        host.run(R"(createBox("box", "", 0, 5, 1, 1, 0, 0, 0, true, false, 0)
                    setObjectParameter("box", 6, 10))");
        // Only the circles made with the last flag true are counted.
        ASSERT_EQ(c.bulletCircles, host.world.bulletCircleCount());
        RenderObjectData& box = host.object("box");
        box.wobbleActive = true;
        box.wobbleStartAmplitude = 1.0f;
        // 0.02 s after a fresh start runs no step.
        host.frame(0.02f);
        // (1 - 0.02) × 10 = 9.8, capped.
        EXPECT_FLOAT_EQ(4.0f, box.wobbleAmplitude);
        // Phase = 0.02 × 400 + step × π/2. For example, 3 bullet circles and 5 others put the box
        // 9th, so the step is 9 / 3 = 3.
        float angle = 0.02f * (0.0f * 5.0f + 4.0f * 100.0f) + c.phaseStep * 3.14159265f * 0.5f;
        EXPECT_NEAR(1.0f + 4.0f * std::sin(angle), box.scaleX, 1e-4f);
        EXPECT_NEAR(1.0f + 4.0f * std::sin(angle + 3.14159265f), box.scaleY, 1e-4f);
    }
}

// A force acts on every step of the frame it was applied in and is cleared at
// the end of that frame, also when the frame ran no step.
TEST_F(PhysicsStepTest, ForcesLastOneFrame) {
    const struct {
        const char* name;
        float firstFrame; // the force is applied before it
        float secondFrame;
        float vx; // after both frames
    } cases[] = {
        {"three steps", 0.1f, 0.1f, 3.0f}, // 30 × 1/30 per step
        {"one step", 0.04f, 0.1f, 1.0f},
        {"no step, then a step", 0.02f, 0.02f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.physics.resetAccumulator();
        host.run(R"(createBox("box", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
                    applyForce("box", 30, 0, 0, 0))");
        // Mass 1 makes each 1/30 s step add 30 / 30 = 1 to the x velocity, so vx counts the steps
        // under force.
        ASSERT_FLOAT_EQ(1.0f, host.object("box").body->GetMass());
        host.frame(c.firstFrame);
        host.frame(c.secondFrame);
        // 0.04 s runs one step with the force, and the following 0.1 s frame adds nothing. In the
        // last case the first frame runs no step, the force is still cleared, and the second
        // frame's step at 0.04 s adds nothing.
        EXPECT_NEAR(c.vx, host.object("box").body->GetLinearVelocity().x, 1e-4f);
        host.run("removeObject('box')");
    }
}

TEST_F(PhysicsStepTest, DestroyTimerHandsTheObjectToDeadBlocks) {
    host.run(R"(createBox("plank", "", 0, 0, 1, 1, 0, 0, 0, true, false, 0)
                objects.world.plank.strength = 50)");
    host.object("plank").armDestroyTimer(0.25f);
    // 0.2 s is not yet 0.25, so the plank is untouched.
    host.frames(2, 0.1f);
    host.run("assert(objects.world.plank.strength == 50 and deadBlocks.plank == nil)");
    // At 0.3 s the timer has run out: strength becomes 0, the script table moves to deadBlocks,
    // and the timer is disarmed.
    host.frame(0.1f);
    host.run("assert(objects.world.plank.strength == 0 and deadBlocks.plank == objects.world.plank)");
    EXPECT_FALSE(host.object("plank").destroyTimerArmed);
}

TEST_F(PhysicsStepTest, ScriptsCalledFromTheSyncMayRemoveObjects) {
    host.run(R"(
        for i = 1, 6 do
            createBox("o" .. i, "", i * 3, 0, 1, 1, 1, 0, 0, true, false, 0)
            setObjectParameter("o" .. i, 13, 1)
        end
        selected = {}
        function selectObjectAnimation(name, speed, direction, dt)
            selected[#selected + 1] = name
            if name == "o2" then removeObject("o5") removeObject("o2") end
        end
    )");
    host.frame(0.01f);
    // The callback for o2 removes o5 before the walk reaches it. So o1, o2, o3, o4 and o6 are
    // called, five names with no o5.
    host.run(R"(assert(#selected == 5, #selected)
                for _, n in pairs(selected) do assert(n ~= "o5") end)");
    EXPECT_EQ(host.world.objectCount(), 4);
    // Removed objects also lose their Box2D bodies, so the two counts agree.
    EXPECT_EQ(host.world.world()->GetBodyCount(), 4);
    host.frame(0.01f);
    // The next frame calls the four remaining objects: 5 + 4 = 9.
    host.run("assert(#selected == 9)");
}

TEST_F(PhysicsStepTest, ScriptErrorsSurfaceAndLeaveTheStackClean) {
    host.run(R"(createBox("b", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
                setObjectParameter("b", 13, 1))");
    int top = state.top();
    // A missing selectObjectAnimation raises a LuaException from the frame, and the Lua stack goes
    // back to its height before the call.
    EXPECT_THROW(host.frame(0.01f), lang::LuaException); // no selectObjectAnimation
    EXPECT_EQ(state.top(), top);
    host.run("function selectObjectAnimation(name, speed, direction, dt) error('broken') end");
    EXPECT_THROW(host.frame(0.01f), lang::LuaException);
    EXPECT_EQ(state.top(), top);
    // An empty callback lets the frame finish without throwing.
    host.run("function selectObjectAnimation() end");
    host.frame(0.01f);
}

TEST_F(PhysicsStepTest, RollingSounds) {
    worldtest::RecordingSounds sounds;
    host.physics.rollingSounds().setOutput(&sounds);
    host.run(R"(createCircle("log", "", 0, 0, 2, 1, 0, 0, true, false, 0)
                setMaterial("log", "wood")
                setAngularVelocity("log", 10))");
    host.frame(0.01f);
    float mass = host.object("log").body->GetMass();
    // Volume = radius × angular speed / 400 × mass, with radius 2 and spin 10.
    float expected = 2.0f * 10.0f / 400.0f * mass;
    // Kept below 1 so the check tests the formula and not the upper limit checked further down.
    ASSERT_LT(expected, 1.0f);
    EXPECT_FLOAT_EQ(host.physics.rollingVolumes()[RollingSounds::WOOD], expected);
    ASSERT_EQ(sounds.log.size(), 1u);
    EXPECT_EQ(sounds.log[0], "play wood_rolling " + std::to_string(expected) + " loop track2");
    host.frame(0.01f);
    // The second frame only adjusts the volume of the playing loop rather than starting it again.
    EXPECT_EQ(sounds.log[1].rfind("volume 1 ", 0), 0u) << sounds.log[1];
    host.run(R"(setAngularVelocity("log", 0) setVelocity("log", 0, 0))");
    host.frame(0.01f);
    // With spin and velocity at zero, the loop is stopped.
    EXPECT_EQ(sounds.log.back(), "stop wood_rolling");
    EXPECT_FLOAT_EQ(RollingSounds::rollingVolume(10.0f, -100.0f, 5.0f), 1.0f);
    // Cleared because the recorder is a local.
    host.physics.rollingSounds().setOutput(nullptr);
}

// Everything the scripts can see of the objects, bit for bit.
uint64_t stateHash(lua::LuaState& state) {
    // The host is built over the caller's state, so two calls with two states run fully apart.
    Host host(&state);
    host.run(LEVEL_PRELUDE);
    host.run(R"(
        createBox("ground", "", 0, 20, 60, 2, 0, 0.8, 0, true, false, 0)
        for i = 0, 29 do
            createBox("b" .. i, "", (i % 5) * 1.05 - 2, 18.5 - math.floor(i / 5) * 1.05, 1, 1, 1, 0.6, 0.1, true, false, 1)
        end
        for i = 0, 4 do
            createCircle("ball" .. i, "", -15 - i * 2, 10, 0.5, 3, 0.5, 0.2, true, true, 2)
            applyImpulse("ball" .. i, 40 + i * 5, -10, -15 - i * 2, 10)
        end
    )");
    // 300 frames of 1/60 s, that is 5 s, with boxes stacking and bullet circles thrown into them.
    host.frames(300, 1.0f / 60.0f);
    // FNV-1a's 64-bit offset basis and prime, applied to whole 64-bit words, here the exact bit
    // patterns of the doubles.
    uint64_t hash = 1469598103934665603ull;
    // Objects are hashed in the world's walk order, so a change in order also changes the hash.
    for (int i = 0; i < host.world.objectCount(); ++i) {
        RenderObjectData* o = host.world.objectAt(i);
        for (const char* key : {"x", "y", "angle"}) {
            double v = o->table.getDouble(key);
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            hash = (hash ^ bits) * 1099511628211ull;
        }
    }
    return hash;
}

TEST(PhysicsDeterminism, SameScriptSameState) {
    lua::LuaState first;
    lua::LuaState second;
    uint64_t a = stateHash(first);
    uint64_t b = stateHash(second);
    // Two independent Lua states running the same script must end in exactly the same bits.
    EXPECT_EQ(a, b);
    // Differs from the offset basis, so the loop really hashed some objects.
    EXPECT_NE(a, 1469598103934665603ull);
}

} // namespace
