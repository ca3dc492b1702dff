// Contact handling through the real game object: damage, defence, destruction,
// block score, projectiles passing through what they break, and the times when
// contacts change nothing.
#include "support/gamelayer/LevelTestGame.h"

#include "gamelayer/physics/ContactListener.h"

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
    EXPECT_EQ("block target box 0 true false", eval("log[1]"));
    EXPECT_EQ("nil", eval("log[2]"));
    EXPECT_EQ("5", eval("objects.world.target.strength"));
    EXPECT_EQ("5", eval("objects.world.box.strength"));
    EXPECT_EQ("40", eval("scoreTable.blocks.score"));
    EXPECT_EQ("nil", eval("_G.next(deadBlocks)"));
}

TEST_F(ContactsTest, BlockDamageDefenceDestructionAndScore) {
    // The falling box hits the target with impact 5 (momentum 50 / 10).
    struct Case {
        const char* setup; // run after the objects exist
        const char* strength;
        const char* score; // from 100
        bool dead;
        const char* report; // after the two names, which come in Box2D's order
    } cases[] = {
        // Strength 10, defence 2: 10 - (5 - 2) = 7; damage 3 scores 30.
        {"t.strength = 10 t.defence = 2", "7", "130", false, "5 true false"},
        // Destroyed: the whole old strength (2) counts, not the impact.
        {"t.strength = 2", "-3", "120", true, "5 true false"},
        // The box's set doubles its impact on stone: 10 - (10 - 2) = 2; the
        // damage value stays impact - defence.
        {"t.strength = 10 t.defence = 2 t.material = 'stone' b.damageFactors = 'heavy'", "2", "130", false,
         "5 true false"},
        // A set without an entry for the material changes nothing.
        {"t.strength = 10 t.material = 'glass' b.damageFactors = 'heavy'", "5", "150", false, "5 true false"},
        // Defence above the impact shields; with both shielded nothing is damaged.
        {"t.strength = 10 t.defence = 6 b.strength = 3 b.defence = 9", "10", "100", false, "5 false false"},
        // Only the target shielded: the box (strength 20) takes 5.
        {"t.strength = 10 t.defence = 6 b.strength = 20", "10", "150", false, "5 true false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setup);
        run("blockTable = { damageFactors = { heavy = { damageMultiplier = { stone = 2 } } } }");
        run(fallingBox(50));
        run(std::string("log = {} deadBlocks = {} scoreTable.blocks.score = 100 "
                        "local t, b = objects.world.target, objects.world.box ") +
            c.setup);
        lua->contacts().setDeadBlocks(lua->getTable("deadBlocks"));
        frame();
        std::string report = eval("log[1]");
        EXPECT_TRUE(report == std::string("block target box ") + c.report ||
                    report == std::string("block box target ") + c.report)
            << report;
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
        {"", 10.0}, {"p.damageFactors = 'bird' o.material = 'wood'", 5.0}, // velocityMultiplier 0.5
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
    lua->physicsStep().stepAndRecord(leveltest::STEP_DT); // no sync: the wobble state is as the contact left it
    std::string report = eval("log[1]");
    EXPECT_TRUE(report == "bird slow fast 4 0" || report == "bird fast slow 4 0") << report;
    EXPECT_TRUE(object("fast").wobbleActive);
    EXPECT_FLOAT_EQ(object("fast").wobbleStartAmplitude, 0.08f);
    EXPECT_FALSE(object("slow").wobbleActive); // noBulletHitWobble
}

// The projectile's multiplier scales its own momentum, not the difference.
TEST_F(ContactsTest, ProjectileMultiplierScalesOnlyItsOwnMomentum) {
    const struct {
        const char* multiplier; // the bird's damageMultiplier on stone
        const char* blockSpeed; // the block (mass 4) moves up toward the bird
        const char* report;
    } cases[] = {
        // |1 × 2 × 30 - 4 × (-5)| / 10 = 8, not 2 × |30 + 20| / 10 = 10.
        {"2", "-5", "bird bird block 8 8"},
        {"1", "-5", "bird bird block 5 5"},
        {"0.5", "0", "bird bird block 1.5 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiplier);
        run(std::string("log = {} blockTable = { damageFactors = { bird = { damageMultiplier = { stone = ") +
            c.multiplier + R"( } } } }
            createBox("block", "", 0, 0, 4, 1, 1, 0.5, 0, true, false, 0)
            createBox("bird", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, true, 0)
            setVelocity("bird", 0, 30)
            setVelocity("block", 0, )" +
            c.blockSpeed + R"()
            objects.world.block.strength = 100
            objects.world.block.material = "stone"
            objects.world.bird.damageFactors = "bird"
        )");
        frame();
        EXPECT_EQ(c.report, eval("log[1]"));
        run("removeObject('block') removeObject('bird')");
    }
}

// A script may give blockTable a new table at any time; the factors come from
// the one the game object holds when the contact happens.
TEST_F(ContactsTest, DamageFactorsComeFromTheGameObjectsBlockTable) {
    run("blockTable = { damageFactors = { heavy = { damageMultiplier = { stone = 3 } } } }");
    run(fallingBox(50) + R"(
        objects.world.target.strength = 100 objects.world.target.material = "stone"
        objects.world.box.damageFactors = "heavy"
        blockTable = { damageFactors = { heavy = { damageMultiplier = { stone = 2 } } } }
    )");
    frame();
    EXPECT_EQ("90", eval("objects.world.target.strength")); // 100 - 5 × 2
}

// Fractional damage values are summed before the floor.
TEST_F(ContactsTest, BlockScoreIsTheFloorOfTheSummedDamage) {
    const struct {
        int speed; // of the falling box; impact = speed / 10
        const char* score;
    } cases[] = {
        {25, "50"}, // 2.5 + 2.5 = 5, not 2 + 2
        {23, "40"}, // 2.3 + 2.3 = 4.6
        {7, "10"},  // 0.7 + 0.7 = 1.4
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        run(fallingBox(c.speed) + "log = {} scoreTable.blocks.score = 0 "
                                  "objects.world.target.strength = 10 objects.world.box.strength = 10");
        frame();
        EXPECT_EQ(c.score, eval("scoreTable.blocks.score"));
        run("removeObject('target') removeObject('box')");
    }
}

TEST_F(ContactsTest, ScoringWithoutAScoreTableIsAnErrorNamingIt) {
    const struct {
        const char* scores;
        bool fails;
    } cases[] = {
        {"scoreTable = nil", true},
        {"scoreTable = { }", true},
        // Nothing to score: no strength, no damage value, no need for the table.
        {"scoreTable = nil objects.world.target.strength = nil", false},
        {"scoreTable = { blocks = { } }", false}, // a missing score reads 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scores);
        run(fallingBox(50) + "objects.world.target.strength = 10 " + c.scores);
        std::string message = "(no error)";
        try {
            frame();
        } catch (const lang::Throwable& e) {
            message = e.getMessage().c_str();
        }
        EXPECT_EQ(c.fails ? "Block damage cannot be scored: the game object has no table scoreTable.blocks"
                          : "(no error)",
                  message);
        run("scoreTable = { blocks = { score = 0 } } removeObject('target') removeObject('box')");
    }
    EXPECT_FALSE(lua->worldObjects().world()->IsLocked());
}

// Blocks wobble when they have a wobble gain; a projectile always does, its
// target only with a gain. A wobble runs on from the largest amplitude.
TEST_F(ContactsTest, WobbleStartRules) {
    const struct {
        const char* name;
        bool bird; // the falling box is a projectile
        float gainBox, gainTarget;
        float amplitudeBefore; // of the falling box
        bool boxWobbles, targetWobbles;
    } cases[] = {
        {"blocks without gain", false, 0, 0, 0, false, false},
        {"blocks, one with gain", false, 0, 2, 0, false, true},
        {"blocks, both with gain", false, 1, 1, 0, true, true},
        {"block already wobbling harder", false, 1, 1, 0.2f, false, true},
        {"projectile, target without gain", true, 0, 0, 0, true, false},
        {"projectile, target with gain", true, 0, 1, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string("log = {} createBox('target', '', 0, 0, 4, 1, 0, 0.5, 0, true, false, 0) "
                        "createBox('box', '', 0, -0.9, 1, 1, 1, 0.5, 0, true, ") +
            (c.bird ? "true" : "false") + ", 0) setVelocity('box', 0, 25) " + "setObjectParameter('box', 6, " +
            std::to_string(c.gainBox) + ") " + "setObjectParameter('target', 6, " + std::to_string(c.gainTarget) + ")");
        object("box").wobbleAmplitude = c.amplitudeBefore;
        lua->physicsStep().stepAndRecord(leveltest::STEP_DT); // no sync: the wobble as the contact left it
        ASSERT_NE("nil", eval("log[1]"));
        EXPECT_EQ(c.boxWobbles, object("box").wobbleActive);
        EXPECT_EQ(c.targetWobbles, object("target").wobbleActive);
        // Impact 2.5 gives 0.05 per wobble.
        if (c.boxWobbles) {
            EXPECT_FLOAT_EQ(0.05f, object("box").wobbleStartAmplitude);
        }
        if (c.targetWobbles) {
            EXPECT_FLOAT_EQ(0.05f, object("target").wobbleStartAmplitude);
        }
        run("removeObject('target') removeObject('box')");
    }
}

// Only the boolean true selects the legacy rule.
TEST_F(ContactsTest, LegacyPathOnlyForABooleanTrue) {
    const struct {
        const char* value;
        bool legacy;
    } cases[] = {{"true", true}, {"false", false}, {"1", false}, {"'yes'", false}, {"{}", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        run(std::string(R"(
            log = {} deadBlocks = {}
            createBox("block", "", 0, 0, 4, 1, 1, 0.5, 0, true, false, 0)
            createBox("bird", "", 0, -0.9, 1, 1, 1, 0.5, 0, true, true, 0)
            setVelocity("bird", 0, 30)
            objects.world.block.strength = 2
            objects.world.bird.useLegacyCollisionPath = )") +
            c.value);
        frame();
        // Impact 3 breaks strength 2. Legacy: f = min(1, (1 / 1) / 3 × 10 × 1.75)
        // = 1, set at once (the step then adds gravity); pending: f = 1 / 3 after the step.
        double expected = c.legacy ? 30.0 + 20.0 / 30.0 : 10.0;
        EXPECT_NEAR(expected, object("bird").body->GetLinearVelocity().y, 1e-3);
        run("removeObject('block') removeObject('bird')");
    }
}

// blockCollision names fixture A first, as Box2D reports the contact.
TEST_F(ContactsTest, BlockCollisionNamesFixtureAFirst) {
    for (bool targetFirst : {true, false}) {
        SCOPED_TRACE(targetFirst ? "target made first" : "box made first");
        std::string target = "createBox('target', '', 0, 0, 4, 1, 0, 0.5, 0, true, false, 0) ";
        std::string box = "createBox('box', '', 0, -0.9, 1, 1, 1, 0.5, 0, true, false, 0) ";
        run("log = {} " + (targetFirst ? target + box : box + target));
        frame();
        b2Contact* contact = lua->worldObjects().world()->GetContactList();
        ASSERT_NE(nullptr, contact);
        auto* a = reinterpret_cast<RenderObjectData*>(contact->GetFixtureA()->GetUserData().pointer);
        auto* b = reinterpret_cast<RenderObjectData*>(contact->GetFixtureB()->GetUserData().pointer);
        EXPECT_EQ("block " + std::string(a->name.c_str()) + " " + b->name.c_str() + " 0 true false", eval("log[1]"));
        run("removeObject('target') removeObject('box')");
    }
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
