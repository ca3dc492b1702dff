// Joint creation, removal, parameter changes and the per-frame anchor mirror.
#include "gamelayer/physics/Joints.h"

#include "gamelayer/physics/RenderObjectData.h"
#include "gamelayer/physics/WorldObjects.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/LuaState.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>

namespace {

// Distance joints: a frequency of 0 is a rigid rod of the rest length; anything
// else a spring around it, with Box2D's stiffness and damping derived from the
// frequency and damping ratio and the two bodies' masses.
void applySpring(b2DistanceJoint* joint, float frequency, float dampingRatio) {
    // Any frequency of 0 or below, including a negative one, takes the rigid branch, because only
    // values above 0 make a spring.
    if (frequency > 0.0f) {
        float stiffness = 0.0f, damping = 0.0f;
        b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
        // The length limits open to 0..FLT_MAX so that only the spring holds the rest length; left
        // at the rest length, as createDistance sets them, they would keep the rod rigid.
        joint->SetMinLength(0.0f);
        joint->SetMaxLength(FLT_MAX);
        joint->SetStiffness(stiffness);
        joint->SetDamping(damping);
    } else {
        // Each branch sets all four values, so setParameters can switch a joint between rod and
        // spring at any time; pinning minimum and maximum to the current rest length makes Box2D
        // hold the distance exactly.
        joint->SetStiffness(0.0f);
        joint->SetDamping(0.0f);
        joint->SetMinLength(joint->GetLength());
        joint->SetMaxLength(joint->GetLength());
    }
}

// Index of the record called name, or -1.
int indexByName(const lang::Array<Joints::Record>& records, const lang::String& name) {
    // A linear scan that returns the first match; nothing here stops two records from sharing a
    // name, and then only the first one is found.
    for (int i = 0; i < records.size(); ++i)
        if (records[i].name == name)
            return i;
    return -1;
}

// What createJoint publishes of a revolute or prismatic joint's motor and limits.
void publishMotorAndLimits(lua::LuaTable& table, bool motor, float motorSpeed, float maxMotor, bool limit, float lower,
                           float upper) {
    // Both joint kinds publish under the same six keys; a prismatic motor's force is still stored
    // as maxTorque, the key setJointParameters reads back.
    table.setBoolean("motor", motor);
    table.setNumber("motorSpeed", motorSpeed);
    table.setNumber("maxTorque", maxMotor);
    table.setBoolean("limit", limit);
    table.setNumber("lowerLimit", lower);
    table.setNumber("upperLimit", upper);
}

// Revolute and prismatic joints share their motor and limit parameters;
// maxTorque is the motor's torque for the one and its force for the other.
template <class JointType>
void setMotorAndLimits(const Joints::Parameters& p, JointType* j, void (JointType::*setMaxMotor)(float),
                       lua::LuaTable& mirror) {
    // Box2D aborts the program on limits that cross, also for a moment: a
    // table that raises both limits above the current upper one would cross
    // if the lower one went in on its own. Both go in together, and limits
    // that cross in the end are refused before anything changes.
    float lower = p.lowerLimit.value_or(j->GetLowerLimit());
    // A key that is not given keeps Box2D's current limit: with limits 0..1 and only lowerLimit 2
    // given, lower is 2 and upper 1, so the call is refused.
    float upper = p.upperLimit.value_or(j->GetUpperLimit());
    // Written as a negated <= so that a NaN limit also fails the test and is refused.
    if (!(lower <= upper))
        throw lang::Exception(
            lang::Format("Joint {0} cannot have the lower limit {1} above the upper limit {2}", p.name, lower, upper));
    // Every Box2D change comes after the limit check, so a refused table leaves the joint
    // untouched.
    if (p.motor)
        j->EnableMotor(*p.motor);
    if (p.motorSpeed)
        j->SetMotorSpeed(*p.motorSpeed);
    if (p.maxTorque)
        (j->*setMaxMotor)(*p.maxTorque);
    if (p.limit)
        j->EnableLimit(*p.limit);
    // SetLimits only runs when a limit key is present, so a table that only toggles limit rewrites
    // no values.
    if (p.lowerLimit || p.upperLimit)
        j->SetLimits(lower, upper);
    // Without a mirror table the Box2D joint still changes; only the publication is skipped.
    if (!mirror.isValid())
        return;
    // Only the keys given are written back, so for the rest the mirror keeps the values from
    // creation or from earlier calls.
    if (p.motor)
        mirror.setBoolean("motor", *p.motor);
    if (p.motorSpeed)
        mirror.setNumber("motorSpeed", *p.motorSpeed);
    if (p.maxTorque)
        mirror.setNumber("maxTorque", *p.maxTorque);
    if (p.limit)
        mirror.setBoolean("limit", *p.limit);
    if (p.lowerLimit)
        mirror.setNumber("lowerLimit", *p.lowerLimit);
    if (p.upperLimit)
        mirror.setNumber("upperLimit", *p.upperLimit);
}

} // namespace

// Only prismatic joints get settings of their own here; every other type, known or not, keeps the
// struct's defaults, and create rejects unknown types later.
Joints::Definition Joints::Definition::forType(double type) {
    Definition def;
    def.type = type;
    if (def.is(PRISMATIC)) {
        def.limit = true;
        def.upperLimit = DEFAULT_PRISMATIC_UPPER;
        def.motor = true;
        def.backAndForth = true;
    }
    return def;
}

// world is held by reference and must outlive this object; objects is kept as the handle's own
// copy.
Joints::Joints(WorldObjects& world, const lua::LuaTable& objects) : m_world(world), m_objects(objects) {}

// Adding 0.5 and then flooring rounds halves up: 2.49 gives floor(2.99) = 2, and -1.5 gives
// floor(-1.0) = -1.
int Joints::roundCoordType(double value) { return static_cast<int>(std::floor(value + 0.5)); }

void Joints::checkUnlocked(const char* what) const {
    // Box2D silently refuses joint changes inside a step; a record without its
    // joint (or a joint without its record) would follow.
    if (m_world.world()->IsLocked())
        throw lang::Exception(
            lang::Format("Joints cannot be {0} while the physics world is stepping", lang::String(what)));
}

// Gives an invalid handle instead of failing, so that removal and the per-frame mirror keep
// working when the scripts have no objects.joints.
lua::LuaTable Joints::jointsTable() const {
    return m_objects.isValid() ? m_objects.findTable("joints") : lua::LuaTable();
}

// Timed links are not searched, so the name of a timed link gives nullptr.
const Joints::Record* Joints::findJoint(const lang::String& name) const {
    int i = indexByName(m_jointRecords, name);
    return i >= 0 ? &m_jointRecords[i] : nullptr;
}

// ---- creation ----

void Joints::create(const Definition& def) {
    // The lock check comes first, so a create during a step throws before the type check and
    // before any Lua table is touched.
    checkUnlocked("created");
    // Only the exact numbers name a kind: 3.7 is no revolute joint.
    bool known = false;
    for (Type type : {DISTANCE, WELD, REVOLUTE, PRISMATIC, TIMED_LINK})
        known = known || def.is(type);
    if (!known)
        throw lang::Exception(lang::Format("Joint {0} has the unknown type {1}", def.name, def.type));
    // The exact comparison above guarantees that this cast yields one of the five enum values.
    const int type = static_cast<int>(def.type);

    // Looked up before anything is made, so a missing objects.joints leaves no
    // Box2D joint without a record behind.
    lua::LuaTable joints = m_objects.getTable("joints");

    // Timed links leave a and b null and never look their ends up; the ends are only matched by
    // name when one of them is removed.
    RenderObjectData* a = nullptr;
    RenderObjectData* b = nullptr;
    if (type != TIMED_LINK) {
        a = m_world.find(def.end1);
        b = m_world.find(def.end2);
        if (!a || !b) {
            // The scripts create both objects before the joint; without them
            // there is nothing to join.
            lang::debugPrint("Body name : %s", (!a ? def.end1 : def.end2).c_str());
            // After the debug print nothing is recorded and objects.joints stays unchanged.
            return;
        }
        // Box2D aborts the program on a joint from a body to itself.
        if (a == b)
            throw lang::Exception(lang::Format("Joint {0} joins {1} to itself", def.name, def.end1));
    }

    // frequency and dampingRatio stay 0 here; only createDistance fills them.
    Record record;
    record.name = def.name;
    record.end1 = def.end1;
    record.end2 = def.end2;
    record.coordType = def.coordType;
    // The table is built first so that each helper can add its type's keys; it joins
    // objects.joints only at the end, after every throw point has passed.
    lua::LuaTable table = newJointTable(def);
    // Distance joints publish their anchors; the others the points as given.
    float points[4] = {def.x1, def.y1, def.x2, def.y2};
    switch (type) {
    case DISTANCE:
        record.joint = createDistance(def, record, a->body, b->body, table, points);
        break;
    case WELD:
        record.joint = createWeld(def, a->body, b->body, table);
        break;
    case REVOLUTE:
        record.joint = createRevolute(def, a->body, b->body, table);
        break;
    case PRISMATIC:
        record.joint = createPrismatic(def, a->body, b->body, table);
        break;
    // Only TIMED_LINK reaches here after the type check; it makes no Box2D joint, so record.joint
    // stays null, and dropTimedLinks later reads destroyTimer back from this table.
    default:
        table.setNumber("destroyTimer", def.destroyTimer);
        break;
    }
    // x1..y2 are written for every type; timed links publish the points as they were read.
    table.setNumber("x1", points[0]);
    table.setNumber("y1", points[1]);
    table.setNumber("x2", points[2]);
    table.setNumber("y2", points[3]);

    // Timed links and joints live in separate arrays, so isJointEnd, setParameters and
    // publishJointAnchors never see a timed link.
    if (type == TIMED_LINK) {
        m_timedLinks.add(record);
    } else {
        m_jointRecords.add(record);
        // Jointed objects swing for a long time; they must not keep the turn
        // waiting. Projectiles on a joint still count.
        if (!a->bullet && !b->bullet)
            a->ignoredByMovement = b->ignoredByMovement = true;
    }
    joints.setTable(def.name, table);
}

// These keys are common to every joint: type is stored as the double that was given, coordType as
// the rounded int.
lua::LuaTable Joints::newJointTable(const Definition& def) const {
    lua::LuaTable table(m_world.luaState());
    table.setString("name", def.name);
    table.setString("end1", def.end1);
    table.setString("end2", def.end2);
    table.setNumber("type", def.type);
    table.setNumber("coordType", def.coordType);
    return table;
}

b2Joint* Joints::createDistance(const Definition& def, Record& record, b2Body* a, b2Body* b, lua::LuaTable& table,
                                float points[4]) {
    b2DistanceJointDef joint;
    joint.bodyA = a;
    joint.bodyB = b;
    joint.collideConnected = def.collideConnected;
    b2Vec2 p1(def.x1, def.y1), p2(def.x2, def.y2);
    // With body A at (1, 0) and the point (3, 0), the local anchor is (2, 0); the rest length is
    // the distance between the two given points.
    if (def.coordType == WORLD_POINTS) {
        // Offsets from the body positions, deliberately not rotated into the
        // body frames: levels were laid out with this rule.
        joint.localAnchorA = p1 - a->GetPosition();
        joint.localAnchorB = p2 - b->GetPosition();
        joint.length = (p2 - p1).Length();
    } else if (def.coordType == LOCAL_POINTS) {
        joint.localAnchorA = p1;
        joint.localAnchorB = p2;
        joint.length = (b->GetWorldPoint(p2) - a->GetWorldPoint(p1)).Length();
    } else {
        joint.localAnchorA.SetZero();
        joint.localAnchorB.SetZero();
        joint.length = (b->GetPosition() - a->GetPosition()).Length();
    }
    // Minimum and maximum start at the rest length; applySpring then keeps them (rigid) or opens
    // them (spring).
    joint.minLength = joint.length;
    joint.maxLength = joint.length;
    auto* created = static_cast<b2DistanceJoint*>(m_world.world()->CreateJoint(&joint));
    // The record keeps the script values so that setParameters can change one of them and
    // recompute the spring from both.
    record.frequency = def.frequency;
    record.dampingRatio = def.dampingRatio;
    applySpring(created, def.frequency, def.dampingRatio);
    // For coordinates other than LOCAL_POINTS the table receives the world anchors Box2D computed,
    // not the raw points; LOCAL_POINTS keeps the local values as given.
    if (def.coordType != LOCAL_POINTS) {
        b2Vec2 anchorA = created->GetAnchorA(), anchorB = created->GetAnchorB();
        points[0] = anchorA.x, points[1] = anchorA.y, points[2] = anchorB.x, points[3] = anchorB.y;
    }
    table.setNumber("frequency", def.frequency);
    table.setNumber("dampingRatio", def.dampingRatio);
    // Distance joints publish collideConnected as 1 or 0, whereas the other types publish a
    // boolean.
    table.setNumber("collideConnected", def.collideConnected ? 1.0 : 0.0);
    return created;
}

b2Joint* Joints::createWeld(const Definition& def, b2Body* a, b2Body* b, lua::LuaTable& table) {
    b2WeldJointDef joint;
    // Both points are body-local and turned into world points, and the weld anchor is their
    // midpoint: world points (0, 0) and (2, 4) give (1, 2).
    b2Vec2 p1 = a->GetWorldPoint(b2Vec2(def.x1, def.y1));
    b2Vec2 p2 = b->GetWorldPoint(b2Vec2(def.x2, def.y2));
    joint.Initialize(a, b, 0.5f * (p1 + p2));
    joint.collideConnected = def.collideConnected;
    table.setBoolean("collideConnected", def.collideConnected);
    return m_world.world()->CreateJoint(&joint);
}

b2Joint* Joints::createRevolute(const Definition& def, b2Body* a, b2Body* b, lua::LuaTable& table) {
    b2RevoluteJointDef joint;
    // Only x1, y1 is used, as a point local to body A; x2, y2 play no part in the anchor but are
    // still published.
    joint.Initialize(a, b, a->GetWorldPoint(b2Vec2(def.x1, def.y1)));
    joint.enableMotor = def.motor;
    joint.motorSpeed = def.motorSpeed;
    joint.maxMotorTorque = def.maxTorque;
    joint.enableLimit = def.limit;
    joint.lowerAngle = def.lowerLimit;
    joint.upperAngle = def.upperLimit;
    joint.collideConnected = def.collideConnected;
    b2Joint* created = m_world.world()->CreateJoint(&joint);
    publishMotorAndLimits(table, def.motor, def.motorSpeed, def.maxTorque, def.limit, def.lowerLimit, def.upperLimit);
    table.setBoolean("backAndForth", def.backAndForth);
    table.setBoolean("collideConnected", def.collideConnected);
    return created;
}

b2Joint* Joints::createPrismatic(const Definition& def, b2Body* a, b2Body* b, lua::LuaTable& table) {
    // Box2D aborts the program on crossing translation limits.
    if (!(def.lowerLimit <= def.upperLimit))
        throw lang::Exception(lang::Format("Joint {0} cannot have the lower limit {1} above the upper limit {2}",
                                           def.name, def.lowerLimit, def.upperLimit));
    b2PrismaticJointDef joint;
    // The axis is given in world coordinates; Initialize converts it into body A's frame.
    joint.Initialize(a, b, a->GetWorldPoint(b2Vec2(def.x1, def.y1)), b2Vec2(def.worldAxisX, def.worldAxisY));
    joint.enableLimit = def.limit;
    joint.lowerTranslation = def.lowerLimit;
    joint.upperTranslation = def.upperLimit;
    joint.enableMotor = def.motor;
    joint.motorSpeed = def.motorSpeed;
    // maxTorque serves as the maximum motor force for this joint kind.
    joint.maxMotorForce = def.maxTorque;
    joint.collideConnected = def.collideConnected;
    b2Joint* created = m_world.world()->CreateJoint(&joint);
    publishMotorAndLimits(table, def.motor, def.motorSpeed, def.maxTorque, def.limit, def.lowerLimit, def.upperLimit);
    table.setNumber("worldAxisX", def.worldAxisX);
    table.setNumber("worldAxisY", def.worldAxisY);
    table.setBoolean("collideConnected", def.collideConnected);
    table.setBoolean("backAndForth", def.backAndForth);
    return created;
}

// ---- removal ----

void Joints::destroyJoint(lang::String name) {
    // Joints are searched before timed links, so a name present in both removes only the joint.
    int i = indexByName(m_jointRecords, name);
    if (i >= 0) {
        // The lock is only checked on this branch; removing a timed link touches no Box2D state,
        // so it also works during a step.
        checkUnlocked("destroyed");
        m_world.world()->DestroyJoint(m_jointRecords[i].joint);
        m_jointRecords.remove(i);
    } else if ((i = indexByName(m_timedLinks, name)) >= 0) {
        m_timedLinks.remove(i);
    } else {
        return;
    }
    // The mirror entry is dropped last and only when something was removed; unknown names return
    // early and leave objects.joints alone.
    lua::LuaTable joints = jointsTable();
    if (joints.isValid())
        joints.setNil(name);
}

void Joints::removeJointsFromObject(lang::String name) {
    // The check comes before either drop, so a call during a step changes neither array. Timed
    // links go first, arming the other ends' timers, and then the joints are destroyed in Box2D
    // together with their records.
    checkUnlocked("destroyed");
    dropTimedLinks(name);
    dropJointRecords(name, true);
}

// The body is already gone here, so only the timers and the records need handling.
void Joints::removeTimedLinks(const lang::String& name) { dropTimedLinks(name); }

void Joints::removeJointRecords(const lang::String& name) {
    // The body went first and took its Box2D joints with it.
    dropJointRecords(name, false);
}

void Joints::dropTimedLinks(const lang::String& name) {
    if (m_timedLinks.empty())
        return;
    lua::LuaTable joints = jointsTable();
    // i only advances past kept entries, because after remove(i) the next entry sits in slot i.
    for (int i = 0; i < m_timedLinks.size();) {
        const Record& link = m_timedLinks[i];
        if (link.end1 != name && link.end2 != name) {
            ++i;
            continue;
        }
        // When end1 is name, other is end2; otherwise it is end1.
        const lang::String& other = link.end1 != name ? link.end1 : link.end2;
        // An other end that is no longer an object is skipped, but its link is still dropped.
        if (RenderObjectData* object = m_world.find(other)) {
            // The script table's destroyTimer wins over the default, so the scripts can change the
            // delay after creation by editing objects.joints[link].destroyTimer.
            float seconds = DEFAULT_DESTROY_TIMER;
            if (joints.isValid() && joints.isTable(link.name)) {
                lua::LuaTable table = joints.getTable(link.name);
                if (table.isNumber("destroyTimer"))
                    seconds = table.getNumber("destroyTimer");
            }
            object->armDestroyTimer(seconds);
        }
        if (joints.isValid())
            joints.setNil(link.name);
        m_timedLinks.remove(i);
    }
}

void Joints::dropJointRecords(const lang::String& name, bool destroyJoints) {
    if (m_jointRecords.empty())
        return;
    // destroyJoints is true only from removeJointsFromObject; removeJointRecords passes false
    // because Box2D freed these joints along with the body, and DestroyJoint would reach freed
    // memory.
    lua::LuaTable joints = jointsTable();
    for (int i = 0; i < m_jointRecords.size();) {
        const Record& record = m_jointRecords[i];
        if (record.end1 != name && record.end2 != name) {
            ++i;
            continue;
        }
        if (destroyJoints)
            m_world.world()->DestroyJoint(record.joint);
        if (joints.isValid())
            joints.setNil(record.name);
        m_jointRecords.remove(i);
    }
}

void Joints::clear() {
    m_jointRecords.clear();
    m_timedLinks.clear();
}

// Only joints count, not timed links, and the ends are compared by name.
bool Joints::isJointEnd(const RenderObjectData& object) const {
    for (const Record& record : m_jointRecords)
        if (record.end1 == object.name || record.end2 == object.name)
            return true;
    return false;
}

// ---- parameters ----

void Joints::setParameters(const Parameters& parameters) {
    // Timed links are not searched, so naming one does nothing.
    int index = indexByName(m_jointRecords, parameters.name);
    if (index < 0)
        return;
    Record& record = m_jointRecords[index];
    // The mirror in objects.joints, when the scripts still have it.
    lua::LuaTable joints = jointsTable();
    // findTable gives an invalid handle when the entry is missing, and the Box2D joint is changed
    // all the same.
    lua::LuaTable mirror = joints.isValid() ? joints.findTable(parameters.name) : lua::LuaTable();

    b2Joint* joint = record.joint;
    // The kind comes from the Box2D joint, so keys the kind does not use are ignored, such as
    // frequency on a revolute joint.
    switch (joint->GetType()) {
    case e_revoluteJoint:
        setMotorAndLimits(parameters, static_cast<b2RevoluteJoint*>(joint), &b2RevoluteJoint::SetMaxMotorTorque,
                          mirror);
        break;
    case e_prismaticJoint:
        setMotorAndLimits(parameters, static_cast<b2PrismaticJoint*>(joint), &b2PrismaticJoint::SetMaxMotorForce,
                          mirror);
        break;
    case e_distanceJoint:
        // With neither spring key present, the joint is left as it is.
        if (!parameters.frequency && !parameters.dampingRatio)
            break;
        // A missing key keeps the stored value: a joint at 4 Hz and ratio 0.5 that is given only
        // frequency 0 becomes a rigid rod, and a later frequency 2 brings ratio 0.5 back.
        record.frequency = parameters.frequency.value_or(record.frequency);
        record.dampingRatio = parameters.dampingRatio.value_or(record.dampingRatio);
        applySpring(static_cast<b2DistanceJoint*>(joint), record.frequency, record.dampingRatio);
        if (mirror.isValid() && parameters.frequency)
            mirror.setNumber("frequency", *parameters.frequency);
        if (mirror.isValid() && parameters.dampingRatio)
            mirror.setNumber("dampingRatio", *parameters.dampingRatio);
        break;
    default:
        break; // weld joints have no parameters
    }
}

void Joints::checkJointLimits(lang::String name) {
    // Every record with the name is checked, not only the first.
    for (Record& record : m_jointRecords) {
        if (record.name != name)
            continue;
        b2Joint* joint = record.joint;
        if (joint->GetType() == e_revoluteJoint) {
            auto* j = static_cast<b2RevoluteJoint*>(joint);
            // A revolute joint reverses only with both limit and motor on: speed 2 at an angle at
            // or past the upper limit becomes -2, and that speed flips again only at the lower
            // limit.
            if (j->IsLimitEnabled() && j->IsMotorEnabled()) {
                float speed = j->GetMotorSpeed();
                float angle = j->GetJointAngle();
                if ((speed > 0.0f && angle >= j->GetUpperLimit()) || (speed < 0.0f && angle <= j->GetLowerLimit()))
                    j->SetMotorSpeed(-speed);
            }
        } else if (joint->GetType() == e_prismaticJoint) {
            auto* j = static_cast<b2PrismaticJoint*>(joint);
            // The translation is read once. The second check uses the speed as it stands after the
            // first, so speed 1 past the upper limit becomes -1 and flips back only if the
            // translation is also at or below the lower limit.
            float translation = j->GetJointTranslation();
            float speed = j->GetMotorSpeed();
            if (j->IsLimitEnabled() && j->IsMotorEnabled() && speed > 0.0f && translation >= j->GetUpperLimit())
                j->SetMotorSpeed(-speed);
            // The way back is reversed whatever the enable flags say.
            speed = j->GetMotorSpeed();
            if (speed < 0.0f && translation <= j->GetLowerLimit())
                j->SetMotorSpeed(-speed);
        }
    }
}

// ---- the per-frame mirror ----

void Joints::publishJointAnchors() {
    // Empty records or a missing objects.joints return before any Lua work.
    if (m_jointRecords.empty())
        return;
    lua::LuaTable joints = jointsTable();
    if (!joints.isValid())
        return;
    for (const Record& record : m_jointRecords) {
        // LOCAL_POINTS tables keep their local values, so only the other coordinate kinds are
        // refreshed with the current world anchors.
        if (record.coordType == LOCAL_POINTS)
            continue;
        lua::LuaTable table = joints.findTable(record.name);
        // Entries the scripts removed are skipped, not made again.
        if (!table.isValid())
            continue;
        b2Vec2 a = record.joint->GetAnchorA();
        b2Vec2 b = record.joint->GetAnchorB();
        table.setNumber("x1", a.x);
        table.setNumber("y1", a.y);
        table.setNumber("x2", b.x);
        table.setNumber("y2", b.y);
    }
}
