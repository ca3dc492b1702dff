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

// Object parameter that keeps an object out of the moving flags.
constexpr int IGNORED_BY_MOVEMENT = 12;

// Readers of a joint table on the stack: missing keys give the default.
float number(lua_State* L, int table, const char* key, float fallback) {
    lua_getfield(L, table, key);
    float value = lua_isnumber(L, -1) ? static_cast<float>(lua_tonumber(L, -1)) : fallback;
    lua_pop(L, 1);
    return value;
}

bool boolean(lua_State* L, int table, const char* key, bool fallback) {
    lua_getfield(L, table, key);
    bool value = lua_isnil(L, -1) ? fallback : lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return value;
}

bool has(lua_State* L, int table, const char* key) {
    lua_getfield(L, table, key);
    bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return present;
}

lang::String text(lua_State* L, int table, const char* key) {
    lua_getfield(L, table, key);
    size_t length = 0;
    const char* s = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tolstring(L, -1, &length)
                                                                                       : nullptr;
    lang::String value = s ? lang::String(s, static_cast<int>(length)) : lang::String();
    lua_pop(L, 1);
    return value;
}

float argument(lua_State* L, int index) {
    return lua_isnumber(L, index) ? static_cast<float>(lua_tonumber(L, index)) : 0.0f;
}

// Distance joints: a frequency of 0 is a rigid rod of the rest length; anything
// else a spring around it, with Box2D's stiffness and damping derived from the
// frequency and damping ratio and the two bodies' masses.
void applySpring(b2DistanceJoint* joint, float frequency, float dampingRatio) {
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

} // namespace

Joints::Joints(WorldObjects& world, const lua::LuaTable& objects) : m_world(world), m_objects(objects) {}

int Joints::roundCoordType(double value) { return static_cast<int>(std::floor(value + 0.5)); }

void Joints::checkUnlocked(const char* what) const {
    // Box2D silently refuses joint changes inside a step; a record without its
    // joint (or a joint without its record) would follow.
    if (m_world.world()->IsLocked())
        throw lang::Exception(
            lang::Format("Joints cannot be {0} while the physics world is stepping", lang::String(what)));
}

lua::LuaTable Joints::jointsTable() const {
    if (m_objects.isValid() && m_objects.isTable("joints"))
        return m_objects.getTable("joints");
    return lua::LuaTable();
}

const Joints::Record* Joints::findJoint(const lang::String& name) const {
    for (const Record& record : m_jointRecords)
        if (record.name == name)
            return &record;
    return nullptr;
}

// ---- creation ----

int Joints::createJoint(lua::LuaState* state) {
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
    while (lua_next(L, 1) != 0) {
        if (lua_istable(L, -1))
            create(state, lua_gettop(L), 0);
        lua_pop(L, 1);
    }
    return 0;
}

void Joints::create(lua::LuaState* state, int t, int argumentCount) {
    lua_State* L = state->state();
    LuaStackGuard guard(L);
    checkUnlocked("created");

    int type = static_cast<int>(number(L, t, "type", 0.0f));
    if (type < DISTANCE || type > TIMED_LINK)
        throw lang::Exception(lang::Format("Joint {0} has the unknown type {1}", text(L, t, "name"), type));
    Record record;
    record.name = text(L, t, "name");
    record.end1 = text(L, t, "end1");
    record.end2 = text(L, t, "end2");
    lua_getfield(L, t, "coordType");
    record.coordType = lua_isnumber(L, -1) ? roundCoordType(lua_tonumber(L, -1)) : BODY_ORIGINS;
    lua_pop(L, 1);
    float x1 = number(L, t, "x1", 0.0f);
    float x2 = number(L, t, "x2", 0.0f);
    float y1 = number(L, t, "y1", 0.0f);
    float y2 = number(L, t, "y2", 0.0f);

    // Looked up before anything is made, so a missing objects.joints leaves no
    // Box2D joint without a record behind.
    lua::LuaTable joints = m_objects.getTable("joints");

    RenderObjectData* a = nullptr;
    RenderObjectData* b = nullptr;
    if (type != TIMED_LINK) {
        a = m_world.find(record.end1);
        b = m_world.find(record.end2);
        if (!a || !b) {
            // The scripts create both objects before the joint; without them
            // there is nothing to join.
            lang::debugPrint("Body name : %s", (!a ? record.end1 : record.end2).c_str());
            return;
        }
    }

    lua_newtable(L);
    const int jt = lua_gettop(L);
    lua_pushlstring(L, record.name.c_str(), static_cast<size_t>(record.name.length()));
    lua_setfield(L, jt, "name");
    lua_pushlstring(L, record.end1.c_str(), static_cast<size_t>(record.end1.length()));
    lua_setfield(L, jt, "end1");
    lua_pushlstring(L, record.end2.c_str(), static_cast<size_t>(record.end2.length()));
    lua_setfield(L, jt, "end2");
    setNumber(L, jt, "type", static_cast<float>(type));
    setNumber(L, jt, "coordType", static_cast<float>(record.coordType));

    b2World* world = m_world.world();
    b2Body* bodyA = a ? a->body : nullptr;
    b2Body* bodyB = b ? b->body : nullptr;
    bool collideConnected = boolean(L, t, "collideConnected", false);

    switch (type) {
    case DISTANCE: {
        b2DistanceJointDef def;
        def.bodyA = bodyA;
        def.bodyB = bodyB;
        def.collideConnected = collideConnected;
        if (record.coordType == WORLD_POINTS) {
            x1 = argumentCount >= 6 ? argument(L, 6) : 0.0f;
            y1 = argumentCount >= 7 ? argument(L, 7) : 0.0f;
            x2 = argumentCount >= 8 ? argument(L, 8) : 0.0f;
            y2 = argumentCount >= 9 ? argument(L, 9) : 0.0f;
            // Offsets from the body positions, deliberately not rotated into
            // the body frames: levels were laid out with this rule.
            def.localAnchorA = b2Vec2(x1, y1) - bodyA->GetPosition();
            def.localAnchorB = b2Vec2(x2, y2) - bodyB->GetPosition();
            def.length = (b2Vec2(x2, y2) - b2Vec2(x1, y1)).Length();
        } else if (record.coordType == LOCAL_POINTS) {
            def.localAnchorA = b2Vec2(x1, y1);
            def.localAnchorB = b2Vec2(x2, y2);
            def.length = (bodyB->GetWorldPoint(def.localAnchorB) - bodyA->GetWorldPoint(def.localAnchorA)).Length();
        } else {
            def.localAnchorA.SetZero();
            def.localAnchorB.SetZero();
            def.length = (bodyB->GetPosition() - bodyA->GetPosition()).Length();
        }
        def.minLength = def.length;
        def.maxLength = def.length;
        record.frequency = number(L, t, "frequency", DEFAULT_FREQUENCY);
        record.dampingRatio = number(L, t, "dampingRatio", DEFAULT_DAMPING_RATIO);
        auto* joint = static_cast<b2DistanceJoint*>(world->CreateJoint(&def));
        applySpring(joint, record.frequency, record.dampingRatio);
        record.joint = joint;
        if (record.coordType != LOCAL_POINTS) {
            b2Vec2 anchorA = joint->GetAnchorA();
            b2Vec2 anchorB = joint->GetAnchorB();
            x1 = anchorA.x, y1 = anchorA.y, x2 = anchorB.x, y2 = anchorB.y;
        }
        setNumber(L, jt, "x1", x1);
        setNumber(L, jt, "y1", y1);
        setNumber(L, jt, "x2", x2);
        setNumber(L, jt, "y2", y2);
        setNumber(L, jt, "frequency", record.frequency);
        setNumber(L, jt, "dampingRatio", record.dampingRatio);
        setNumber(L, jt, "collideConnected", collideConnected ? 1.0f : 0.0f);
        break;
    }
    case WELD: {
        b2WeldJointDef def;
        b2Vec2 p1 = bodyA->GetWorldPoint(b2Vec2(x1, y1));
        b2Vec2 p2 = bodyB->GetWorldPoint(b2Vec2(x2, y2));
        def.Initialize(bodyA, bodyB, 0.5f * (p1 + p2));
        def.collideConnected = collideConnected;
        record.joint = world->CreateJoint(&def);
        setNumber(L, jt, "x1", x1);
        setNumber(L, jt, "x2", x2);
        setNumber(L, jt, "y1", y1);
        setNumber(L, jt, "y2", y2);
        setBoolean(L, jt, "collideConnected", collideConnected);
        break;
    }
    case REVOLUTE: {
        b2RevoluteJointDef def;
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
        setBoolean(L, jt, "motor", def.enableMotor);
        setNumber(L, jt, "motorSpeed", def.motorSpeed);
        setNumber(L, jt, "maxTorque", def.maxMotorTorque);
        setBoolean(L, jt, "limit", def.enableLimit);
        setNumber(L, jt, "lowerLimit", def.lowerAngle);
        setNumber(L, jt, "upperLimit", def.upperAngle);
        setBoolean(L, jt, "backAndForth", backAndForth);
        setNumber(L, jt, "x1", x1);
        setNumber(L, jt, "x2", x2);
        setNumber(L, jt, "y1", y1);
        setNumber(L, jt, "y2", y2);
        setBoolean(L, jt, "collideConnected", collideConnected);
        break;
    }
    case PRISMATIC: {
        b2PrismaticJointDef def;
        float axisX = number(L, t, "worldAxisX", 0.0f);
        float axisY = number(L, t, "worldAxisY", 0.0f);
        def.Initialize(bodyA, bodyB, bodyA->GetWorldPoint(b2Vec2(x1, y1)), b2Vec2(axisX, axisY));
        def.enableLimit = boolean(L, t, "limit", true);
        def.lowerTranslation = number(L, t, "lowerLimit", 0.0f);
        def.upperTranslation = number(L, t, "upperLimit", DEFAULT_PRISMATIC_UPPER);
        def.enableMotor = boolean(L, t, "motor", true);
        def.motorSpeed = number(L, t, "motorSpeed", 0.0f);
        def.maxMotorForce = number(L, t, "maxTorque", DEFAULT_MAX_TORQUE);
        def.collideConnected = collideConnected;
        bool backAndForth = boolean(L, t, "backAndForth", true);
        record.joint = world->CreateJoint(&def);
        setBoolean(L, jt, "limit", def.enableLimit);
        setNumber(L, jt, "lowerLimit", def.lowerTranslation);
        setNumber(L, jt, "upperLimit", def.upperTranslation);
        setBoolean(L, jt, "motor", def.enableMotor);
        setNumber(L, jt, "motorSpeed", def.motorSpeed);
        setNumber(L, jt, "maxTorque", def.maxMotorForce);
        setNumber(L, jt, "x1", x1);
        setNumber(L, jt, "x2", x2);
        setNumber(L, jt, "y1", y1);
        setNumber(L, jt, "y2", y2);
        setNumber(L, jt, "worldAxisX", axisX);
        setNumber(L, jt, "worldAxisY", axisY);
        setBoolean(L, jt, "collideConnected", collideConnected);
        setBoolean(L, jt, "backAndForth", backAndForth);
        break;
    }
    case TIMED_LINK:
        setNumber(L, jt, "x1", x1);
        setNumber(L, jt, "x2", x2);
        setNumber(L, jt, "y1", y1);
        setNumber(L, jt, "y2", y2);
        setNumber(L, jt, "destroyTimer", number(L, t, "destroyTimer", DEFAULT_DESTROY_TIMER));
        break;
    }

    if (type == TIMED_LINK) {
        m_timedLinks.add(record);
    } else {
        m_jointRecords.add(record);
        // Jointed objects swing for a long time; they must not keep the turn
        // waiting. Projectiles on a joint still count.
        if (!a->bullet && !b->bullet) {
            m_world.applyObjectParameter(*a, IGNORED_BY_MOVEMENT, 1.0f);
            m_world.applyObjectParameter(*b, IGNORED_BY_MOVEMENT, 1.0f);
        }
    }

    joints.pushTable();
    lua_pushlstring(L, record.name.c_str(), static_cast<size_t>(record.name.length()));
    lua_pushvalue(L, jt);
    lua_settable(L, -3);
}

// ---- removal ----

void Joints::destroyJoint(lang::String name) {
    for (int i = 0; i < m_jointRecords.size(); ++i) {
        if (m_jointRecords[i].name != name)
            continue;
        checkUnlocked("destroyed");
        lua::LuaTable joints = jointsTable();
        if (joints.isValid())
            joints.setNil(name);
        m_world.world()->DestroyJoint(m_jointRecords[i].joint);
        m_jointRecords.remove(i);
        return;
    }
    for (int i = 0; i < m_timedLinks.size(); ++i) {
        if (m_timedLinks[i].name != name)
            continue;
        lua::LuaTable joints = jointsTable();
        if (joints.isValid())
            joints.setNil(name);
        m_timedLinks.remove(i);
        return;
    }
}

void Joints::removeJointsFromObject(lang::String name) {
    checkUnlocked("destroyed");
    dropTimedLinks(name);
    dropJointRecords(name, true);
}

void Joints::removeTimedLinks(const lang::String& name) { dropTimedLinks(name); }

void Joints::removeJointRecords(const lang::String& name) {
    // The body went first and took its Box2D joints with it.
    dropJointRecords(name, false);
}

void Joints::dropTimedLinks(const lang::String& name) {
    if (m_timedLinks.empty())
        return;
    lua::LuaTable joints = jointsTable();
    for (int i = 0; i < m_timedLinks.size();) {
        const Record& link = m_timedLinks[i];
        if (link.end1 != name && link.end2 != name) {
            ++i;
            continue;
        }
        const lang::String& other = link.end1 != name ? link.end1 : link.end2;
        if (RenderObjectData* object = m_world.find(other)) {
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

bool Joints::isJointEnd(const RenderObjectData& object) const {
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
    Record* record = nullptr;
    for (Record& r : m_jointRecords)
        if (r.name == name) {
            record = &r;
            break;
        }
    if (!record)
        return 0;

    // The mirror in objects.joints, when the scripts still have it.
    lua::LuaTable joints = jointsTable();
    int mirror = 0;
    if (joints.isValid() && joints.isTable(name)) {
        joints.getTable(name).pushTable();
        mirror = lua_gettop(L);
    }
    auto mirrorNumber = [&](const char* key, float value) {
        if (mirror)
            setNumber(L, mirror, key, value);
    };
    auto mirrorBoolean = [&](const char* key, bool value) {
        if (mirror)
            setBoolean(L, mirror, key, value);
    };

    b2Joint* joint = record->joint;
    switch (joint->GetType()) {
    case e_revoluteJoint: {
        auto* j = static_cast<b2RevoluteJoint*>(joint);
        if (has(L, 1, "motor")) {
            bool on = boolean(L, 1, "motor", false);
            j->EnableMotor(on);
            mirrorBoolean("motor", on);
        }
        if (has(L, 1, "motorSpeed")) {
            float v = number(L, 1, "motorSpeed", 0.0f);
            j->SetMotorSpeed(v);
            mirrorNumber("motorSpeed", v);
        }
        if (has(L, 1, "maxTorque")) {
            float v = number(L, 1, "maxTorque", 0.0f);
            j->SetMaxMotorTorque(v);
            mirrorNumber("maxTorque", v);
        }
        if (has(L, 1, "limit")) {
            bool on = boolean(L, 1, "limit", false);
            j->EnableLimit(on);
            mirrorBoolean("limit", on);
        }
        if (has(L, 1, "lowerLimit")) {
            float v = number(L, 1, "lowerLimit", 0.0f);
            j->SetLimits(v, j->GetUpperLimit());
            mirrorNumber("lowerLimit", v);
        }
        if (has(L, 1, "upperLimit")) {
            float v = number(L, 1, "upperLimit", 0.0f);
            j->SetLimits(j->GetLowerLimit(), v);
            mirrorNumber("upperLimit", v);
        }
        break;
    }
    case e_prismaticJoint: {
        auto* j = static_cast<b2PrismaticJoint*>(joint);
        if (has(L, 1, "motor")) {
            bool on = boolean(L, 1, "motor", false);
            j->EnableMotor(on);
            mirrorBoolean("motor", on);
        }
        if (has(L, 1, "motorSpeed")) {
            float v = number(L, 1, "motorSpeed", 0.0f);
            j->SetMotorSpeed(v);
            mirrorNumber("motorSpeed", v);
        }
        if (has(L, 1, "maxTorque")) {
            float v = number(L, 1, "maxTorque", 0.0f);
            j->SetMaxMotorForce(v);
            mirrorNumber("maxTorque", v);
        }
        if (has(L, 1, "limit")) {
            bool on = boolean(L, 1, "limit", false);
            j->EnableLimit(on);
            mirrorBoolean("limit", on);
        }
        if (has(L, 1, "lowerLimit")) {
            float v = number(L, 1, "lowerLimit", 0.0f);
            j->SetLimits(v, j->GetUpperLimit());
            mirrorNumber("lowerLimit", v);
        }
        if (has(L, 1, "upperLimit")) {
            float v = number(L, 1, "upperLimit", 0.0f);
            j->SetLimits(j->GetLowerLimit(), v);
            mirrorNumber("upperLimit", v);
        }
        break;
    }
    case e_distanceJoint: {
        auto* j = static_cast<b2DistanceJoint*>(joint);
        bool changed = false;
        if (has(L, 1, "frequency")) {
            record->frequency = number(L, 1, "frequency", 0.0f);
            mirrorNumber("frequency", record->frequency);
            changed = true;
        }
        if (has(L, 1, "dampingRatio")) {
            record->dampingRatio = number(L, 1, "dampingRatio", 0.0f);
            mirrorNumber("dampingRatio", record->dampingRatio);
            changed = true;
        }
        if (changed)
            applySpring(j, record->frequency, record->dampingRatio);
        break;
    }
    default:
        break;  // weld joints have no parameters
    }
    return 0;
}

void Joints::checkJointLimits(lang::String name) {
    for (Record& record : m_jointRecords) {
        if (record.name != name)
            continue;
        b2Joint* joint = record.joint;
        if (joint->GetType() == e_revoluteJoint) {
            auto* j = static_cast<b2RevoluteJoint*>(joint);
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
        if (record.coordType == LOCAL_POINTS)
            continue;
        lua_pushlstring(L, record.name.c_str(), static_cast<size_t>(record.name.length()));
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
        lua_settop(L, j);
    }
}
