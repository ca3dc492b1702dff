// Script arguments of the world-object functions read into ObjectDef records,
// query areas and points, and the results pushed back.
#include "gamelayer/ScriptApi.h"

#include "gamelayer/physics/WorldObjects.h"
#include "lua/LuaState.h"

namespace {

// Fills the fields every shape shares. The size fields (width, height and radius) keep their zero
// defaults, and each create function below sets only the ones its shape uses. The name and sprite
// strings are moved in, so the parameter copies are taken over rather than copied again.
ObjectDef definition(ObjectShape shape, lang::String name, lang::String sprite, float x, float y, float density,
                     float friction, float restitution, bool collisionEnabled, bool bullet, float zOrder) {
    ObjectDef def;
    def.shape = shape;
    def.name = std::move(name);
    def.sprite = std::move(sprite);
    def.x = x;
    def.y = y;
    def.density = density;
    def.friction = friction;
    def.restitution = restitution;
    def.collisionEnabled = collisionEnabled;
    def.bullet = bullet;
    def.zOrder = zOrder;
    return def;
}

void createBox(WorldObjects& world, lang::String name, lang::String sprite, float x, float y, float width, float height,
               float density, float friction, float restitution, bool collisionEnabled, bool bullet, float zOrder) {
    // Box: width and height give the box size. A zero size is a shape Box2D cannot take, so
    // createObject throws before any body or record is made.
    ObjectDef def = definition(ObjectShape::Box, std::move(name), std::move(sprite), x, y, density, friction,
                               restitution, collisionEnabled, bullet, zOrder);
    def.width = width;
    def.height = height;
    world.createObject(def);
}

void createCircle(WorldObjects& world, lang::String name, lang::String sprite, float x, float y, float radius,
                  float density, float friction, float restitution, bool collisionEnabled, bool bullet, float zOrder) {
    // Circle: only the radius is set, and width and height stay 0.
    ObjectDef def = definition(ObjectShape::Circle, std::move(name), std::move(sprite), x, y, density, friction,
                               restitution, collisionEnabled, bullet, zOrder);
    def.radius = radius;
    world.createObject(def);
}

void createPolygon(WorldObjects& world, lang::String name, lang::String sprite, float x, float y, float width,
                   float height, float density, float friction, float restitution, bool collisionEnabled, bool bullet,
                   float zOrder) {
    // Polygon: the outline is the vertex list the script built with clearVertices and addVertex
    // before this call. Width and height are only carried into the script table.
    ObjectDef def = definition(ObjectShape::Polygon, std::move(name), std::move(sprite), x, y, density, friction,
                               restitution, collisionEnabled, bullet, zOrder);
    def.width = width;
    def.height = height;
    world.createObject(def);
}

// A new array table of the names, index 1 upwards.
int pushNames(lua::LuaState* state, const lang::Array<lang::String>& names) {
    // Lua arrays start at 1, so element i is stored under key i + 1. For example, names {"a", "b"}
    // become {[1] = "a", [2] = "b"}, and an empty list pushes an empty table. The return value 1
    // is the count of results pushed.
    lua::LuaTable result = state->newTable();
    for (int i = 0; i < names.size(); ++i)
        result.setString(i + 1, names[i]);
    state->pushTable(result);
    return 1;
}

// ({x, y, left, right, down, up}) -> names
int getIntersectingObjects(WorldObjects& world, lua::LuaState* state) {
    lua::LuaTable area = state->toTable(1);
    float x = area.getNumber("x");
    float y = area.getNumber("y");
    b2AABB box;
    // The four extents are added to the centre, not subtracted, so left and down must be negative
    // to reach below or left of it. For example, x = 10, y = 5, left = -2, right = 3, down = -1
    // and up = 4 give lowerBound (8, 4) and upperBound (13, 9).
    box.lowerBound.Set(x + area.getNumber("left"), y + area.getNumber("down"));
    box.upperBound.Set(x + area.getNumber("right"), y + area.getNumber("up"));
    return pushNames(state, world.intersectingObjects(box));
}

// ({x1, y1, x2, y2}) -> names
int getRayCastedObjects(WorldObjects& world, lua::LuaState* state) {
    lua::LuaTable ray = state->toTable(1);
    // The segment runs from (x1, y1) to (x2, y2). Equal endpoints give a segment of no length,
    // which returns an empty table.
    b2Vec2 from(ray.getNumber("x1"), ray.getNumber("y1"));
    b2Vec2 to(ray.getNumber("x2"), ray.getNumber("y2"));
    return pushNames(state, world.rayCastedObjects(from, to));
}

// (name, x, y) -> x, y
int pushPoint(lua::LuaState* state, const b2Vec2& point) {
    // Pushes x and then y, and returns 2 so both count as results.
    state->pushNumber(point.x);
    state->pushNumber(point.y);
    return 2;
}

// Arguments are the body name and a point in that body's frame. The result is that point in world
// coordinates, and an unknown name returns it unchanged.
int getWorldPoint(WorldObjects& world, lua::LuaState* state) {
    lang::String name = state->toString(1);
    b2Vec2 local{state->toNumber(2), state->toNumber(3)};
    return pushPoint(state, world.worldPoint(name, local));
}

// The reverse of getWorldPoint: converts a world point into the named body's frame.
int getLocalPoint(WorldObjects& world, lua::LuaState* state) {
    lang::String name = state->toString(1);
    b2Vec2 point{state->toNumber(2), state->toNumber(3)};
    return pushPoint(state, world.localPoint(name, point));
}

// Anything but a table holding deterministicPhysics is ignored.
int setGameParameters(WorldObjects& world, lua::LuaState* state) {
    // Checking the type first means toTable is only reached when argument 1 really is a table.
    if (state->typeAt(1) != lua::LuaType::Table)
        return 0;
    lua::LuaTable parameters = state->toTable(1);
    // Because of the nil check, a table without the key leaves the current setting alone. For
    // example, {} changes nothing, while {deterministicPhysics = false} turns the setting off.
    if (!parameters.isNil("deterministicPhysics"))
        world.setDeterministicPhysics(parameters.getBoolean("deterministicPhysics"));
    return 0;
}

// Each entry pairs the name scripts call with its handler wrapped by lua::bind. Most names map
// straight onto WorldObjects members, and the rest go through the helpers above.
const lua::Function<WorldObjects> FUNCTIONS[] = {
    {"createBox", lua::bind<&createBox>},
    {"createCircle", lua::bind<&createCircle>},
    {"createPolygon", lua::bind<&createPolygon>},
    {"clearVertices", lua::bind<&WorldObjects::clearVertices>},
    {"addVertex", lua::bind<&WorldObjects::addVertex>},
    {"applyImpulse", lua::bind<&WorldObjects::applyImpulse>},
    {"applyForce", lua::bind<&WorldObjects::applyForce>},
    {"setPosition", lua::bind<&WorldObjects::setPosition>},
    {"setRotation", lua::bind<&WorldObjects::setRotation>},
    {"setVelocity", lua::bind<&WorldObjects::setVelocity>},
    {"setAngularVelocity", lua::bind<&WorldObjects::setAngularVelocity>},
    {"getAngularVelocity", lua::bind<&WorldObjects::getAngularVelocity>},
    {"getVelocity", lua::bind<&WorldObjects::getVelocity>},
    {"setPhysicsEnabled", lua::bind<&WorldObjects::setPhysicsEnabled>},
    {"isPhysicsEnabled", lua::bind<&WorldObjects::isPhysicsEnabled>},
    {"removeObject", lua::bind<&WorldObjects::removeObject>},
    {"setEditing", lua::bind<&WorldObjects::setEditing>},
    {"setSprite", lua::bind<&WorldObjects::setSprite>},
    {"setMaterial", lua::bind<&WorldObjects::setMaterial>},
    {"setTexture", lua::bind<&WorldObjects::setTexture>},
    {"setSleeping", lua::bind<&WorldObjects::setSleeping>},
    {"setObjectParameter", lua::bind<&WorldObjects::setObjectParameter>},
    {"setCollisionEnabled", lua::bind<&WorldObjects::setCollisionEnabled>},
    {"getAngle", lua::bind<&WorldObjects::getAngle>},
    {"getIntersectingObjects", lua::bind<&getIntersectingObjects>},
    {"getRayCastedObjects", lua::bind<&getRayCastedObjects>},
    {"getWorldPoint", lua::bind<&getWorldPoint>},
    {"getLocalPoint", lua::bind<&getLocalPoint>},
    {"setGameParameters", lua::bind<&setGameParameters>},
};

} // namespace

// This is the only name the file exposes outside its anonymous namespace. A new script function is
// added by adding an entry to FUNCTIONS.
const lua::FunctionList<WorldObjects> WORLD_OBJECT_FUNCTIONS(FUNCTIONS);
