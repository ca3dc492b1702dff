// Joints between world objects: distance, weld, revolute and prismatic joints
// on Box2D, and timed links that destroy one end a while after the other end
// was removed. Each joint is addressed by name and mirrored into
// objects.joints[name]. The script functions that reach them are listed in
// JointsBinding.
#pragma once

#include "gamelayer/physics/JointLinks.h"
#include "lang/Array.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

#include <optional>

class b2Body;
class b2Joint;
class WorldObjects;

class Joints : public JointLinks {
public:
    // The joint kinds as the scripts number them in the `type` key.
    enum Type { DISTANCE = 1, WELD = 2, REVOLUTE = 3, PRISMATIC = 4, TIMED_LINK = 5 };

    // The three ways a joint's x1, y1, x2, y2 are read and published.
    enum CoordType {
        // Anchors at the body origins.
        BODY_ORIGINS = 0,
        // World points given as the 6th to 9th arguments of createJoint.
        WORLD_POINTS = 1,
        // Body-local points from the table; the table keeps them as given.
        LOCAL_POINTS = 2,
    };

    // Defaults of missing keys.
    static constexpr float DEFAULT_FREQUENCY = 4.0f; // hertz
    static constexpr float DEFAULT_DAMPING_RATIO = 0.5f;
    static constexpr float DEFAULT_MAX_TORQUE = 10000.0f;       // motor torque, or force for sliders
    static constexpr float DEFAULT_REVOLUTE_UPPER = 3.1415927f; // radians
    static constexpr float DEFAULT_PRISMATIC_UPPER = 5.0f;      // world units
    static constexpr float DEFAULT_DESTROY_TIMER = 1.0f;        // seconds

    // A joint as the scripts describe it. Start from forType, which holds the
    // type's defaults, and overwrite what the table gives.
    struct Definition {
        // Compared as a number: only exactly 1 to 5 makes a joint.
        double type = 0.0;
        lang::String name;
        lang::String end1; // body A
        lang::String end2; // body B
        int coordType = BODY_ORIGINS;
        // Body-local points, or world points for WORLD_POINTS distance joints.
        float x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
        bool collideConnected = false;
        float frequency = DEFAULT_FREQUENCY;
        float dampingRatio = DEFAULT_DAMPING_RATIO;
        bool motor = false;
        float motorSpeed = 0.0f;
        float maxTorque = DEFAULT_MAX_TORQUE;
        bool limit = false;
        float lowerLimit = 0.0f;
        float upperLimit = DEFAULT_REVOLUTE_UPPER;
        // Only recorded for the scripts.
        bool backAndForth = false;
        float worldAxisX = 0.0f, worldAxisY = 0.0f;
        float destroyTimer = DEFAULT_DESTROY_TIMER;

        static Definition forType(double type);
        bool is(Type kind) const { return type == static_cast<double>(kind); }
    };

    // What setJointParameters changes: only the keys present.
    struct Parameters {
        lang::String name;
        std::optional<bool> motor;
        std::optional<float> motorSpeed;
        std::optional<float> maxTorque;
        std::optional<bool> limit;
        std::optional<float> lowerLimit;
        std::optional<float> upperLimit;
        std::optional<float> frequency;
        std::optional<float> dampingRatio;
    };

    struct Record {
        lang::String name;
        lang::String end1;        // body A
        lang::String end2;        // body B
        b2Joint* joint = nullptr; // none for timed links
        int coordType = BODY_ORIGINS;
        // Distance joints keep what the scripts gave; Box2D only holds the
        // stiffness and damping derived from it.
        float frequency = 0.0f;
        float dampingRatio = 0.0f;
    };

    // objects is the game object's `objects` table; objects.joints must exist
    // (the scripts make it) before the first joint is created.
    Joints(WorldObjects& world, const lua::LuaTable& objects);

    Joints(const Joints&) = delete;
    Joints& operator=(const Joints&) = delete;

    // Creates the joint, its record and objects.joints[name]. Throws Exception
    // for a type other than 1 to 5, a joint from an object to itself, crossing
    // prismatic limits, or while the world steps; ends that are not objects
    // print "Body name : %s" and make nothing.
    void create(const Definition& def);
    void destroyJoint(lang::String name);
    void removeJointsFromObject(lang::String name);
    // Applies the present keys in the order motor, motorSpeed, maxTorque,
    // limit, limits (both together), frequency, dampingRatio, and mirrors each
    // into objects.joints[name]. An unknown name does nothing.
    void setParameters(const Parameters& parameters);
    void checkJointLimits(lang::String name);

    // Forgets every record without touching Box2D or the scripts' tables; level
    // loading calls it right before the bodies (and with them the joints) go.
    void clear();

    const lang::Array<Record>& jointRecords() const { return m_jointRecords; }
    const lang::Array<Record>& timedLinks() const { return m_timedLinks; }
    const Record* findJoint(const lang::String& name) const;

    // JointLinks
    void removeTimedLinks(const lang::String& name) override;
    void removeJointRecords(const lang::String& name) override;
    bool isJointEnd(const RenderObjectData& object) const override;
    void publishJointAnchors() override;

    // Nearest integer, halves going up (1.5 is 2, -0.5 is 0).
    static int roundCoordType(double value);

private:
    WorldObjects& m_world;
    lua::LuaTable m_objects;
    lang::Array<Record> m_jointRecords;
    lang::Array<Record> m_timedLinks;

    // One per joint type: makes the Box2D joint from the definition and writes
    // the type's keys into table; points receives x1, y1, x2, y2 as published.
    b2Joint* createDistance(const Definition& def, Record& record, b2Body* a, b2Body* b, lua::LuaTable& table,
                            float points[4]);
    b2Joint* createWeld(const Definition& def, b2Body* a, b2Body* b, lua::LuaTable& table);
    b2Joint* createRevolute(const Definition& def, b2Body* a, b2Body* b, lua::LuaTable& table);
    b2Joint* createPrismatic(const Definition& def, b2Body* a, b2Body* b, lua::LuaTable& table);
    lua::LuaTable newJointTable(const Definition& def) const;

    // Timed links naming the object arm the other end's timer and go.
    void dropTimedLinks(const lang::String& name);
    void dropJointRecords(const lang::String& name, bool destroyJoints);
    void checkUnlocked(const char* what) const;
    // objects.joints, or an invalid handle when the scripts have not made it.
    lua::LuaTable jointsTable() const;
};
