// World objects through the scripts' functions: creation, setters, getters,
// removal and queries.
#include "support/gamelayer/WorldTestHost.h"

#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cmath>

using worldtest::DebugCapture;
using worldtest::Host;
using worldtest::LEVEL_PRELUDE;

namespace {

// Each test gets a fresh LuaState and a Host bound to it. The state is declared first because
// members are built in declaration order, so Host receives the address of a state that already
// exists; swapping the two fields would hand Host a pointer to an unbuilt state.
class WorldObjectsTest : public ::testing::Test {
protected:
    lua::LuaState state;
    Host host{&state};

    // Runs before every test body, so each script below starts from the state the prelude leaves
    // behind.
    void SetUp() override { host.run(LEVEL_PRELUDE); }
};

// Returns the message of the lang::Throwable a script raises, or "(no error)" if none is raised.
// Callers only search the result with find, so a script that wrongly succeeds fails the
// expectation instead of crashing the test. Any other exception type passes out of the test.
std::string luaError(Host& host, const std::string& text) {
    try {
        host.run(text);
    } catch (const lang::Throwable& e) {
        return e.getMessage().c_str();
    }
    return "(no error)";
}

TEST_F(WorldObjectsTest, CreatedTablesCarryTheirKeys) {
    // The argument order used here is name, sprite, x, y, width and height (a circle takes a
    // single radius instead), then density, friction, restitution, collision flag, bullet flag and
    // z order. The z value comes back as 7.900000095367432 because it is stored as a float and
    // read back as a Lua double.
    host.run(R"(
        createBox("b", "block", 1, 2, 3, 4, 5, 0.5, 0.25, true, false, 7.9)
        createCircle("c", "ball", -1, -2, 0.5, 2, 0.1, 0.2, false, false, -3)
        clearVertices()
        addVertex(-1, -1) addVertex(1, -1) addVertex(0, 1)
        createPolygon("p", "tri", 5, 5, 2, 2, 1, 0.3, 0.4, true, false, 1)
        local b, c, p = objects.world.b, objects.world.c, objects.world.p
        assert(b.name == "b" and b.sprite == "block" and b.type == "box")
        assert(b.x == 1 and b.y == 2 and b.width == 3 and b.height == 4 and b.radius == nil)
        assert(b.angle == 0 and b.density == 5 and b.friction == 0.5 and b.restitution == 0.25)
        assert(b.xVel == 0 and b.yVel == 0 and b.animTimer == 0 and b.animFrame == 1)
        assert(b.animThresholdTimer == 0 and b.z_order == 7.900000095367432)
        assert(b.collisionEnabled == 1 and c.collisionEnabled == 0)
        assert(c.type == "circle" and c.radius == 0.5 and c.width == nil and c.height == nil)
        assert(p.type == "polygon" and p.width == 2 and p.height == 2)
        assert(b.mass > 0 and c.mass > 0 and p.mass > 0)
        b.strength = 10 -- scripts keep their own keys in the same table
    )");
    // Box2D's polygon mass ignores the skin radius: core area times density.
    EXPECT_NEAR(host.object("b").body->GetMass(), 3.0f * 4.0f * 5.0f, 1e-3f);
    // The circle has radius 0.5 and density 2, so its expected mass is π·0.25·2 ≈ 1.571.
    EXPECT_NEAR(host.object("c").body->GetMass(), 3.14159265f * 0.25f * 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(dynamic_cast<b2PolygonShape*>(host.object("b").body->GetFixtureList()->GetShape())->m_radius, 0.1f);
    EXPECT_EQ(host.object("p").body->GetFixtureList()->GetShape()->GetType(), b2Shape::e_polygon);
    // The fixture's user data holds the address of the object's record. The comparison works only
    // because host.object returns a reference to that stored record.
    EXPECT_EQ(reinterpret_cast<RenderObjectData*>(host.object("c").body->GetFixtureList()->GetUserData().pointer),
              &host.object("c"));
    EXPECT_FLOAT_EQ(host.object("c").radius, 0.5f);
    // A box stores a radius of -1, while a circle keeps its real radius.
    EXPECT_FLOAT_EQ(host.object("b").radius, -1.0f);
    EXPECT_FALSE(host.object("c").collisionEnabled);
}

// A box of density 1 is dynamic elsewhere in these tests. Here boxes of density 100 and 0 both
// become static, but a circle and a polygon of density 100 stay dynamic.
TEST_F(WorldObjectsTest, DensityDecidesTheBodyType) {
    host.run(R"(
        createBox("heavyBox", "", 0, 0, 1, 1, 100, 0, 0, true, false, 0)
        createCircle("heavyCircle", "", 5, 0, 1, 100, 0, 0, true, false, 0)
        clearVertices() addVertex(-1, -1) addVertex(1, -1) addVertex(0, 1)
        createPolygon("heavyPolygon", "", 10, 0, 2, 2, 100, 0, 0, true, false, 0)
        createBox("weightless", "", 15, 0, 1, 1, 0, 0, 0, true, false, 0)
        assert(objects.world.heavyBox.mass == 0 and objects.world.heavyBox.density == 100)
        assert(objects.world.heavyCircle.mass > 0)
    )");
    // The static box reports mass 0 to Lua, yet its fixture and its density key both keep 100.
    EXPECT_EQ(host.object("heavyBox").body->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(host.object("heavyBox").body->GetFixtureList()->GetDensity(), 100.0f);
    EXPECT_EQ(host.object("heavyCircle").body->GetType(), b2_dynamicBody);
    EXPECT_EQ(host.object("heavyPolygon").body->GetType(), b2_dynamicBody);
    EXPECT_EQ(host.object("weightless").body->GetType(), b2_staticBody);
}

TEST_F(WorldObjectsTest, ZOrderListsBulletsAndGround) {
    host.run(R"(
        createBox("ground", "", 0, 20, 100, 2, 0, 1, 0, true, false, 2)
        createBox("a", "", 0, 0, 1, 1, 1, 0, 0, true, true, 2.7)
        createBox("b", "", 0, 0, 1, 1, 1, 0, 0, true, false, -1.5)
        createCircle("ball", "", 0, 0, 1, 1, 0, 0, true, true, 2)
        clearVertices() addVertex(-1, -1) addVertex(1, -1) addVertex(0, 1)
        createPolygon("shard", "", 0, 0, 1, 1, 1, 0, 0, true, true, 3)
    )");
    // This reference is taken once and used again after removeObject, so the container must stay
    // valid across removals.
    const auto& lists = host.world.zOrderLists();
    ASSERT_NE(lists.find(2), nullptr);
    const lang::Array<lang::String>& two = *lists.find(2);
    // Entries appear in creation order: "a" was made before "ball".
    ASSERT_EQ(two.size(), 2); // the ground box is not drawn by the object pass
    EXPECT_EQ(two[0], "a");
    EXPECT_EQ(two[1], "ball");
    ASSERT_NE(lists.find(-1), nullptr); // truncated toward zero
    EXPECT_EQ((*lists.find(-1))[0], "b");
    // Only "ball" is counted here. "a" and "shard" are bullets too, but they are not circles.
    EXPECT_EQ(host.world.bulletCircleCount(), 1);
    EXPECT_FLOAT_EQ(host.object("ball").body->GetAngularDamping(), 2.0f);
    EXPECT_FLOAT_EQ(host.object("shard").body->GetAngularDamping(), 2.0f);
    // The bullet circle and the bullet polygon get angular damping 2, while the bullet box keeps
    // 1.
    EXPECT_FLOAT_EQ(host.object("a").body->GetAngularDamping(), 1.0f);

    host.run(R"(removeObject("ball") removeObject("a"))");
    EXPECT_EQ(host.world.bulletCircleCount(), 0);
    // Removing the last members leaves the list for key 2 in place, only empty.
    EXPECT_EQ(lists.find(2)->size(), 0);
    EXPECT_EQ(host.world.find("ball"), nullptr);
    // Three objects remain: "ground", "b" and "shard".
    EXPECT_EQ(host.world.objectCount(), 3);
}

// The last two checks show that no rejected call leaves a record or a physics body behind.
TEST_F(WorldObjectsTest, BadShapesAndMissingTablesFailCleanly) {
    EXPECT_NE(luaError(host, R"(clearVertices() addVertex(0, 0) addVertex(1, 0)
        createPolygon("p", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0))")
                  .find("Polygon p needs 3 to 8 vertices but has 2"),
              std::string::npos);
    EXPECT_NE(luaError(host, R"(createCircle("c", "", 0, 0, 0, 1, 0, 0, true, false, 0))").find("positive radius"),
              std::string::npos);
    // Outlines Box2D cannot make (it would abort the program): points in a
    // line, a sliver whose corner merges with its neighbour, and a triangle
    // too flat to have an area.
    for (const char* outline :
         {"addVertex(0, 0) addVertex(1, 0) addVertex(2, 0)", "addVertex(0, 0) addVertex(1, 0) addVertex(1, 0.0001)",
          "addVertex(0, 0) addVertex(1, 0) addVertex(0.5, 0.0000001)"}) {
        // Labels any failure inside the loop with the outline that caused it.
        SCOPED_TRACE(outline);
        // The script uses single-quoted Lua strings so the parts can be joined into one
        // std::string.
        EXPECT_NE(luaError(host, std::string("clearVertices() ") + outline +
                                     " createPolygon('p', '', 0, 0, 1, 1, 1, 0, 0, true, false, 0)")
                      .find("Polygon p has no area"),
                  std::string::npos);
    }
    // In Lua, 0/0 is NaN, so the x position is not finite.
    EXPECT_NE(luaError(host, R"(createBox("b", "", 0/0, 0, 1, 1, 1, 0, 0, true, false, 0))").find("finite position"),
              std::string::npos);
    // 1/0 is infinity. It draws the same "positive radius" message as a zero radius, so the check
    // also demands a finite value.
    EXPECT_NE(luaError(host, R"(createCircle("c", "", 0, 0, 1/0, 1, 0, 0, true, false, 0))").find("positive radius"),
              std::string::npos);
    EXPECT_NE(luaError(host, R"(createBox("b", "", 0, 0, 1/0, 1, 1, 0, 0, true, false, 0))").find("width and height"),
              std::string::npos);
    // The collision flag must be a real boolean; the string "yes" is not coerced.
    EXPECT_NE(luaError(host, R"(createBox("b", "", 0, 0, 1, 1, 1, 0, 0, "yes", false, 0))").find("BOOLEAN"),
              std::string::npos);
    // With objects.world cleared, creation fails with a message that names "world".
    EXPECT_NE(
        luaError(host, R"(objects.world = nil createBox("b", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0))").find("world"),
        std::string::npos);
    EXPECT_EQ(host.world.objectCount(), 0);
    EXPECT_EQ(host.world.world()->GetBodyCount(), 0);
}

// Creating a second object with a taken name leaves exactly one record, one body and one z-list
// entry, and the Lua table holds the later position.
TEST_F(WorldObjectsTest, ATakenNameReplacesTheEarlierObject) {
    host.run(R"(
        createBox("twin", "", 0, 0, 1, 1, 1, 0, 0, true, false, 1)
        createBox("twin", "", 5, 0, 1, 1, 1, 0, 0, true, false, 1)
        assert(objects.world.twin.x == 5)
    )");
    EXPECT_EQ(host.world.objectCount(), 1);
    EXPECT_EQ(host.world.world()->GetBodyCount(), 1);
    EXPECT_EQ(host.world.zOrderLists().find(1)->size(), 1);
}

// getVelocity returns speed, so (3, 4) gives 5. The static "wall" ignores setVelocity.
// setRotation(-π/2) is stored as 3π/2. Turning the local point (1, 0) by 3π/2 gives (0, -1); added
// to (2, -3), that is (2, -4), and getLocalPoint maps it back to (1, 0). Putting the body to sleep
// zeroes both velocities.
TEST_F(WorldObjectsTest, SettersAndGetters) {
    host.run(R"(
        createBox("b", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
        createBox("wall", "", 10, 0, 1, 1, 0, 0, 0, true, false, 0)
        setVelocity("b", 3, 4)
        assert(math.abs(getVelocity("b") - 5) < 1e-6)
        setAngularVelocity("b", -1.5)
        assert(getAngularVelocity("b") == -1.5)
        setVelocity("wall", 3, 4)
        assert(getVelocity("wall") == 0)
        setPosition("b", 2, -3)
        assert(objects.world.b.x == 2 and objects.world.b.y == -3)
        setRotation("b", -math.pi / 2)
        assert(math.abs(objects.world.b.angle - 3 * math.pi / 2) < 1e-6)
        assert(math.abs(getAngle("b") - 3 * math.pi / 2) < 1e-6)
        local wx, wy = getWorldPoint("b", 1, 0)
        assert(math.abs(wx - 2) < 1e-5 and math.abs(wy - (-4)) < 1e-5, wx .. "," .. wy)
        local lx, ly = getLocalPoint("b", wx, wy)
        assert(math.abs(lx - 1) < 1e-5 and math.abs(ly) < 1e-5)
        setSleeping("b", true)
        assert(getVelocity("b") == 0 and getAngularVelocity("b") == 0)
    )");
    // The reference is kept across later runs and a frame, so the record must not move in between.
    RenderObjectData& b = host.object("b");
    EXPECT_FALSE(b.body->IsAwake());
    EXPECT_FLOAT_EQ(b.renderX, 2.0f);
    // The setters reach the record's render and physicsState copies, not only the Lua table.
    // 4.712389 is 3π/2.
    EXPECT_FLOAT_EQ(b.physicsState[0].y, -3.0f);
    EXPECT_FLOAT_EQ(b.physicsState[1].angle, 4.712389f);
    host.run(R"(setSleeping("b", false))");
    EXPECT_TRUE(b.body->IsAwake());

    // An awake body's next sync writes the angle of its rotation, in (−π, π].
    host.frame(0.01f);
    // The 3π/2 written by setRotation comes back as -π/2 once a frame has run.
    host.run(R"(assert(math.abs(objects.world.b.angle + math.pi / 2) < 1e-6, objects.world.b.angle))");
}

TEST_F(WorldObjectsTest, UnknownNames) {
    // capture.text collects what the calls below print to the debug log.
    DebugCapture capture;
    host.run(R"(
        applyImpulse("ghost", 1, 1, 0, 0)
        setPosition("ghost", 1, 1)
        assert(getVelocity("ghost") == 0 and getAngularVelocity("ghost") == 0 and getAngle("ghost") == 0)
        local x, y = getWorldPoint("ghost", 3, 4)
        assert(x == 3 and y == 4)
        setMaterial("ghost", "wood")
        setObjectParameter("ghost", 5, 2)
        removeObject("ghost")
    )");
    // Only five of the nine calls log the name, with no separator between messages; the rest
    // return quietly. The getters give 0 and getWorldPoint returns its input unchanged.
    EXPECT_EQ(capture.text, "Body name : ghostBody name : ghostBody name : ghostBody name : ghostBody name : ghost");
}

TEST_F(WorldObjectsTest, RemovalCallsTheJointHooks) {
    worldtest::RecordingJoints joints;
    host.world.setJointLinks(&joints);
    host.run(R"(
        createBox("a", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
        removeObject("a")
        removeObject("never")
    )");
    // The timed hook runs only for an existing object, while the joints hook runs even for a name
    // that was never created.
    EXPECT_EQ(joints.log, (std::vector<std::string>{"timed a", "joints a", "joints never"}));
    EXPECT_EQ(host.world.world()->GetBodyCount(), 0);
    // Clears the world's pointer before the local recorder is destroyed, so the world never keeps
    // its address.
    host.world.setJointLinks(nullptr);
}

// This box was created with density 1, yet one of the calls below leaves its body static.
TEST_F(WorldObjectsTest, ParametersAndMaterials) {
    host.run(R"(
        createBox("b", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
        setObjectParameter("b", 5, 1.5)
        setObjectParameter("b", 8.9, 1.7)   -- index and flag both truncate
        setObjectParameter("b", 15, 2)      -- only 1 sets a flag
        setObjectParameter("b", 16, 1)      -- outside 1..15: nothing
        setObjectParameter("b", 2, 0)
        setMaterial("b", "rock")
        setMaterial("b", "Rock")            -- not a material: unchanged
        setCollisionEnabled("b", false)
        setSprite("b", "other")
        setTexture("b", "sheet")
    )");
    RenderObjectData& b = host.object("b");
    EXPECT_FLOAT_EQ(b.scaleX, 1.5f);
    EXPECT_FLOAT_EQ(b.baseScaleY, 1.5f);
    EXPECT_TRUE(b.mirrored);
    EXPECT_FALSE(b.ghost);
    EXPECT_EQ(b.body->GetType(), b2_staticBody);
    // "rock" sets the material; "Rock" is ignored, so material names are matched case-sensitively.
    EXPECT_EQ(b.materialKind, MATERIAL_ROCK);
    EXPECT_FALSE(b.collisionEnabled);
    // Turning collision off clears only the record's flag; the Box2D body stays enabled.
    EXPECT_TRUE(b.body->IsEnabled());
    EXPECT_EQ(b.spriteName, "other");
    EXPECT_EQ(nullptr, b.texture.get()); // no sheet of that name: drawn as a plain sprite

    // These fields are set to nonzero values first, so the check below can show that making a
    // character resets wobbleStartAmplitude.
    b.wobbleTime = b.wobbleAmplitude = b.wobbleStartAmplitude = 1.0f;
    host.run(R"(setObjectParameter("b", 1, 1))");
    EXPECT_TRUE(b.isCharacter);
    EXPECT_EQ(b.wobbleStartAmplitude, 0.0f);
}

TEST_F(WorldObjectsTest, GameParameters) {
    host.run(R"(setGameParameters({deterministicPhysics = true}))");
    EXPECT_TRUE(host.world.isDeterministicPhysics());
    // A table without the key, and a non-table argument, both leave the setting as it was and
    // raise no error.
    host.run(R"(setGameParameters({other = 1}) setGameParameters(5))");
    EXPECT_TRUE(host.world.isDeterministicPhysics());
    host.run(R"(setGameParameters({deterministicPhysics = false}) setEditing(true)
               assert(isPhysicsEnabled() == true))");
    EXPECT_FALSE(host.world.isDeterministicPhysics());
    EXPECT_TRUE(host.world.isEditing());
}

// Query bounds are offsets from x and y: the first area spans x -6..6 and y -1..11. That reaches
// "ground", "left" and "right" but not "far" at x 30. Results are lists of names, compared here as
// sets so their order is ignored. The ray along y = 10 reports nothing, and a zero-length ray
// finds nothing.
TEST_F(WorldObjectsTest, AreaQueryAndRayCast) {
    host.run(R"(
        createBox("ground", "", 0, 10, 40, 2, 0, 1, 0, true, false, 0)
        createBox("left", "", -5, 0, 1, 1, 1, 0, 0, true, false, 0)
        createBox("right", "", 5, 0, 1, 1, 1, 0, 0, true, false, 0)
        createCircle("far", "", 30, 0, 1, 1, 0, 0, true, false, 0)

        local function set(list)
            local s, n = {}, 0
            for i, v in _G.ipairs(list) do s[v] = true n = n + 1 end
            return s, n
        end

        local found, n = set(getIntersectingObjects({x = 0, y = 5, left = -6, right = 6, down = -6, up = 6}))
        assert(n == 3 and found.ground and found.left and found.right, n)
        found, n = set(getIntersectingObjects({x = 5, y = 0, left = -0.1, right = 0.1, down = -0.1, up = 0.1}))
        assert(n == 1 and found.right)
        found, n = set(getIntersectingObjects({x = 100, y = 100, left = -1, right = 1, down = -1, up = 1}))
        assert(n == 0)

        -- The ray crosses both boxes and the static ground; the ground is left out.
        found, n = set(getRayCastedObjects({x1 = -10, y1 = 0, x2 = 10, y2 = 0}))
        assert(n == 2 and found.left and found.right, n)
        found, n = set(getRayCastedObjects({x1 = -10, y1 = 10, x2 = 10, y2 = 10}))
        assert(n == 0)
        found, n = set(getRayCastedObjects({x1 = 1, y1 = 1, x2 = 1, y2 = 1}))
        assert(n == 0)
    )");
    // A non-table argument raises an error whose message mentions "TABLE".
    EXPECT_NE(luaError(host, "getIntersectingObjects(3)").find("TABLE"), std::string::npos);
}

} // namespace
