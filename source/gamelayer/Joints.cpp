// Joint creation, removal, parameter changes and the per-frame anchor mirror.
#include "gamelayer/Joints.h"

#include "gamelayer/LuaStackGuard.h"
#include "gamelayer/RenderObjectData.h"
#include "gamelayer/WorldObjects.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/LuaState.h"

#include <box2d/box2d.h>
#include <lua.hpp>

#include <cfloat>
#include <cmath>

namespace {

// Readers of a joint table on the stack: missing keys give the default.
float number(lua_State* L, int table, const char* key, float fallback) {
    // lua_isnumber also accepts numeric strings, so "2.5" reads as 2.5; a missing key or any other
    // value gives fallback.
    lua_getfield(L, table, key);
    float value = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return value;
}

bool boolean(lua_State* L, int table, const char* key, bool fallback) {
    lua_getfield(L, table, key);
    // nil gives fallback; otherwise Lua truth applies, so only false reads as false and even 0
    // reads as true.
    bool value = lua_isnil(L, -1) ? fallback : lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

bool has(lua_State* L, int table, const char* key) {
    lua_getfield(L, table, key);
    // A key set to false counts as present.
    bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

lang::String text(lua_State* L, int table, const char* key) {
    lua_getfield(L, table, key);
    size_t length = 0;
    // Numbers are converted to their text; any other value, a missing key included, gives an empty
    // String.
    const char* s = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tolstring(L, -1, &length)
                                                                                       : nullptr;
    lang::String value = s ? lang::String(s, static_cast<int>(length)) : lang::String();
    lua_pop(L, 1);
    return value;
}

float argument(lua_State* L, int index) {
    // Positional arguments that are absent or not numbers read as 0.
    return lua_isnumber(L, index) ? static_cast<float>(lua_tonumber(L, index)) : 0.0f;
}

// Distance joints: a frequency of 0 is a rigid rod of the rest length; anything
// else a spring around it, with Box2D's stiffness and damping derived from the
// frequency and damping ratio and the two bodies' masses.
void applySpring(b2DistanceJoint* joint, float frequency, float dampingRatio) {
    // NaN also goes to the rigid branch. A spring leaves the length range open, from 0 to FLT_MAX,
    // so only stiffness and damping act.
    if (frequency > 0.0f) {
        float stiffness = 0.0f, damping = 0.0f;
        b2LinearStiffness(stiffness, damping, frequency, dampingRatio, joint->GetBodyA(), joint->GetBodyB());
        joint->SetMinLength(0.0f);
        joint->SetMaxLength(FLT_MAX);
        joint->SetStiffness(stiffness);
        joint->SetDamping(damping);
    } else {
        joint->SetStiffness(0.0f);
        joint->SetDamping(0.0f);
        // Pinning both bounds to the rest length makes the joint a rod of that length.
        joint->SetMinLength(joint->GetLength());
        joint->SetMaxLength(joint->GetLength());
    }
}

void setNumber(lua_State* L, int table, const char* key, float value) {
    lua_pushnumber(L, value);
    lua_setfield(L, table, key);
}

void setBoolean(lua_State* L, int table, const char* key, bool value) {
    lua_pushboolean(L, value ? 1 : 0);
    lua_setfield(L, table, key);
}

// The joint's table in objects.joints while setJointParameters changes it;
// table 0 when the scripts no longer have one.
struct Mirror {
    lua_State* L;
    int table;
    void number(const char* key, float value) const {
        // Stack index 0 is never a valid table index, so it serves as the no-mirror mark.
        if (table)
            setNumber(L, table, key, value);
    }
    void boolean(const char* key, bool value) const {
        if (table)
            setBoolean(L, table, key, value);
    }
};

// A key present in the parameter table (argument 1) is applied and mirrored;
// true when it was there.
template <class Apply>
bool numberParameter(lua_State* L, const char* key, const Mirror& mirror, Apply apply) {
    // Only argument 1, the parameter table, is read; apply runs before the mirror is written.
    if (!has(L, 1, key))
        return false;
    float value = number(L, 1, key, 0.0f);
    apply(value);
    mirror.number(key, value);
    return true;
}

template <class Apply>
bool booleanParameter(lua_State* L, const char* key, const Mirror& mirror, Apply apply) {
    if (!has(L, 1, key))
        return false;
    bool value = boolean(L, 1, key, false);
    apply(value);
    mirror.boolean(key, value);
    return true;
}

// Revolute and prismatic joints share their motor and limit keys; maxTorque is
// the motor's torque for the one and its force for the other.
template <class JointType>
void setMotorAndLimits(lua_State* L, const lang::String& name, JointType* j, void (JointType::*setMaxMotor)(float),
                       const Mirror& mirror) {
    // Box2D aborts the program on limits that cross, also for a moment: a
    // table that raises both limits above the current upper one would cross
    // if the lower one went in on its own. Both go in together, and limits
    // that cross in the end are refused before anything changes.
    float lower = has(L, 1, "lowerLimit") ? number(L, 1, "lowerLimit", 0.0f) : j->GetLowerLimit();
    // Example: limits 0 to 1 and a table with lowerLimit 2 and upperLimit 3 give lower 2 and upper
    // 3, which pass; lowerLimit 5 alone gives lower 5 against upper 1 and throws before any setter
    // runs. The negated test also refuses NaN.
    float upper = has(L, 1, "upperLimit") ? number(L, 1, "upperLimit", 0.0f) : j->GetUpperLimit();
    if (!(lower <= upper))
        throw lang::Exception(
            lang::Format("Joint {0} cannot have the lower limit {1} above the upper limit {2}", name, lower, upper));
    booleanParameter(L, "motor", mirror, [j](bool on) { j->EnableMotor(on); });
    numberParameter(L, "motorSpeed", mirror, [j](float v) { j->SetMotorSpeed(v); });
    numberParameter(L, "maxTorque", mirror, [j, setMaxMotor](float v) { (j->*setMaxMotor)(v); });
    booleanParameter(L, "limit", mirror, [j](bool on) { j->EnableLimit(on); });
    // These two lambdas do nothing: the calls only mirror the keys and report whether they were
    // given, so both limits reach Box2D together in one SetLimits.
    bool lowerGiven = numberParameter(L, "lowerLimit", mirror, [](float) {});
    bool upperGiven = numberParameter(L, "upperLimit", mirror, [](float) {});
    if (lowerGiven || upperGiven)
        j->SetLimits(lower, upper);
}

// Index of the record called name, or -1.
int indexByName(const lang::Array<Joints::Record>& records, const lang::String& name) {
    // A linear scan; with duplicate names the earliest record wins.
    for (int i = 0; i < records.size(); ++i)
        if (records[i].name == name)
            return i;
    return -1;
}

// What createJoint publishes of a revolute or prismatic joint's motor and limits.
void publishMotorAndLimits(lua_State* L, int table, bool motor, float motorSpeed, float maxMotor, bool limit,
                           float lower, float upper) {
    // maxMotor is published under maxTorque for both joint kinds, the key setMotorAndLimits reads
    // back.
    setBoolean(L, table, "motor", motor);
    setNumber(L, table, "motorSpeed", motorSpeed);
    setNumber(L, table, "maxTorque", maxMotor);
    setBoolean(L, table, "limit", limit);
    setNumber(L, table, "lowerLimit", lower);
    setNumber(L, table, "upperLimit", upper);
}

} // namespace

Joints::Joints(WorldObjects& world, const lua::LuaTable& objects) : m_world(world), m_objects(objects) {}

// Rounds halves up: 1.5 gives 2, 2.4 gives 2 and -0.5 gives 0.
int Joints::roundCoordType(double value) { return static_cast<int>(std::floor(value + 0.5)); }

void Joints::checkUnlocked(const char* what) const {
    // Box2D silently refuses joint changes inside a step; a record without its
    // joint (or a joint without its record) would follow.
    if (m_world.world()->IsLocked())
        throw lang::Exception(
            lang::Format("Joints cannot be {0} while the physics world is stepping", lang::String(what)));
}

lua::LuaTable Joints::jointsTable() const {
    // A default LuaTable stands for no joints table; callers check isValid before writing to it.
    if (m_objects.isValid() && m_objects.isTable("joints"))
        return m_objects.getTable("joints");
    return lua::LuaTable();
}

const Joints::Record* Joints::findJoint(const lang::String& name) const {
    int i = indexByName(m_jointRecords, name);
    return i >= 0 ? &m_jointRecords[i] : nullptr;
}

// ---- creation ----

int Joints::createJoint(lua::LuaState* state) {
    // The joint table is the last argument, and top is also passed as the argument count, so
    // world-point distance joints can take their points from positional arguments 6 to 9.
    lua_State* L = state->state();
    int top = lua_gettop(L);
    if (top < 1 || !lua_istable(L, top))
        throw lang::Exception(lang::Format("createJoint needs a joint table as its last argument"));
    create(state, top, top);
    return 0;
}

int Joints::createJoints(lua::LuaState* state) {
    lua_State* L = state->state();
    if (!lua_istable(L, 1))
        throw lang::Exception(lang::Format("createJoints needs a table of joint tables"));
    LuaStackGuard guard(L);
    lua_pushnil(L);
    // Non-table values are skipped. The argument count passed is 0, so a world-point distance
    // joint made here gets all four points as 0.
    while (lua_next(L, 1) != 0) {
        if (lua_istable(L, -1))
            create(state, lua_gettop(L), 0);
        // Pops only the value so the key is on top again for the next lua_next call.
        lua_pop(L, 1);
    }
    return 0;
}

void Joints::create(lua::LuaState* state, int t, int argumentCount) {
    lua_State* L = state->state();
    LuaStackGuard guard(L);
    checkUnlocked("created");

    // The number is truncated toward zero before the range check, so a type of 2.9 is treated as
    // 2.
    int type = static_cast<int>(number(L, t, "type", 0.0f));
    if (type < DISTANCE || type > TIMED_LINK)
        throw lang::Exception(lang::Format("Joint {0} has the unknown type {1}", text(L, t, "name"), type));
    Record record;
    record.name = text(L, t, "name");
    record.end1 = text(L, t, "end1");
    record.end2 = text(L, t, "end2");
    lua_getfield(L, t, "coordType");
    // A missing or non-numeric coordType means body origins; a numeric one is rounded first.
    record.coordType = lua_isnumber(L, -1) ? roundCoordType(lua_tonumber(L, -1)) : BODY_ORIGINS;
    lua_pop(L, 1);
    float x1 = number(L, t, "x1", 0.0f);
    float x2 = number(L, t, "x2", 0.0f);
    float y1 = number(L, t, "y1", 0.0f);
    float y2 = number(L, t, "y2", 0.0f);

    // Looked up before anything is made, so a missing objects.joints leaves no
    // Box2D joint without a record behind.
    lua::LuaTable joints = m_objects.getTable("joints");

    // Timed links join no bodies, so a and b stay null and no Box2D joint is made for them.
    RenderObjectData* a = nullptr;
    RenderObjectData* b = nullptr;
    if (type != TIMED_LINK) {
        a = m_world.find(record.end1);
        b = m_world.find(record.end2);
        if (!a || !b) {
            // The scripts create both objects before the joint; without them
            // there is nothing to join.
            lang::debugPrint("Body name : %s", (!a ? record.end1 : record.end2).c_str());
            // A missing end is logged and the call returns with nothing created and no error for
            // the script.
            return;
        }
        // Box2D aborts the program on a joint from a body to itself.
        if (a == b)
            throw lang::Exception(lang::Format("Joint {0} joins {1} to itself", record.name, record.end1));
    }

    // jt is the table published into objects.joints at the end; t is an absolute index, so pushing
    // jt leaves it pointing at the input table.
    lua_newtable(L);
    const int jt = lua_gettop(L);
    state->pushString(record.name);
    lua_setfield(L, jt, "name");
    state->pushString(record.end1);
    lua_setfield(L, jt, "end1");
    state->pushString(record.end2);
    lua_setfield(L, jt, "end2");
    setNumber(L, jt, "type", static_cast<float>(type));
    setNumber(L, jt, "coordType", static_cast<float>(record.coordType));

    b2World* world = m_world.world();
    b2Body* bodyA = a ? a->body : nullptr;
    b2Body* bodyB = b ? b->body : nullptr;
    // Read once for every kind; distance joints publish it as 1 or 0, the others as a boolean.
    bool collideConnected = boolean(L, t, "collideConnected", false);

    switch (type) {
    case DISTANCE: {
        b2DistanceJointDef def;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.collideConnected = collideConnected;
        if (record.coordType == WORLD_POINTS) {
            // In world-point mode the table's x1 to y2 are ignored in favour of the positional
            // arguments.
            x1 = argumentCount >= 6 ? argument(L, 6) : 0.0f;
            y1 = argumentCount >= 7 ? argument(L, 7) : 0.0f;
            x2 = argumentCount >= 8 ? argument(L, 8) : 0.0f;
            y2 = argumentCount >= 9 ? argument(L, 9) : 0.0f;
            // Offsets from the body positions, deliberately not rotated into
            // the body frames: levels were laid out with this rule.
            def.localAnchorA = b2Vec2(x1, y1) - bodyA->GetPosition();
            def.localAnchorB = b2Vec2(x2, y2) - bodyB->GetPosition();
            // Example: points (0, 0) and (3, 4) give a length of 5, and with body A at (2, 0) a
            // point (3, 1) gives local anchor (1, 1) whatever A's angle.
            def.length = (b2Vec2(x2, y2) - b2Vec2(x1, y1)).Length();
        } else if (record.coordType == LOCAL_POINTS) {
            def.localAnchorA = b2Vec2(x1, y1);
            def.localAnchorB = b2Vec2(x2, y2);
            // The length is the current world distance between the two anchors.
            def.length = (bodyB->GetWorldPoint(def.localAnchorB) - bodyA->GetWorldPoint(def.localAnchorA)).Length();
        } else {
            def.localAnchorA.SetZero();
            def.localAnchorB.SetZero();
            // Body-origin mode: both anchors sit at the origins and the length is the distance
            // between them.
            def.length = (bodyB->GetPosition() - bodyA->GetPosition()).Length();
        }
        // Both bounds start at the rest length; applySpring below opens them again when frequency
        // is above 0.
        def.minLength = def.length;
        def.maxLength = def.length;
        record.frequency = number(L, t, "frequency", DEFAULT_FREQUENCY);
        record.dampingRatio = number(L, t, "dampingRatio", DEFAULT_DAMPING_RATIO);
        auto* joint = static_cast<b2DistanceJoint*>(world->CreateJoint(&def));
        applySpring(joint, record.frequency, record.dampingRatio);
        record.joint = joint;
        // Except in local-point mode, the published x1 to y2 become the world anchors Box2D
        // reports, which in world-point mode can differ from the given points on a rotated body.
        if (record.coordType != LOCAL_POINTS) {
            b2Vec2 anchorA = joint->GetAnchorA();
            b2Vec2 anchorB = joint->GetAnchorB();
            x1 = anchorA.x, y1 = anchorA.y, x2 = anchorB.x, y2 = anchorB.y;
        }
        setNumber(L, jt, "frequency", record.frequency);
        setNumber(L, jt, "dampingRatio", record.dampingRatio);
        setNumber(L, jt, "collideConnected", collideConnected ? 1.0f : 0.0f);
        break;
    }
    case WELD: {
        b2WeldJointDef def;
        b2Vec2 p1 = bodyA->GetWorldPoint(b2Vec2(x1, y1));
        b2Vec2 p2 = bodyB->GetWorldPoint(b2Vec2(x2, y2));
        // The weld anchor is the midpoint of the two world points: p1 (0, 0) and p2 (2, 2) weld at
        // (1, 1).
        def.Initialize(bodyA, bodyB, 0.5f * (p1 + p2));
        def.collideConnected = collideConnected;
        record.joint = world->CreateJoint(&def);
        setBoolean(L, jt, "collideConnected", collideConnected);
        break;
    }
    case REVOLUTE: {
        b2RevoluteJointDef def;
        // The anchor is x1, y1 in body A's frame; x2 and y2 only reach the published table.
        def.Initialize(bodyA, bodyB, bodyA->GetWorldPoint(b2Vec2(x1, y1)));
        def.enableMotor = boolean(L, t, "motor", false);
        def.motorSpeed = number(L, t, "motorSpeed", 0.0f);
        def.maxMotorTorque = number(L, t, "maxTorque", DEFAULT_MAX_TORQUE);
        def.enableLimit = boolean(L, t, "limit", false);
        def.lowerAngle = number(L, t, "lowerLimit", 0.0f);
        def.upperAngle = number(L, t, "upperLimit", DEFAULT_REVOLUTE_UPPER);
        def.collideConnected = collideConnected;
        bool backAndForth = boolean(L, t, "backAndForth", false);
        record.joint = world->CreateJoint(&def);
        publishMotorAndLimits(L, jt, def.enableMotor, def.motorSpeed, def.maxMotorTorque, def.enableLimit,
                              def.lowerAngle, def.upperAngle);
        setBoolean(L, jt, "backAndForth", backAndForth);
        setBoolean(L, jt, "collideConnected", collideConnected);
        break;
    }
    case PRISMATIC: {
        b2PrismaticJointDef def;
        float axisX = number(L, t, "worldAxisX", 0.0f);
        float axisY = number(L, t, "worldAxisY", 0.0f);
        // The axis comes from the table in world terms, not from the points.
        def.Initialize(bodyA, bodyB, bodyA->GetWorldPoint(b2Vec2(x1, y1)), b2Vec2(axisX, axisY));
        // Unlike revolute joints, prismatic ones default to limit, motor and backAndForth all on.
        def.enableLimit = boolean(L, t, "limit", true);
        def.lowerTranslation = number(L, t, "lowerLimit", 0.0f);
        def.upperTranslation = number(L, t, "upperLimit", DEFAULT_PRISMATIC_UPPER);
        def.enableMotor = boolean(L, t, "motor", true);
        def.motorSpeed = number(L, t, "motorSpeed", 0.0f);
        def.maxMotorForce = number(L, t, "maxTorque", DEFAULT_MAX_TORQUE);
        def.collideConnected = collideConnected;
        bool backAndForth = boolean(L, t, "backAndForth", true);
        // Box2D aborts the program on crossing translation limits.
        if (!(def.lowerTranslation <= def.upperTranslation))
            throw lang::Exception(lang::Format("Joint {0} cannot have the lower limit {1} above the upper limit {2}",
                                               record.name, def.lowerTranslation, def.upperTranslation));
        record.joint = world->CreateJoint(&def);
        publishMotorAndLimits(L, jt, def.enableMotor, def.motorSpeed, def.maxMotorForce, def.enableLimit,
                              def.lowerTranslation, def.upperTranslation);
        setNumber(L, jt, "worldAxisX", axisX);
        setNumber(L, jt, "worldAxisY", axisY);
        setBoolean(L, jt, "collideConnected", collideConnected);
        setBoolean(L, jt, "backAndForth", backAndForth);
        break;
    }
    case TIMED_LINK:
        // Only the timer is published; it is read again from objects.joints when an end is
        // removed.
        setNumber(L, jt, "destroyTimer", number(L, t, "destroyTimer", DEFAULT_DESTROY_TIMER));
        break;
    }
    // Distance joints publish their anchors; the others the points as given.
    setNumber(L, jt, "x1", x1);
    setNumber(L, jt, "y1", y1);
    setNumber(L, jt, "x2", x2);
    setNumber(L, jt, "y2", y2);

    if (type == TIMED_LINK) {
        // Timed links live in their own list and never reach the code that uses record.joint.
        m_timedLinks.add(record);
    } else {
        // Here a and b are non-null, as the early return above covers any missing end.
        m_jointRecords.add(record);
        // Jointed objects swing for a long time; they must not keep the turn
        // waiting. Projectiles on a joint still count.
        if (!a->bullet && !b->bullet)
            a->ignoredByMovement = b->ignoredByMovement = true;
    }

    // objects.joints[name] = jt: with the joints table, the name and a copy of jt pushed, index -3
    // is the joints table. A second joint of the same name replaces the first in the table.
    joints.pushTable();
    state->pushString(record.name);
    lua_pushvalue(L, jt);
    lua_settable(L, -3);
}

// ---- removal ----

void Joints::destroyJoint(lang::String name) {
    // Box2D joint records are searched before timed links; an unknown name returns before
    // objects.joints is touched.
    int i = indexByName(m_jointRecords, name);
    if (i >= 0) {
        // Only destroying a Box2D joint needs an unlocked world; a timed link can be dropped at
        // any time.
        checkUnlocked("destroyed");
        m_world.world()->DestroyJoint(m_jointRecords[i].joint);
        m_jointRecords.remove(i);
    } else if ((i = indexByName(m_timedLinks, name)) >= 0) {
        m_timedLinks.remove(i);
    } else {
        return;
    }
    lua::LuaTable joints = jointsTable();
    if (joints.isValid())
        joints.setNil(name);
}

void Joints::removeJointsFromObject(lang::String name) {
    // Checked first so a locked world leaves the links and records unchanged.
    checkUnlocked("destroyed");
    // Timed links go first, arming the other ends' timers, then the Box2D joints are destroyed
    // along with their records.
    dropTimedLinks(name);
    dropJointRecords(name, true);
}

// Unlike removeJointsFromObject, this checks no lock and touches no Box2D joint.
void Joints::removeTimedLinks(const lang::String& name) { dropTimedLinks(name); }

void Joints::removeJointRecords(const lang::String& name) {
    // The body went first and took its Box2D joints with it.
    dropJointRecords(name, false);
}

void Joints::dropTimedLinks(const lang::String& name) {
    if (m_timedLinks.empty())
        return;
    lua::LuaTable joints = jointsTable();
    // i advances only past kept links, as remove shifts the next one into slot i.
    for (int i = 0; i < m_timedLinks.size();) {
        const Record& link = m_timedLinks[i];
        if (link.end1 != name && link.end2 != name) {
            ++i;
            continue;
        }
        // The end that is not the object being removed.
        const lang::String& other = link.end1 != name ? link.end1 : link.end2;
        if (RenderObjectData* object = m_world.find(other)) {
            // Example: a link whose table says destroyTimer 3 arms the surviving end for 3
            // seconds; without a readable table it gets the default.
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
        // link refers into m_timedLinks, so every use of it comes before this removal.
        m_timedLinks.remove(i);
    }
}

void Joints::dropJointRecords(const lang::String& name, bool destroyJoints) {
    if (m_jointRecords.empty())
        return;
    lua::LuaTable joints = jointsTable();
    for (int i = 0; i < m_jointRecords.size();) {
        const Record& record = m_jointRecords[i];
        if (record.end1 != name && record.end2 != name) {
            ++i;
            continue;
        }
        // With destroyJoints false, Box2D is left alone and only the records and table entries go.
        if (destroyJoints)
            m_world.world()->DestroyJoint(record.joint);
        if (joints.isValid())
            joints.setNil(record.name);
        m_jointRecords.remove(i);
    }
}

void Joints::clear() {
    // Forgets both lists only: no Box2D joint is destroyed and objects.joints is left as it is.
    m_jointRecords.clear();
    m_timedLinks.clear();
}

bool Joints::isJointEnd(const RenderObjectData& object) const {
    // Only Box2D joint records count; a timed link does not make an object a joint end.
    for (const Record& record : m_jointRecords)
        if (record.end1 == object.name || record.end2 == object.name)
            return true;
    return false;
}

// ---- parameters ----

int Joints::setJointParameters(lua::LuaState* state) {
    lua_State* L = state->state();
    if (!lua_istable(L, 1))
        throw lang::Exception(lang::Format("setJointParameters needs a table"));
    LuaStackGuard guard(L);
    lang::String name = text(L, 1, "name");
    int index = indexByName(m_jointRecords, name);
    // Unknown names and timed links are ignored without error.
    if (index < 0)
        return 0;
    Record* record = &m_jointRecords[index];

    // The mirror in objects.joints, when the scripts still have it.
    Mirror mirror{L, 0};
    lua::LuaTable joints = jointsTable();
    if (joints.isValid() && joints.isTable(name)) {
        // The mirror table stays pushed at mirror.table until the call ends, so every write below
        // goes to the same slot.
        joints.getTable(name).pushTable();
        mirror.table = lua_gettop(L);
    }

    b2Joint* joint = record->joint;
    switch (joint->GetType()) {
    case e_revoluteJoint:
        setMotorAndLimits(L, name, static_cast<b2RevoluteJoint*>(joint), &b2RevoluteJoint::SetMaxMotorTorque,
                          mirror);
        break;
    case e_prismaticJoint:
        setMotorAndLimits(L, name, static_cast<b2PrismaticJoint*>(joint), &b2PrismaticJoint::SetMaxMotorForce,
                          mirror);
        break;
    case e_distanceJoint: {
        // Both keys are read before the spring is rebuilt once from the record's values; frequency
        // 0 turns the joint back into a rod at its rest length.
        bool frequency = numberParameter(L, "frequency", mirror, [record](float v) { record->frequency = v; });
        bool damping = numberParameter(L, "dampingRatio", mirror, [record](float v) { record->dampingRatio = v; });
        if (frequency || damping)
            applySpring(static_cast<b2DistanceJoint*>(joint), record->frequency, record->dampingRatio);
        break;
    }
    default:
        break;  // weld joints have no parameters
    }
    return 0;
}

void Joints::checkJointLimits(lang::String name) {
    // Every record of that name is checked, not just the first.
    for (Record& record : m_jointRecords) {
        if (record.name != name)
            continue;
        b2Joint* joint = record.joint;
        if (joint->GetType() == e_revoluteJoint) {
            auto* j = static_cast<b2RevoluteJoint*>(joint);
            // Revolute motors reverse only while both limit and motor are on: speed 2 at or past
            // the upper angle becomes -2, and -2 at or below the lower one becomes 2.
            if (j->IsLimitEnabled() && j->IsMotorEnabled()) {
                float speed = j->GetMotorSpeed();
                float angle = j->GetJointAngle();
                if ((speed > 0.0f && angle >= j->GetUpperLimit()) || (speed < 0.0f && angle <= j->GetLowerLimit()))
                    j->SetMotorSpeed(-speed);
            }
        } else if (joint->GetType() == e_prismaticJoint) {
            auto* j = static_cast<b2PrismaticJoint*>(joint);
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
    // Does nothing when there are no records or no joints table.
    if (m_jointRecords.empty())
        return;
    lua::LuaTable joints = jointsTable();
    if (!joints.isValid())
        return;
    lua_State* L = m_world.luaState()->state();
    LuaStackGuard guard(L);
    joints.pushTable();
    const int j = lua_gettop(L);
    for (const Record& record : m_jointRecords) {
        // Local-point joints keep the points the scripts gave; the others get their current world
        // anchors.
        if (record.coordType == LOCAL_POINTS)
            continue;
        lua_pushlstring(L, record.name.c_str(), static_cast<size_t>(record.name.length()));
        // Raw lookup by name, bypassing any metatable of the joints table.
        lua_rawget(L, j);
        if (lua_istable(L, -1)) {
            const int t = lua_gettop(L);
            b2Vec2 a = record.joint->GetAnchorA();
            b2Vec2 b = record.joint->GetAnchorB();
            setNumber(L, t, "x1", a.x);
            setNumber(L, t, "y1", a.y);
            setNumber(L, t, "x2", b.x);
            setNumber(L, t, "y2", b.y);
        }
        // Drops the looked-up value and anything above the joints table before the next record.
        lua_settop(L, j);
    }
}
