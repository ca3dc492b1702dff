// Contact handling through the real game object: damage, defence, destruction,
// block score, projectiles passing through what they break, and the times when
// contacts change nothing.
#include "LevelTestGame.h"

#include "gamelayer/ContactListener.h"

#include <box2d/box2d.h>

using leveltest::LevelTest;

namespace {

class ContactsTest : public LevelTest {};

// A static block `target` at the origin and a 1×1 box of mass 1 overlapping its
// top, falling at `speed`: the first step's contact sees impact speed / 10.
const char* const FALLING_BOX = R"(
    createBox("target", "", 0, 0, 4, 1, 0, 0.5, 0, true, false, 0)
    createBox("box", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, false, 0)
    setVelocity("box", 0, %SPEED%)
)";

std::string fallingBox(int speed) {
    std::string text = FALLING_BOX;
    text.replace(text.find("%SPEED%"), 7, std::to_string(speed));
    return text;
}

TEST_F(ContactsTest, BlocksAtRestTakeNoDamageButReportTheContact) {
    run(R"(
        createBox("target", "", 0, 0, 4, 1, 0, 0.5, 0, true, false, 0)
        createBox("box", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, false, 0)
        objects.world.target.strength = 5
        objects.world.box.strength = 5
        scoreTable.blocks.score = 40
    )");
    frame();
    EXPECT_EQ("block box target 0 true false", eval("log[1]"));
    EXPECT_EQ("nil", eval("log[2]"));
    EXPECT_EQ("5", eval("objects.world.target.strength"));
    EXPECT_EQ("5", eval("objects.world.box.strength"));
    EXPECT_EQ("40", eval("scoreTable.blocks.score"));
    EXPECT_EQ("nil", eval("_G.next(deadBlocks)"));
}

TEST_F(ContactsTest, BlockDamageDefenceDestructionAndScore) {
    // The falling box hits the target with impact 5 (momentum 50 / 10).
    struct Case {
        const char* setup;  // run after the objects exist
        const char* strength;
        const char* score;  // from 100
        bool dead;
        const char* report;
    } cases[] = {
        // Strength 10, defence 2: 10 - (5 - 2) = 7; damage 3 scores 30.
        {"t.strength = 10 t.defence = 2", "7", "130", false, "block box target 5 true false"},
        // Destroyed: the whole old strength (2) counts, not the impact.
        {"t.strength = 2", "-3", "120", true, "block box target 5 true false"},
        // The box's set doubles its impact on stone: 10 - (10 - 2) = 2; the
        // damage value stays impact - defence.
        {"t.strength = 10 t.defence = 2 t.material = 'stone' b.damageFactors = 'heavy'", "2", "130", false,
         "block box target 5 true false"},
        // A set without an entry for the material changes nothing.
        {"t.strength = 10 t.material = 'glass' b.damageFactors = 'heavy'", "5", "150", false,
         "block box target 5 true false"},
        // Defence above the impact shields; with both shielded nothing is damaged.
        {"t.strength = 10 t.defence = 6 b.strength = 3 b.defence = 9", "10", "100", false,
         "block box target 5 false false"},
        // Only the target shielded: the box (strength 20) takes 5.
        {"t.strength = 10 t.defence = 6 b.strength = 20", "10", "150", false, "block box target 5 true false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        run("blockTable = { damageFactors = { heavy = { damageMultiplier = { stone = 2 } } } }");
        run(fallingBox(50));
        run(std::string("log = {} deadBlocks = {} scoreTable.blocks.score = 100 "
                        "local t, b = objects.world.target, objects.world.box ") + c.setup);
        lua->contacts().setDeadBlocks(lua->getTable("deadBlocks"));
        frame();
        EXPECT_EQ(c.report, eval("log[1]"));
        EXPECT_EQ(c.strength, eval("objects.world.target.strength"));
        EXPECT_EQ(c.score, eval("scoreTable.blocks.score"));
        EXPECT_EQ(c.dead ? "true" : "false", eval("deadBlocks.target == objects.world.target"));
        run("removeObject('target') removeObject('box')");
    }
}

TEST_F(ContactsTest, ProjectileBreaksThroughAndKeepsItsComputedSpeed) {
    // A bullet box of mass 1 at 30 against a resting block of strength 2:
    // impact 3, the block breaks, and the bullet keeps (3 - 2) / 3 × s of its
    // velocity once the step is over.
    struct Case {
        const char* setup;
        double speedAfter;
    } cases[] = {
        {"", 10.0},
        {"p.damageFactors = 'bird' o.material = 'wood'", 5.0},  // velocityMultiplier 0.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        run(R"(
            blockTable = { damageFactors = { bird = { velocityMultiplier = { wood = 0.5 } } } }
            log = {} deadBlocks = {}
            createBox("block", "", 0, 0, 4, 1, 1, 0.5, 0, true, false, 0)
            createBox("bird", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, true, 0)
            setVelocity("bird", 0, 30)
            objects.world.block.strength = 2
            local p, o = objects.world.bird, objects.world.block
        )" + std::string(c.setup));
        lua->contacts().setDeadBlocks(lua->getTable("deadBlocks"));
        frame();
        EXPECT_EQ("bird bird block 3 2", eval("log[1]"));
        EXPECT_EQ("true", eval("deadBlocks.block == objects.world.block"));
        b2Vec2 v = object("bird").body->GetLinearVelocity();
        EXPECT_NEAR(v.x, 0.0, 1e-5);
        EXPECT_NEAR(v.y, c.speedAfter, 1e-4);
        // No collision response: the block only fell under gravity.
        EXPECT_NEAR(object("block").body->GetLinearVelocity().y, 20.0 / 30.0, 1e-4);
        run("removeObject('block') removeObject('bird')");
    }
}

TEST_F(ContactsTest, LegacyPassThroughSetsTheSpeedAtOnce) {
    run(R"(
        createBox("block", "", 0, 0, 4, 1, 0, 0.5, 0, true, false, 0)
        createBox("bird", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, true, 0)
        setVelocity("bird", 0, 30)
        objects.world.block.strength = 2.9
        objects.world.bird.useLegacyCollisionPath = true
    )");
    frame();
    // f = (0.1 / 1) / 3 × 10 × 1.75, set inside the step; the step then adds gravity.
    double f = (0.1 / 3.0) * 10.0 * 1.75;
    EXPECT_NEAR(object("bird").body->GetLinearVelocity().y, 30.0 * f + 20.0 / 30.0, 1e-3);
    EXPECT_EQ("true", eval("deadBlocks.block ~= nil"));
}

TEST_F(ContactsTest, DefenceAboveTheImpactGivesTheBirdANegativeDamage) {
    run(R"(
        createBox("block", "", 0, 0, 4, 1, 0, 0.5, 0, true, false, 0)
        createBox("bird", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, true, 0)
        setVelocity("bird", 0, 30)
        objects.world.block.strength = 4
        objects.world.block.defence = 4.5
    )");
    frame();
    EXPECT_EQ("bird bird block 3 -2", eval("log[1]"));
    EXPECT_EQ("4", eval("objects.world.block.strength"));
    EXPECT_EQ("0", eval("scoreTable.blocks.score"));
    // The contact was not disabled: the bird bounced off (or stopped).
    EXPECT_LT(object("bird").body->GetLinearVelocity().y, 5.0f);
}

TEST_F(ContactsTest, TwoProjectilesReportTheFasterOnesMomentumAndWobble) {
    run(R"(
        createBox("slow", "", 0, 0, 1, 1, 2, 0.5, 0, true, true, 0)
        createBox("fast", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, true, 0)
        setVelocity("fast", 0, 40)
        setObjectParameter("slow", 11, 1)
    )");
    lua->physicsStep().stepAndRecord(leveltest::STEP_DT);  // no sync: the wobble state is as the contact left it
    std::string report = eval("log[1]");
    EXPECT_TRUE(report == "bird slow fast 4 0" || report == "bird fast slow 4 0") << report;
    EXPECT_TRUE(object("fast").wobbleActive);
    EXPECT_FLOAT_EQ(object("fast").wobbleStartAmplitude, 0.08f);
    EXPECT_FALSE(object("slow").wobbleActive);  // noBulletHitWobble
}

TEST_F(ContactsTest, NothingHappensWhileEditingOrLoading) {
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode == 0 ? "editing" : "loading");
        run(fallingBox(50) + "objects.world.target.strength = 1 log = {}");
        if (mode == 0)
            run("setEditing(true)");
        else
            lua->contacts().setLoading(true);
        frame();
        EXPECT_EQ("nil", eval("log[1]"));
        EXPECT_EQ("1", eval("objects.world.target.strength"));
        run("setEditing(false)");
        lua->contacts().setLoading(false);
        run("removeObject('target') removeObject('box')");
    }
}

TEST_F(ContactsTest, FilterKeepsSwitchedOffAndGhostObjectsApart) {
    run(R"(
        createBox("floor", "", 0, 0, 20, 1, 0, 0.5, 0, true, false, 0)
        createBox("ghost", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, false, 0)
        createBox("plain", "", 5, -0.9, 1, 1, 1, 0.5, 0, true, false, 0)
        setObjectParameter("ghost", 15, 1)
        setMaterial("floor", "immovable")
    )");
    ContactListener& filter = lua->contacts();
    b2Fixture* floor = object("floor").body->GetFixtureList();
    b2Fixture* ghost = object("ghost").body->GetFixtureList();
    b2Fixture* plain = object("plain").body->GetFixtureList();
    EXPECT_FALSE(filter.ShouldCollide(ghost, floor));
    EXPECT_FALSE(filter.ShouldCollide(floor, ghost));
    EXPECT_TRUE(filter.ShouldCollide(plain, floor));
    EXPECT_TRUE(filter.ShouldCollide(ghost, plain));
    run("setCollisionEnabled('plain', false)");
    EXPECT_FALSE(filter.ShouldCollide(plain, floor));
}

TEST_F(ContactsTest, ScriptErrorInACallbackSurfacesAfterTheStep) {
    run(fallingBox(50) + "function blockCollision() _G.error('broken callback') end");
    try {
        frame();
        FAIL() << "the callback's error was lost";
    } catch (const lang::Throwable& e) {
        EXPECT_NE(std::string(e.getMessage().c_str()).find("broken callback"), std::string::npos);
    }
    // The world is not left locked: objects can still be made and removed.
    EXPECT_FALSE(lua->worldObjects().world()->IsLocked());
    run("createBox('after', '', 10, 0, 1, 1, 1, 0, 0, true, false, 0) removeObject('box')");
    EXPECT_NE(nullptr, lua->worldObjects().find("after"));
}

} // namespace
