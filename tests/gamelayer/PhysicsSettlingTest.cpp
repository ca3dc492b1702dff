// How bodies come to rest in the game's units. Box2D is built with a linear
// slop of 0.05: a polygon that lands deeper than that in the 0.1 skins is
// pushed back until that much overlap is left (with the library's stock 0.005
// it would rest at a tenth of it), and a stacked structure stops and sleeps.
#include "support/gamelayer/WorldTestHost.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <string>

using worldtest::Host;
using worldtest::LEVEL_PRELUDE;

namespace {

constexpr float FRAME = 0.1f; // three physics steps
constexpr float SKIN = 0.1f;
// The top of the static ground's polygon, below its skin (y grows downwards).
constexpr float GROUND_TOP = 9.0f;

class PhysicsSettlingTest : public ::testing::Test {
protected:
    lua::LuaState state;
    Host host{&state};

    void SetUp() override {
        host.run(LEVEL_PRELUDE);
        host.run(R"(createBox("ground", "", 0, 10, 200, 2, 0, 0.8, 0, true, false, 0))");
    }

    // How far a unit box resting on the ground has sunk into the two skins.
    float overlapWithGround(const char* name) {
        float gap = GROUND_TOP - (host.object(name).body->GetPosition().y + 0.5f);
        return 2.0f * SKIN - gap;
    }

    bool allAsleep() {
        for (b2Body* b = host.world.world()->GetBodyList(); b; b = b->GetNext())
            if (b->GetType() == b2_dynamicBody && b->IsAwake())
                return false;
        return true;
    }
};

TEST_F(PhysicsSettlingTest, BoxesComeToRestSunkByTheLinearSlop) {
    // Dropped from different heights and with different densities, each lands
    // deeper than the slop (the drops end between two steps) and is pushed
    // back out until the slop is left.
    struct Case {
        const char* name;
        float x, dropHeight, density;
    };
    const Case cases[] = {{"light", -20, 0.55f, 0.5f}, {"heavy", 0, 1.5f, 20.0f}, {"high", 20, 4.0f, 1.0f}};
    for (const Case& c : cases) {
        float y = GROUND_TOP - 2.0f * SKIN - 0.5f - c.dropHeight;
        host.run("createBox('" + std::string(c.name) + "', '', " + std::to_string(c.x) + ", " + std::to_string(y) +
                 ", 1, 1, " + std::to_string(c.density) + ", 0.6, 0, true, false, 1)");
    }
    host.frames(40, FRAME);
    for (const Case& c : cases) {
        // Asleep, a body is no longer pushed: a little more than the slop may stay.
        EXPECT_GE(overlapWithGround(c.name), 0.0495f) << c.name;
        EXPECT_LE(overlapWithGround(c.name), 0.056f) << c.name;
        EXPECT_FALSE(host.object(c.name).body->IsAwake()) << c.name;
    }
}

TEST_F(PhysicsSettlingTest, APyramidFallsAsleepStanding) {
    // A pyramid of 55 unit boxes with base 10, rows placed with their skins
    // just touching, as a level's structures are laid out.
    host.run(R"(
        local n = 0
        for row = 0, 9 do
            for i = 0, 9 - row do
                n = n + 1
                createBox("box" .. n, "", -6 + row * 0.625 + i * 1.25, 9 - 0.2 - 0.5 - row * 1.2,
                          1, 1, 1, 0.6, 0.1, true, false, 1)
            end
        end
    )");
    float time = 0.0f;
    while (!allAsleep() && time < 20.0f) {
        host.frame(FRAME);
        time += FRAME;
    }
    // About 4 s of simulated time; a structure that kept jittering would stay awake.
    EXPECT_LE(time, 6.0f);
    // Still standing: the top box has sunk by less than the slop at each of
    // the ten contacts below it, and has shifted by far less than its width.
    b2Vec2 top = host.object("box55").body->GetPosition();
    EXPECT_GE(top.y - (9 - 0.7f - 9 * 1.2f), 0.0f);
    EXPECT_LE(top.y - (9 - 0.7f - 9 * 1.2f), 10 * 0.05f);
    EXPECT_NEAR(top.x, -6 + 9 * 0.625f, 0.25f);
}

} // namespace
