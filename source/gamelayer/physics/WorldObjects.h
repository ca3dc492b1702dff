// The physics world and every object in it: creation, removal, setters,
// getters and queries, all addressed by object name. The script functions that
// reach them are listed in WorldObjectsBinding.
#pragma once

#include "gamelayer/physics/QueryCallback.h"
#include "gamelayer/physics/RayCastCallback.h"
#include "gamelayer/physics/RenderObjectData.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

#include <box2d/box2d.h>

#include <memory>

class JointLinks;

namespace game {
class Resources;
}

namespace lua {
class LuaState;
}

enum class ObjectShape { Box, Circle, Polygon };

// Everything a new object is made from, in the manner of b2BodyDef. Lengths in
// world units; a polygon's outline is the vertex list collected by addVertex.
struct ObjectDef {
    ObjectShape shape = ObjectShape::Box;
    lang::String name;
    lang::String sprite;
    float x = 0.0f;
    float y = 0.0f;
    // Boxes; for polygons only carried into the script table.
    float width = 0.0f;
    float height = 0.0f;
    // Circles.
    float radius = 0.0f;
    // 0 makes the body static (and so does STATIC_BOX_DENSITY for boxes).
    float density = 0.0f;
    float friction = 0.0f;
    float restitution = 0.0f;
    bool collisionEnabled = true;
    // A projectile: contact rules of its own and continuous collision.
    bool bullet = false;
    // Drawing depth; its integer part picks the z-order list.
    float zOrder = 0.0f;
};

class WorldObjects {
public:
    // Gravity in world units per second squared; y grows downwards.
    static constexpr float GRAVITY_Y = 20.0f;
    // Boxes of exactly this density are static; their fixture keeps the density.
    static constexpr float STATIC_BOX_DENSITY = 100.0f;

    // objects is the game object's `objects` table; objects.world must exist
    // (the scripts make it) before the first object is created.
    WorldObjects(lua::LuaState* state, const lua::LuaTable& objects);
    ~WorldObjects();

    WorldObjects(const WorldObjects&) = delete;
    WorldObjects& operator=(const WorldObjects&) = delete;

    b2World* world() const { return m_world.get(); }
    lua::LuaState* luaState() const { return m_state; }

    // Installed on the current world and on every world made by recreateWorld.
    void setContactHandlers(b2ContactListener* listener, b2ContactFilter* filter);
    // Removes every object and replaces the world by a new one with the same settings.
    void recreateWorld();
    // Removes every object through the ordinary removal path.
    void removeAllObjects();

    // Null means no joint records: removal has nothing to clean up, and an object
    // counts as a joint end when its body has a Box2D joint.
    void setJointLinks(JointLinks* links) { m_jointLinks = links; }
    JointLinks* jointLinks() const { return m_jointLinks; }

    // Sprite, composite and texture names resolve through this registry; with
    // none, objects keep their names and draw nothing.
    void setResources(game::Resources* resources) { m_resources = resources; }
    bool isJointEnd(const RenderObjectData& object) const;

    RenderObjectData* find(const lang::String& name) const;
    // Every live object, in a fixed order (creation order, with the last object
    // moved into the place of a removed one).
    int objectCount() const { return m_objects.size(); }
    RenderObjectData* objectAt(int index) const { return m_objects[index]; }
    const lang::Hashtable<int, lang::Array<lang::String>>& zOrderLists() const { return m_zOrderLists; }
    int bulletCircleCount() const { return m_bulletCircles.size(); }
    const lang::Array<b2Vec2>& vertexList() const { return m_vertexList; }

    // While a walk over the object list is open, removal only marks records;
    // they are freed and dropped from the list when the last walk ends.
    void beginIteration() { ++m_iterationDepth; }
    void endIteration();

    bool isEditing() const { return m_editing; }
    bool isDeterministicPhysics() const { return m_deterministicPhysics; }
    // Left and right x limits; an object beyond them (or below y = 20) is frozen.
    void setLevelLimits(int left, int right) {
        m_levelLeft = left;
        m_levelRight = right;
    }
    int levelLeft() const { return m_levelLeft; }
    int levelRight() const { return m_levelRight; }

    // Object parameters 1 to 15; other indices do nothing.
    void applyObjectParameter(RenderObjectData& object, int index, float value);

    // Creates the body, its one fixture, the record and objects.world[name].
    // Throws Exception, before anything is made, for a shape Box2D cannot
    // take (no size, no area, a non-finite position) or while the world steps.
    void createObject(const ObjectDef& def);
    void clearVertices();
    void addVertex(float x, float y);
    void removeObject(lang::String name);

    // Setters and getters by name; unknown names print "Body name : %s" where
    // the scripts expect it and change nothing.
    void applyImpulse(lang::String name, float ix, float iy, float px, float py);
    void applyForce(lang::String name, float fx, float fy, float px, float py);
    void setPosition(lang::String name, float x, float y);
    void setRotation(lang::String name, float angle);
    void setVelocity(lang::String name, float vx, float vy);
    void setAngularVelocity(lang::String name, float w);
    float getVelocity(lang::String name);
    float getAngularVelocity(lang::String name);
    float getAngle(lang::String name);
    void setSleeping(lang::String name, bool sleeping);
    void setObjectParameter(lang::String name, float index, float value);
    void setCollisionEnabled(lang::String name, bool enabled);
    void setSprite(lang::String name, lang::String spriteName);
    void setMaterial(lang::String name, lang::String material);
    void setTexture(lang::String name, lang::String textureName);
    void setPhysicsEnabled(bool enabled) { m_physicsEnabled = enabled; }
    bool isPhysicsEnabled() { return m_physicsEnabled; }
    void setEditing(bool editing) { m_editing = editing; }
    void setDeterministicPhysics(bool on) { m_deterministicPhysics = on; }

    // Names of the objects whose fixtures overlap the box, in Box2D's report
    // order (once per fixture); "" for a body that is no object.
    lang::Array<lang::String> intersectingObjects(const b2AABB& box);
    // Names of the dynamic, non-sensor objects the segment crosses, in Box2D's
    // report order; a segment of no length hits nothing.
    lang::Array<lang::String> rayCastedObjects(const b2Vec2& from, const b2Vec2& to);
    // The point converted by the named body; an unknown name leaves it as it is.
    b2Vec2 worldPoint(const lang::String& name, const b2Vec2& local) const;
    b2Vec2 localPoint(const lang::String& name, const b2Vec2& world) const;

    // Angle reduced into [0, 2π): floating remainder by 2π, plus 2π if negative.
    static float wrapAngle(float angle);

private:
    lua::LuaState* m_state;
    lua::LuaTable m_objectsTable;
    std::unique_ptr<b2World> m_world;
    b2ContactListener* m_contactListener = nullptr;
    b2ContactFilter* m_contactFilter = nullptr;
    JointLinks* m_jointLinks = nullptr;
    game::Resources* m_resources = nullptr;

    lang::Hashtable<lang::String, RenderObjectData*> m_objectRegistry;
    lang::Array<RenderObjectData*> m_objects; // owns the records
    lang::Hashtable<int, lang::Array<lang::String>> m_zOrderLists;
    lang::Hashtable<lang::String, RenderObjectData*> m_bulletCircles;
    lang::Array<b2Vec2> m_vertexList;
    int m_iterationDepth = 0;
    int m_removedDuringIteration = 0;

    bool m_physicsEnabled = false;
    bool m_editing = false;
    bool m_deterministicPhysics = false;
    int m_levelLeft = 0;
    int m_levelRight = 0;

    QueryCallback m_query;
    RayCastCallback m_rayCast;

    void createWorld();
    // The steps of createObject.
    void checkDefinition(const ObjectDef& def) const;
    b2Body* createBody(const ObjectDef& def, RenderObjectData* object);
    RenderObjectData* addRecord(const ObjectDef& def, b2Body* body, RenderObjectData* object);
    lua::LuaTable createTable(const ObjectDef& def, const b2Body* body) const;
    void enterLists(const ObjectDef& def, RenderObjectData* object);
    // Looks the object's sprite name up: a composite first, then a sprite.
    void resolveSprite(RenderObjectData* object, bool reportMissing);
    // The record of name, or null after printing the unknown-name message.
    RenderObjectData* findReported(const lang::String& name) const;
    lang::Array<lang::String> namesOf(const lang::Array<b2Body*>& bodies) const;
    void checkUnlocked(const char* what) const;
};
