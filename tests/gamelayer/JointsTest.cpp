// Joints through the real game object: construction by type and coordinate
// convention, defaults, the per-frame anchors, parameters, limits, removal and
// timed links.
#include "support/gamelayer/LevelTestGame.h"

#include "gamelayer/physics/Joints.h"

#include <box2d/box2d.h>

using leveltest::LevelTest;

namespace {

// Adds a lookup from a joint's name to the Box2D joint behind it.
class JointsTest : public LevelTest {
protected:
    b2Joint* joint(const char* name) {
        const Joints::Record* record = lua->joints().findJoint(name);
        // Throws instead of returning null, so a missing joint ends the test with its name.
        if (!record)
            throw lang::Exception(lang::Format("no joint {0}", lang::String(name)));
        return record->joint;
    }
};

TEST_F(JointsTest, DistanceJointRestLengthAndAnchorsForEachCoordType) {
    // Static bodies at (0, 0) and (3, 4), so the anchors stay where they are.
    struct Case {
        const char* call;
        // The expected rest length. It is 5 between the centres and between (0, 1) and (3, 5). For
        // local (1, 0) on a and (0, -1) on b, which sit at world (1, 0) and (3, 3), it is sqrt(2²
        // + 3²).
        float length;
        const char* anchors; // x1,y1,x2,y2 after a frame
    } cases[] = {
        {"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b'})", 5.0f, "0,0,3,4"},
        // World points from arguments 6 to 9; the table's x1..y2 are ignored.
        {"createJoint(nil, nil, nil, nil, nil, 0, 1, 3, 5, "
         "{type = 1, name = 'j', end1 = 'a', end2 = 'b', coordType = 1, x1 = 9, y1 = 9})",
         5.0f, "0,1,3,5"},
        // Body-local points: the table keeps them as given.
        {"createJoint({type = 1, name = 'j', end1 = 'a', end2 = 'b', coordType = 2, x1 = 1, y1 = 0, x2 = 0, y2 = -1})",
         std::sqrt(2.0f * 2.0f + 3.0f * 3.0f), "1,0,0,-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        // Both boxes are made again for each case, because the end of every case removes them.
        run("createBox('a', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)"
            "createBox('b', '', 3, 4, 1, 1, 0, 0, 0, true, false, 0)");
        run(c.call);
        auto* distance = static_cast<b2DistanceJoint*>(joint("j"));
        ASSERT_EQ(e_distanceJoint, distance->GetType());
        EXPECT_NEAR(distance->GetLength(), c.length, 1e-5f);
        // The anchors are read back only after frames have run.
        frame();
        frame();
        EXPECT_EQ(c.anchors, eval("objects.joints.j.x1 .. ',' .. objects.joints.j.y1 .. ',' .. "
                                  "objects.joints.j.x2 .. ',' .. objects.joints.j.y2"));
        // Defaults written into the table: frequency 4, damping ratio 0.5 and collideConnected 0.
        EXPECT_EQ("4,0.5,0", eval("objects.joints.j.frequency .. ',' .. objects.joints.j.dampingRatio .. ',' .. "
                                  "objects.joints.j.collideConnected"));
        // Removing the ends leaves no table entry and no record, so the next case starts clean.
        run("removeObject('a') removeObject('b')");
        EXPECT_EQ("nil", eval("objects.joints.j"));
        EXPECT_TRUE(lua->joints().jointRecords().empty());
    }
}

TEST_F(JointsTest, DistanceJointFrequencyZeroIsARigidRodAndFrequencyMakesASpring) {
    run(R"(
        createBox("anchor", "", 0, 0, 1, 1, 0, 0, 0, true, false, 0)
        createBox("weight", "", 0, 3, 1, 1, 1, 0, 0, true, false, 0)
        createJoint({type = 1, name = "rod", end1 = "anchor", end2 = "weight", frequency = 0})
    )");
    // After thirty frames with frequency 0, the weight hangs within 0.02 of its starting y of 3.
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_NEAR(object("weight").body->GetPosition().y, 3.0f, 0.02f);
    // Changing the spring does not wake the resting bodies; the script does.
    run("setJointParameters({name = 'rod', frequency = 1, dampingRatio = 0}) setSleeping('weight', false)");
    EXPECT_EQ("1,0", eval("objects.joints.rod.frequency .. ',' .. objects.joints.rod.dampingRatio"));
    auto* rod = static_cast<b2DistanceJoint*>(joint("rod"));
    // A nonzero frequency gives the Box2D joint a positive stiffness.
    EXPECT_GT(rod->GetStiffness(), 0.0f);
    // The largest y seen; under this gravity larger y is lower, so this is the lowest point
    // reached.
    float lowest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        frame();
        lowest = std::max(lowest, object("weight").body->GetPosition().y);
    }
    EXPECT_GT(lowest, 3.2f); // a 1 Hz spring stretches under gravity 20
}

TEST_F(JointsTest, RevoluteAndPrismaticDefaults) {
    run(R"(
        createBox("a", "", 0, 0, 1, 1, 0, 0, 0, true, false, 0)
        createBox("b", "", 2, 0, 1, 1, 1, 0, 0, true, false, 0)
        createJoint({type = 3, name = "hinge", end1 = "a", end2 = "b"})
        createJoint({type = 4, name = "slider", end1 = "a", end2 = "b", worldAxisX = 1})
    )");
    // Revolute defaults: no motor, no limit, limits 0 to π, torque 10000, and end1 as body A.
    auto* hinge = static_cast<b2RevoluteJoint*>(joint("hinge"));
    EXPECT_FALSE(hinge->IsMotorEnabled());
    EXPECT_FALSE(hinge->IsLimitEnabled());
    EXPECT_FLOAT_EQ(hinge->GetLowerLimit(), 0.0f);
    EXPECT_FLOAT_EQ(hinge->GetUpperLimit(), 3.1415927f);
    EXPECT_FLOAT_EQ(hinge->GetMaxMotorTorque(), 10000.0f);
    EXPECT_EQ(hinge->GetBodyA(), object("a").body);
    // %.14g prints the float π widened to double, hence 3.1415927410126.
    EXPECT_EQ("false,0,10000,false,0,3.1415927410126,false,false",
              eval("_G.string.format('%s,%s,%s,%s,%s,%.14g,%s,%s', _G.tostring(objects.joints.hinge.motor), "
                   "objects.joints.hinge.motorSpeed, objects.joints.hinge.maxTorque, "
                   "_G.tostring(objects.joints.hinge.limit), objects.joints.hinge.lowerLimit, "
                   "objects.joints.hinge.upperLimit, _G.tostring(objects.joints.hinge.backAndForth), "
                   "_G.tostring(objects.joints.hinge.collideConnected))"));

    // The prismatic defaults differ: limit and motor are both on, with range 0 to 5, speed 0 and
    // force 10000.
    auto* slider = static_cast<b2PrismaticJoint*>(joint("slider"));
    EXPECT_TRUE(slider->IsLimitEnabled());
    EXPECT_FLOAT_EQ(slider->GetLowerLimit(), 0.0f);
    EXPECT_FLOAT_EQ(slider->GetUpperLimit(), 5.0f);
    EXPECT_TRUE(slider->IsMotorEnabled());
    EXPECT_FLOAT_EQ(slider->GetMotorSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(slider->GetMaxMotorForce(), 10000.0f);
    // For the slider, the table's maxTorque field holds the motor force.
    EXPECT_EQ("true,0,5,true,0,10000,true,1,0",
              eval("_G.string.format('%s,%s,%s,%s,%s,%s,%s,%s,%s', _G.tostring(objects.joints.slider.limit), "
                   "objects.joints.slider.lowerLimit, objects.joints.slider.upperLimit, "
                   "_G.tostring(objects.joints.slider.motor), objects.joints.slider.motorSpeed, "
                   "objects.joints.slider.maxTorque, _G.tostring(objects.joints.slider.backAndForth), "
                   "objects.joints.slider.worldAxisX, objects.joints.slider.worldAxisY)"));
    // The type is kept as given, and coordType defaults to 0 for both.
    EXPECT_EQ("3,4,0,0", eval("objects.joints.hinge.type .. ',' .. objects.joints.slider.type .. ',' .. "
                              "objects.joints.hinge.coordType .. ',' .. objects.joints.slider.coordType"));
}

TEST_F(JointsTest, CoordTypeRoundsHalvesUp) {
    const struct {
        double value;
        int rounded;
    } cases[] = {{1.5, 2}, {1.4, 1}, {0.5, 1}, {0.49, 0}, {-0.5, 0}, {2.0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.rounded, Joints::roundCoordType(c.value)) << c.value;
    // coordType 1.5 rounds to 2, which means body-local points: (0.5, 0) on a at (0, 0) and (-0.5,
    // 0) on b at (3, 0) are 2 apart.
    run(R"(
        createBox("a", "", 0, 0, 1, 1, 0, 0, 0, true, false, 0)
        createBox("b", "", 3, 0, 1, 1, 0, 0, 0, true, false, 0)
        createJoint({type = 1, name = "j", end1 = "a", end2 = "b", coordType = 1.5, x1 = 0.5, y1 = 0, x2 = -0.5, y2 = 0})
    )");
    EXPECT_EQ("2", eval("objects.joints.j.coordType"));
    EXPECT_NEAR(static_cast<b2DistanceJoint*>(joint("j"))->GetLength(), 2.0f, 1e-5f);
}

TEST_F(JointsTest, JointedObjectsStopCountingAsMovingUnlessOneIsABullet) {
    // Weld w joins two boxes. Weld w2 joins the circle to c, and that pair stays counted as
    // moving.
    run(R"(
        createBox("a", "", 0, 0, 1, 1, 1, 0, 0, true, false, 0)
        createBox("b", "", 2, 0, 1, 1, 1, 0, 0, true, false, 0)
        createCircle("bird", "", 5, 0, 0.5, 1, 0, 0, true, true, 0)
        createBox("c", "", 7, 0, 1, 1, 1, 0, 0, true, false, 0)
        createJoint({type = 2, name = "w", end1 = "a", end2 = "b"})
        createJoint({type = 2, name = "w2", end1 = "bird", end2 = "c"})
    )");
    EXPECT_TRUE(object("a").ignoredByMovement);
    EXPECT_TRUE(object("b").ignoredByMovement);
    EXPECT_FALSE(object("bird").ignoredByMovement);
    EXPECT_FALSE(object("c").ignoredByMovement);
    // An object made after the joints is not a joint end.
    run("createBox('free', '', 9, 0, 1, 1, 1, 0, 0, true, false, 0)");
    EXPECT_TRUE(lua->joints().isJointEnd(object("a")));
    EXPECT_TRUE(lua->joints().isJointEnd(object("bird")));
    EXPECT_FALSE(lua->joints().isJointEnd(object("free")));
    // collideConnected defaults to false for a weld.
    EXPECT_EQ("false", eval("objects.joints.w.collideConnected"));
}

TEST_F(JointsTest, TimedLinkArmsTheOtherEndsTimer) {
    run(R"(
        createBox("a", "", 0, 0, 1, 1, 0, 0, 0, true, false, 0)
        createBox("b", "", 3, 0, 1, 1, 0, 0, 0, true, false, 0)
        createJoint({type = 5, name = "fuse", end1 = "a", end2 = "b", destroyTimer = 0.5})
        objects.world.b.strength = 8
    )");
    // The type 5 entry is kept among the timed links.
    EXPECT_EQ(1, lua->joints().timedLinks().size());
    EXPECT_EQ("0.5", eval("objects.joints.fuse.destroyTimer"));
    // A timed link doesn't mark its ends as ignored by movement.
    EXPECT_FALSE(object("b").ignoredByMovement);
    run("removeObject('a')");
    EXPECT_EQ("nil", eval("objects.joints.fuse"));
    EXPECT_TRUE(lua->joints().timedLinks().empty());
    // Removing one end drops the link and arms the other end's timer with the link's 0.5 s.
    EXPECT_TRUE(object("b").destroyTimerArmed);
    for (int i = 0; i < 14; ++i) // 0.467 s
        frame();
    EXPECT_EQ("8", eval("objects.world.b.strength"));
    EXPECT_EQ("nil", eval("deadBlocks.b"));
    // Two more frames pass 0.5 s: b's strength drops to 0 and it is listed in deadBlocks.
    frame();
    frame();
    EXPECT_EQ("0", eval("objects.world.b.strength"));
    EXPECT_EQ("true", eval("deadBlocks.b == objects.world.b"));
}

TEST_F(JointsTest, DestroyAndRemoveJointsByNameAndByObject) {
    run(R"(
        createBox("a", "", 0, 0, 1, 1, 0, 0, 0, true, false, 0)
        createBox("b", "", 2, 0, 1, 1, 1, 0, 0, true, false, 0)
        createBox("c", "", 4, 0, 1, 1, 1, 0, 0, true, false, 0)
        createJoints({
            one = {type = 3, name = "one", end1 = "a", end2 = "b"},
            two = {type = 2, name = "two", end1 = "b", end2 = "c"},
            link = {type = 5, name = "link", end1 = "c", end2 = "a", destroyTimer = 2},
        })
    )");
    // Three entries give two records, because the type 5 link goes to the timed links instead.
    EXPECT_EQ(2, lua->joints().jointRecords().size());
    int edges = 0;
    // Counts b's Box2D joint edges: one to a and one to c.
    for (b2JointEdge* e = object("b").body->GetJointList(); e; e = e->next)
        ++edges;
    EXPECT_EQ(2, edges);
    // An unknown name is ignored without an error.
    run("destroyJoint('one') destroyJoint('nothing')");
    EXPECT_EQ("nil", eval("objects.joints.one"));
    EXPECT_EQ(1, lua->joints().jointRecords().size());
    // Removing c's joints takes both the weld to b and the link to a.
    run("removeJointsFromObject('c')");
    EXPECT_TRUE(lua->joints().jointRecords().empty());
    EXPECT_TRUE(lua->joints().timedLinks().empty());
    EXPECT_EQ(nullptr, object("b").body->GetJointList());
    EXPECT_EQ(nullptr, object("c").body->GetJointList());
    // The link's other end is armed with the link's time.
    EXPECT_TRUE(object("a").destroyTimerArmed);
    EXPECT_FLOAT_EQ(object("a").destroyTimer, 2.0f);
    EXPECT_EQ("nil", eval("_G.next(objects.joints)"));
}

TEST_F(JointsTest, ParametersAndLimitReversal) {
    run(R"(
        createBox("a", "", 0, 0, 1, 1, 0, 0, 0, true, false, 0)
        createBox("b", "", 2, 0, 1, 1, 1, 0, 0, true, false, 0)
        createJoint({type = 3, name = "hinge", end1 = "a", end2 = "b", motor = true, motorSpeed = 1, limit = true,
                     upperLimit = 0})
        createJoint({type = 4, name = "slider", end1 = "a", end2 = "b", worldAxisX = 1, motor = false,
                     motorSpeed = -2})
    )");
    auto* hinge = static_cast<b2RevoluteJoint*>(joint("hinge"));
    auto* slider = static_cast<b2PrismaticJoint*>(joint("slider"));
    // The hinge is at its upper limit (angle 0) moving up: reversed.
    run("checkJointLimits('hinge')");
    EXPECT_FLOAT_EQ(hinge->GetMotorSpeed(), -1.0f);
    // The slider is at its lower limit moving down: reversed even with its motor off.
    run("checkJointLimits('slider') checkJointLimits('unknown')");
    EXPECT_FLOAT_EQ(slider->GetMotorSpeed(), 2.0f);

    // Values are stored even while the motor and the limit are turned off.
    run("setJointParameters({name = 'hinge', motor = false, motorSpeed = 3, maxTorque = 50, limit = false, "
        "lowerLimit = -1, upperLimit = 2})");
    EXPECT_FALSE(hinge->IsMotorEnabled());
    EXPECT_FLOAT_EQ(hinge->GetMotorSpeed(), 3.0f);
    EXPECT_FLOAT_EQ(hinge->GetMaxMotorTorque(), 50.0f);
    EXPECT_FALSE(hinge->IsLimitEnabled());
    EXPECT_FLOAT_EQ(hinge->GetLowerLimit(), -1.0f);
    EXPECT_FLOAT_EQ(hinge->GetUpperLimit(), 2.0f);
    EXPECT_EQ("false,3,50,false,-1,2",
              eval("_G.string.format('%s,%s,%s,%s,%s,%s', _G.tostring(objects.joints.hinge.motor), "
                   "objects.joints.hinge.motorSpeed, objects.joints.hinge.maxTorque, "
                   "_G.tostring(objects.joints.hinge.limit), objects.joints.hinge.lowerLimit, "
                   "objects.joints.hinge.upperLimit)"));
    // Only the named fields change, the slider's maxTorque sets its Box2D motor force, and an
    // unknown name does nothing.
    run("setJointParameters({name = 'slider', maxTorque = 7, upperLimit = 9}) setJointParameters({name = 'none'})");
    EXPECT_FLOAT_EQ(slider->GetMaxMotorForce(), 7.0f);
    EXPECT_FLOAT_EQ(slider->GetUpperLimit(), 9.0f);
    EXPECT_EQ("9", eval("objects.joints.slider.upperLimit"));
}

TEST_F(JointsTest, BadJointsAreRefusedWithoutLeavingAnythingBehind) {
    run("createBox('a', '', 0, 0, 1, 1, 0, 0, 0, true, false, 0)");
    // Type 7 and a call with no table both raise errors.
    EXPECT_NE("(no error)", error("createJoint({type = 7, name = 'odd', end1 = 'a', end2 = 'a'})"));
    EXPECT_NE("(no error)", error("createJoint()"));
    // A missing end body is not a script error: the name goes to the debug output and nothing is
    // created.
    leveltest::DebugCapture debug;
    run("createJoint({type = 2, name = 'half', end1 = 'a', end2 = 'missing'})");
    EXPECT_EQ("Body name : missing", debug.text);
    EXPECT_TRUE(lua->joints().jointRecords().empty());
    EXPECT_EQ("nil", eval("objects.joints.half"));
}

TEST_F(JointsTest, OnlyTheExactTypeNumbersMakeAJoint) {
    run(R"(
        createBox("a", "", 0, 0, 1, 1, 0, 0, 0, true, false, 0)
        createBox("b", "", 2, 0, 1, 1, 1, 0, 0, true, false, 0)
    )");
    // Each case expects either an error whose text starts with the given prefix or a joint of the
    // given Box2D type.
    const struct {
        const char* type;
        const char* error; // "" when a joint is made
        b2JointType made;
    } cases[] = {
        // Not truncated: 3.7 is no revolute joint, 0.5 no joint at all.
        {"3.7", "Joint j has the unknown type 3.7", e_unknownJoint},
        {"0.5", "Joint j has the unknown type 0.5", e_unknownJoint},
        {"6", "Joint j has the unknown type 6", e_unknownJoint},
        {"nil", "Joint j has the unknown type 0", e_unknownJoint},
        {"3", "", e_revoluteJoint},
        {"2.0", "", e_weldJoint},
        // The table is read as tables are read: a numeric string is its number.
        {"'1'", "", e_distanceJoint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        std::string message =
            error(std::string("createJoint({name = 'j', end1 = 'a', end2 = 'b', type = ") + c.type + "})");
        if (c.error[0]) {
            // rfind at position 0 returning 0 means the message starts with the expected text.
            EXPECT_EQ(0u, message.rfind(c.error, 0)) << message;
            EXPECT_TRUE(lua->joints().jointRecords().empty());
            EXPECT_EQ("nil", eval("objects.joints.j"));
            // No joint reached the Box2D world either.
            EXPECT_EQ(0, lua->worldObjects().world()->GetJointCount());
        } else {
            EXPECT_EQ("(no error)", message);
            EXPECT_EQ(c.made, joint("j")->GetType());
            // Destroyed so the next case can reuse the name.
            run("destroyJoint('j')");
        }
    }
}

} // namespace

namespace {

// Box2D aborts the whole program on crossing limits and on a joint from a body
// to itself; the scripts get an error instead and nothing is half made.
TEST_F(JointsTest, CrossingLimitsAndSelfJointsAreRefused) {
    run(R"(
        createBox("a", "", 0, 0, 1, 1, 0, 0, 0, true, false, 0)
        createBox("b", "", 2, 0, 1, 1, 1, 0, 0, true, false, 0)
    )");
    // A lowerLimit of 6 lies above the prismatic's default upper limit of 5, so the limits cross.
    EXPECT_NE("(no error)", error("createJoint({type = 4, name = 's', end1 = 'a', end2 = 'b', worldAxisX = 1, "
                                  "lowerLimit = 6})"));
    // A joint from a to itself.
    EXPECT_NE("(no error)", error("createJoint({type = 3, name = 'self', end1 = 'a', end2 = 'a'})"));
    EXPECT_TRUE(lua->joints().jointRecords().empty());
    EXPECT_EQ("nil", eval("_G.next(objects.joints)"));

    run("createJoint({type = 3, name = 'hinge', end1 = 'a', end2 = 'b', motorSpeed = 1})");
    auto* hinge = static_cast<b2RevoluteJoint*>(joint("hinge"));
    // Both limits above the current upper one (π): the final pair is valid, so
    // it is taken whole.
    run("setJointParameters({name = 'hinge', lowerLimit = 4, upperLimit = 5})");
    EXPECT_FLOAT_EQ(hinge->GetLowerLimit(), 4.0f);
    EXPECT_FLOAT_EQ(hinge->GetUpperLimit(), 5.0f);
    EXPECT_EQ("4 5", eval("objects.joints.hinge.lowerLimit .. ' ' .. objects.joints.hinge.upperLimit"));
    // An upper limit below the lower one is refused before anything changes.
    EXPECT_NE("(no error)", error("setJointParameters({name = 'hinge', motorSpeed = 9, upperLimit = 3})"));
    EXPECT_FLOAT_EQ(hinge->GetUpperLimit(), 5.0f);
    // The refused call named motorSpeed 9, yet the speed stays 1: none of the call was applied.
    EXPECT_FLOAT_EQ(hinge->GetMotorSpeed(), 1.0f);
    EXPECT_EQ("5 1", eval("objects.joints.hinge.upperLimit .. ' ' .. objects.joints.hinge.motorSpeed"));
}

} // namespace
