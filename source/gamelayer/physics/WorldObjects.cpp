// World objects: bodies, records and script tables created and changed by name.
#include "gamelayer/physics/WorldObjects.h"

#include "gamelayer/physics/JointLinks.h"
#include "game/Resources.h"
#include "lang/Debug.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lua/LuaState.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// The period that wrapAngle folds angles into.
constexpr float TWO_PI = 6.2831855f;
constexpr float BOX_ANGULAR_DAMPING = 1.0f;
constexpr float BULLET_ANGULAR_DAMPING = 2.0f;

// The record's address is stored in both the fixture's and the body's user data. recordOf reads
// the body's copy back, which is null for a body not created here.
uintptr_t userData(RenderObjectData* object) { return reinterpret_cast<uintptr_t>(object); }

RenderObjectData* recordOf(b2Body* body) { return reinterpret_cast<RenderObjectData*>(body->GetUserData().pointer); }

// Truncated toward zero, as the z-order lists are keyed.
int zKey(float zOrder) { return static_cast<int>(zOrder); }

// Truncates toward zero, so only values from 1 up to but not including 2 count as set: 1.7 is
// true, while 2.0 and 0.9 are false.
bool isFlag(float value) { return static_cast<int>(value) == 1; }

// Whether Box2D can make a polygon of the points: it first merges points
// closer than half the linear slop, then needs at least three of the rest and
// an outline with a real area. The area of the convex hull (monotone chain)
// is checked with a wide margin over Box2D's own tolerance.
bool hasArea(const lang::Array<b2Vec2>& vertices) {
    constexpr float MERGE_DISTANCE = 0.5f * b2_linearSlop;
    constexpr double MIN_AREA = 1e-4; // square world units
    // Points are kept in input order. A point within the merge distance of any kept point is
    // dropped.
    std::vector<b2Vec2> points;
    for (const b2Vec2& v : vertices) {
        bool merged = false;
        for (const b2Vec2& kept : points)
            if (b2DistanceSquared(v, kept) < MERGE_DISTANCE * MERGE_DISTANCE)
                merged = true;
        if (!merged)
            points.push_back(v);
    }
    if (points.size() < 3)
        return false;
    // Monotone chain needs the points ordered by x, then y.
    std::sort(points.begin(), points.end(),
              [](const b2Vec2& p, const b2Vec2& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    auto cross = [](const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
        return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
    };
    // Both chains together hold at most 2n points, so the hull never outgrows this.
    std::vector<b2Vec2> hull(2 * points.size());
    size_t k = 0;
    // Lower chain: pops while the last turn is not counter-clockwise. Collinear points drop out,
    // so three points on a line leave only the two ends.
    for (size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0)
            --k;
        hull[k++] = points[i];
    }
    // Upper chain, walked back from the second-to-last point. Stopping the pops at lower = k + 1
    // keeps the finished lower chain intact. The last point added is points[0] again, closing the
    // outline.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0)
            --k;
        hull[k++] = points[i];
    }
    double twiceArea = 0.0;
    // Shoelace over the k - 1 edges of the closed hull. A unit square gives twiceArea 2, so area 1
    // passes, while a collinear set gives 0 and fails.
    for (size_t i = 0; i + 1 < k; ++i)
        twiceArea += double(hull[i].x) * hull[i + 1].y - double(hull[i + 1].x) * hull[i].y;
    return twiceArea * 0.5 > MIN_AREA;
}

} // namespace

// The world exists from construction on, so checkUnlocked and the queries always have one.
WorldObjects::WorldObjects(lua::LuaState* state, const lua::LuaTable& objects)
    : m_state(state), m_objectsTable(objects) {
    createWorld();
}

WorldObjects::~WorldObjects() {
    // The world goes first; the records it pointed at are plain memory after that.
    m_world.reset();
    // Every record is deleted, including any still only flagged removed.
    for (RenderObjectData* object : m_objects)
        delete object;
}

void WorldObjects::createWorld() {
    m_world = std::make_unique<b2World>(b2Vec2(0.0f, GRAVITY_Y));
    m_world->SetAllowSleeping(true);
    // The frame update clears forces once per frame, so a force applied by a
    // script acts on every step of that frame.
    m_world->SetAutoClearForces(false);
    // Handlers saved by setContactHandlers are attached to each new world, so recreateWorld keeps
    // them.
    if (m_contactListener)
        m_world->SetContactListener(m_contactListener);
    if (m_contactFilter)
        m_world->SetContactFilter(m_contactFilter);
}

// Kept for later worlds as well as set on the current one.
void WorldObjects::setContactHandlers(b2ContactListener* listener, b2ContactFilter* filter) {
    m_contactListener = listener;
    m_contactFilter = filter;
    m_world->SetContactListener(listener);
    m_world->SetContactFilter(filter);
}

void WorldObjects::recreateWorld() {
    // Throws before anything is touched. The objects go first because removeObject destroys their
    // bodies in the current world.
    checkUnlocked("replaced");
    removeAllObjects();
    m_world.reset();
    createWorld();
}

void WorldObjects::removeAllObjects() {
    checkUnlocked("removed");
    // Removal may move the last record into a freed slot, so collect names first.
    lang::Array<lang::String> names;
    // Records already flagged removed are skipped; their names are gone from the registry.
    names.reserve(m_objects.size());
    for (RenderObjectData* object : m_objects)
        if (!object->removed)
            names.add(object->name);
    for (const lang::String& name : names)
        removeObject(name);
    // removeObject leaves a character's entry behind; with no objects left
    // there is nothing for any entry to count.
    m_bulletCircles.clear();
}

void WorldObjects::checkUnlocked(const char* what) const {
    // IsLocked is true while Step runs, so this rejects calls from contact callbacks and the
    // scripts they run.
    if (m_world->IsLocked())
        throw lang::Exception(
            lang::Format("Objects cannot be {0} while the physics world is stepping", lang::String(what)));
}

RenderObjectData* WorldObjects::find(const lang::String& name) const {
    // Only the registry is searched. Removed objects leave it at once, so a record that is only
    // flagged removed is not found.
    RenderObjectData* const* found = m_objectRegistry.find(name);
    return found ? *found : nullptr;
}

RenderObjectData* WorldObjects::findReported(const lang::String& name) const {
    RenderObjectData* object = find(name);
    if (!object)
        lang::debugPrint("Body name : %s", name.c_str());
    return object;
}

bool WorldObjects::isJointEnd(const RenderObjectData& object) const {
    // Without JointLinks, any joint attached to the body counts.
    if (m_jointLinks)
        return m_jointLinks->isJointEnd(object);
    return object.body && object.body->GetJointList() != nullptr;
}

float WorldObjects::wrapAngle(float angle) {
    // fmod keeps the sign of the angle, so negatives are shifted up into [0, 2π). For example, -1
    // becomes 5.2832 and 7 becomes 0.7168.
    float a = std::fmod(angle, TWO_PI);
    if (a < 0.0f)
        a += TWO_PI;
    return a;
}

// ---- creation and removal ----

void WorldObjects::clearVertices() { m_vertexList.clear(); }

// Vertices build up until clearVertices. createObject reads them for a polygon but does not clear
// them.
void WorldObjects::addVertex(float x, float y) { m_vertexList.add(b2Vec2(x, y)); }

void WorldObjects::createObject(const ObjectDef& def) {
    checkDefinition(def);
    // The order matters: the definition is checked first, then any earlier object is replaced,
    // then body, record, table and lists are made. Each step uses what the one before it made.
    lua::LuaTable worldTable = m_objectsTable.getTable("world");

    // Names are meant to be unique; an object created under a taken name
    // replaces the earlier one completely, so no body is left in the world with
    // a record that nothing owns.
    if (find(def.name))
        removeObject(def.name);

    auto* object = new RenderObjectData();
    b2Body* body = createBody(def, object);
    addRecord(def, body, object);
    object->table = createTable(def, body);
    worldTable.setTable(def.name, object->table);
    enterLists(def, object);
}

void WorldObjects::checkDefinition(const ObjectDef& def) const {
    checkUnlocked("created");
    // Everything that can fail is checked before anything is made, so a bad call
    // leaves no half-built object behind.
    // Infinite sizes abort the program in Box2D's mass computation.
    const lang::String& name = def.name;
    if (def.shape == ObjectShape::Circle && !(def.radius > 0.0f && std::isfinite(def.radius)))
        throw lang::Exception(lang::Format("Circle {0} needs a positive radius", name));
    if (def.shape == ObjectShape::Box &&
        !(def.width > 0.0f && def.height > 0.0f && std::isfinite(def.width) && std::isfinite(def.height)))
        throw lang::Exception(lang::Format("Box {0} needs a positive width and height", name));
    // The count is checked before hasArea, so the hull check sees between 3 and the maximum number
    // of points.
    if (def.shape == ObjectShape::Polygon && (m_vertexList.size() < 3 || m_vertexList.size() > b2_maxPolygonVertices))
        throw lang::Exception(lang::Format("Polygon {0} needs 3 to {1} vertices but has {2}", name,
                                           b2_maxPolygonVertices, m_vertexList.size()));
    // Box2D aborts the program on both of these.
    if (def.shape == ObjectShape::Polygon && !hasArea(m_vertexList))
        throw lang::Exception(
            lang::Format("Polygon {0} has no area: its vertices lie on a line or too close together", name));
    if (!std::isfinite(def.x) || !std::isfinite(def.y))
        throw lang::Exception(lang::Format("Object {0} needs a finite position", name));
}

b2Body* WorldObjects::createBody(const ObjectDef& def, RenderObjectData* object) {
    b2BodyDef body;
    body.position.Set(def.x, def.y);
    body.angle = 0.0f;
    body.linearDamping = 0.0f;
    body.angularDamping = BOX_ANGULAR_DAMPING;
    body.allowSleep = true;
    body.awake = true;
    body.bullet = false;
    body.enabled = true;
    // A density of 0 gives a static body for any shape. STATIC_BOX_DENSITY only makes boxes
    // static.
    bool isStatic = def.density == 0.0f || (def.shape == ObjectShape::Box && def.density == STATIC_BOX_DENSITY);
    body.type = isStatic ? b2_staticBody : b2_dynamicBody;

    b2PolygonShape polygon;
    b2CircleShape circle;
    // The polygon is the default, and only circles switch to the circle shape.
    b2Shape* shape = &polygon;
    // Polygons keep Box2D's own skin, twice the linear slop the library is
    // built with: 0.1 world units.
    if (def.shape == ObjectShape::Box) {
        polygon.SetAsBox(def.width * 0.5f, def.height * 0.5f);
    } else if (def.shape == ObjectShape::Polygon) {
        polygon.Set(m_vertexList.data(), m_vertexList.size());
    } else {
        circle.m_p.SetZero();
        circle.m_radius = def.radius;
        shape = &circle;
    }

    // The body is made first; the fixture and its density then give the body its mass.
    b2Body* created = m_world->CreateBody(&body);
    b2FixtureDef fixture;
    fixture.shape = shape;
    fixture.density = def.density;
    fixture.friction = def.friction;
    fixture.restitution = def.restitution;
    fixture.isSensor = false;
    // Default filter: one category, colliding with everything, no group.
    fixture.filter.categoryBits = 0x0001;
    fixture.filter.maskBits = 0xFFFF;
    fixture.filter.groupIndex = 0;
    fixture.userData.pointer = userData(object);
    created->CreateFixture(&fixture);
    // Queries map bodies back to names through this.
    created->GetUserData().pointer = userData(object);
    // Projectiles other than boxes spin down faster.
    if (def.bullet && def.shape != ObjectShape::Box)
        created->SetAngularDamping(BULLET_ANGULAR_DAMPING);
    return created;
}

RenderObjectData* WorldObjects::addRecord(const ObjectDef& def, b2Body* body, RenderObjectData* object) {
    bool circle = def.shape == ObjectShape::Circle;
    object->name = def.name;
    object->body = body;
    object->spriteName = def.sprite;
    // Missing sprites are reported only for polygons.
    resolveSprite(object, def.shape == ObjectShape::Polygon);
    // Both recorded states start at the creation point with angle 0, so the first interpolation
    // blends nothing.
    object->physicsState[0] = PhysicsPose{def.x, def.y, 0.0f};
    object->physicsState[1] = PhysicsPose{def.x, def.y, 0.0f};
    object->radius = circle ? def.radius : -1.0f;
    object->width = circle ? 0.0f : def.width;
    object->height = circle ? 0.0f : def.height;
    object->renderX = def.x;
    object->renderY = def.y;
    object->collisionEnabled = def.collisionEnabled;
    object->bullet = def.bullet;
    object->isCircle = circle;
    object->zOrder = def.zOrder;
    // The index is the size before the add, which is exactly the slot the record takes.
    object->listIndex = m_objects.size();
    m_objects.add(object);
    // This overwrites the entry, though any earlier object of this name was removed above.
    m_objectRegistry[def.name] = object;
    return object;
}

lua::LuaTable WorldObjects::createTable(const ObjectDef& def, const b2Body* body) const {
    // Indexed by the shape's enum value, so these entries follow the order of ObjectShape.
    static const char* const TYPE_NAMES[] = {"box", "circle", "polygon"};
    lua::LuaTable table(m_state);
    table.setString("name", def.name);
    table.setString("sprite", def.sprite);
    table.setString("type", TYPE_NAMES[static_cast<int>(def.shape)]);
    table.setNumber("x", def.x);
    table.setNumber("y", def.y);
    if (def.shape == ObjectShape::Circle) {
        table.setNumber("radius", def.radius);
    } else {
        table.setNumber("width", def.width);
        table.setNumber("height", def.height);
    }
    table.setNumber("angle", 0.0);
    table.setNumber("density", def.density);
    table.setNumber("friction", def.friction);
    table.setNumber("restitution", def.restitution);
    // Read after the fixture exists, so this is the computed mass; a static body gives 0.
    table.setNumber("mass", body->GetMass());
    table.setNumber("xVel", 0.0);
    table.setNumber("yVel", 0.0);
    table.setNumber("z_order", def.zOrder);
    table.setNumber("animTimer", 0.0);
    table.setNumber("animFrame", 1.0);
    table.setNumber("animThresholdTimer", 0.0);
    table.setNumber("collisionEnabled", def.collisionEnabled ? 1.0 : 0.0);
    return table;
}

void WorldObjects::enterLists(const ObjectDef& def, RenderObjectData* object) {
    // Only bullet circles are counted; bullet boxes and polygons are not entered.
    if (def.bullet && def.shape == ObjectShape::Circle)
        m_bulletCircles[def.name] = object;
    // The ground box is never drawn by the object pass.
    if (!(def.shape == ObjectShape::Box && def.name == "ground"))
        m_zOrderLists[zKey(def.zOrder)].add(def.name);
}

void WorldObjects::removeObject(lang::String name) {
    // An unknown name still has its joint records dropped below.
    RenderObjectData* object = find(name);
    if (object) {
        checkUnlocked("removed");
        // A bullet character keeps its entry here; removeAllObjects clears the rest.
        if (object->bullet && !object->isCharacter)
            m_bulletCircles.remove(name);
        // Box2D takes the body's joints and contacts with it.
        m_world->DestroyBody(object->body);
        object->body = nullptr;
        m_objectRegistry.remove(name);
        // The list is looked up by the same truncated key enterLists used, so zOrder must not
        // change between entry and removal.
        if (lang::Array<lang::String>* list = m_zOrderLists.find(zKey(object->zOrder))) {
            int at = list->indexOf(name);
            if (at >= 0)
                list->remove(at);
        }
        // While a walk is open, the record stays in the dense list, flagged, so indices of later
        // records do not shift. endIteration deletes it.
        if (m_iterationDepth > 0) {
            object->removed = true;
            ++m_removedDuringIteration;
        } else {
            // Swap-remove: the last record fills the freed slot. Example: with three records,
            // removing index 0 moves index 2 there and leaves two. When the removed record is
            // itself last, it is assigned onto itself and then cut off. The list order is not
            // kept.
            int index = object->listIndex;
            RenderObjectData* last = m_objects.last();
            m_objects[index] = last;
            last->listIndex = index;
            m_objects.resize(m_objects.size() - 1);
            delete object;
        }
        if (m_jointLinks)
            m_jointLinks->removeTimedLinks(name);
    }
    if (m_jointLinks)
        m_jointLinks->removeJointRecords(name);
}

void WorldObjects::endIteration() {
    // Only the outermost walk compacts, and only when something was flagged.
    if (--m_iterationDepth > 0 || m_removedDuringIteration == 0)
        return;
    // Survivors keep their relative order and get fresh indices; flagged records are deleted.
    int kept = 0;
    for (int i = 0; i < m_objects.size(); ++i) {
        RenderObjectData* object = m_objects[i];
        if (object->removed) {
            delete object;
            continue;
        }
        object->listIndex = kept;
        m_objects[kept++] = object;
    }
    m_objects.resize(kept);
    m_removedDuringIteration = 0;
}

// ---- setters and getters ----

void WorldObjects::applyImpulse(lang::String name, float ix, float iy, float px, float py) {
    // The impulse acts at a world point and wakes the body.
    if (RenderObjectData* object = findReported(name))
        object->body->ApplyLinearImpulse(b2Vec2(ix, iy), b2Vec2(px, py), true);
}

void WorldObjects::applyForce(lang::String name, float fx, float fy, float px, float py) {
    // With auto-clear off, the force acts on every step until the frame update clears forces.
    if (RenderObjectData* object = findReported(name))
        object->body->ApplyForce(b2Vec2(fx, fy), b2Vec2(px, py), true);
}

void WorldObjects::setPosition(lang::String name, float x, float y) {
    RenderObjectData* object = findReported(name);
    if (!object)
        return;
    // The table and both recorded states are set at once, so the drawn pose jumps instead of
    // sliding from the old place.
    checkUnlocked("moved");
    object->body->SetTransform(b2Vec2(x, y), object->body->GetAngle());
    object->table.setNumber("x", x);
    object->table.setNumber("y", y);
    for (PhysicsPose& pose : object->physicsState) {
        pose.x = x;
        pose.y = y;
    }
    object->renderX = x;
    object->renderY = y;
}

void WorldObjects::setRotation(lang::String name, float angle) {
    RenderObjectData* object = findReported(name);
    if (!object)
        return;
    checkUnlocked("rotated");
    // Stored in [0, 2π). The frame sync later publishes atan2 angles in (-π, π], and interpolation
    // handles the seam between them.
    float wrapped = wrapAngle(angle);
    object->body->SetTransform(object->body->GetPosition(), wrapped);
    object->table.setNumber("angle", wrapped);
    for (PhysicsPose& pose : object->physicsState)
        pose.angle = wrapped;
    object->renderAngle = wrapped;
}

void WorldObjects::setVelocity(lang::String name, float vx, float vy) {
    // Box2D ignores static bodies and wakes the body for a non-zero vector.
    if (RenderObjectData* object = findReported(name))
        object->body->SetLinearVelocity(b2Vec2(vx, vy));
}

void WorldObjects::setAngularVelocity(lang::String name, float w) {
    if (RenderObjectData* object = findReported(name))
        object->body->SetAngularVelocity(w);
}

// Returns the speed, the length of the velocity, and 0 for an unknown name.
float WorldObjects::getVelocity(lang::String name) {
    RenderObjectData* object = findReported(name);
    return object ? object->body->GetLinearVelocity().Length() : 0.0f;
}

float WorldObjects::getAngularVelocity(lang::String name) {
    RenderObjectData* object = findReported(name);
    return object ? object->body->GetAngularVelocity() : 0.0f;
}

float WorldObjects::getAngle(lang::String name) {
    // The interpolated drawn angle, not the body's own; an unknown name is not reported.
    RenderObjectData* object = find(name);
    return object ? object->renderAngle : 0.0f;
}

void WorldObjects::setSleeping(lang::String name, bool sleeping) {
    // SetAwake(false) also clears the sleep time, both velocities, force and torque.
    if (RenderObjectData* object = findReported(name))
        object->body->SetAwake(!sleeping);
}

void WorldObjects::setObjectParameter(lang::String name, float index, float value) {
    // The index is truncated toward zero, so 2.5 selects case 2.
    if (RenderObjectData* object = find(name))
        applyObjectParameter(*object, static_cast<int>(index), value);
}

void WorldObjects::applyObjectParameter(RenderObjectData& object, int index, float value) {
    switch (index) {
    case 1:
        object.isCharacter = isFlag(value);
        // Becoming a character zeroes the wobble figures, but wobbleActive is left as it is.
        if (object.isCharacter) {
            object.wobbleTime = 0.0f;
            object.wobbleAmplitude = 0.0f;
            object.wobbleStartAmplitude = 0.0f;
        }
        break;
    case 2:
        checkUnlocked("changed");
        // Any non-zero value makes the body dynamic; the world must not be stepping.
        object.body->SetType(value != 0.0f ? b2_dynamicBody : b2_staticBody);
        break;
    case 5:
        // The current and base scales are both set, so a wobble oscillates around the new size.
        object.scaleX = object.scaleY = object.baseScaleX = object.baseScaleY = value;
        break;
    case 6:
        object.wobbleGain = value;
        break;
    case 7:
        object.wobbleFrequency = value;
        break;
    case 8:
        object.mirrored = isFlag(value);
        break;
    case 9:
        object.autoFacing = isFlag(value);
        break;
    case 10:
        object.drawUnrotated = isFlag(value);
        break;
    case 11:
        object.noBulletHitWobble = isFlag(value);
        break;
    case 12:
        object.ignoredByMovement = isFlag(value);
        break;
    case 13:
        object.selectsAnimation = isFlag(value);
        break;
    case 14:
        object.canGetUp = isFlag(value);
        break;
    case 15:
        object.ghost = isFlag(value);
        break;
    default:
        break; // 3, 4 and anything outside 1..15
    }
}

void WorldObjects::setCollisionEnabled(lang::String name, bool enabled) {
    RenderObjectData* object = find(name);
    if (!object)
        return;
    checkUnlocked("changed");
    // Disabling and enabling drops the body's contacts, so the filter is asked again.
    object->body->SetEnabled(false);
    object->body->SetEnabled(true);
    // Only the flag changes here; the body itself stays enabled.
    object->collisionEnabled = enabled;
}

void WorldObjects::setSprite(lang::String name, lang::String spriteName) {
    RenderObjectData* object = find(name);
    if (!object)
        return;
    object->spriteName = spriteName;
    resolveSprite(object, false);
}

void WorldObjects::resolveSprite(RenderObjectData* object, bool reportMissing) {
    // Everything is cleared first, so a failed lookup leaves no stale sprite. Without resources
    // nothing resolves.
    object->usesCompoSprite = false;
    object->sprite = nullptr;
    object->compoSprite = nullptr;
    if (!m_resources)
        return;
    // A composite set of this name wins over a plain sprite.
    if (game::CompoSprite* compo = m_resources->getCompoSprite(object->spriteName)) {
        object->usesCompoSprite = true;
        object->compoSprite = compo;
        return;
    }
    if (object->spriteName.empty())
        return;
    object->sprite = m_resources->getSprite(object->spriteName);
    if (!object->sprite && reportMissing)
        lang::debugPrint("Sprite not found: %s\n", object->spriteName.c_str());
}

void WorldObjects::setMaterial(lang::String name, lang::String material) {
    RenderObjectData* object = find(name);
    if (!object)
        return;
    // In the order of MaterialKind, from MATERIAL_WOOD on.
    static const char* const kinds[] = {"wood", "rock", "light", "propeller", "immovable", "holtbird_ash"};
    // Matches exactly; an unknown name leaves the current kind. For example, "propeller" at i = 3
    // gives 4, MATERIAL_PROPELLER.
    for (int i = 0; i < static_cast<int>(std::size(kinds)); ++i)
        if (material == kinds[i])
            object->materialKind = MATERIAL_WOOD + i;
}

void WorldObjects::setTexture(lang::String name, lang::String textureName) {
    RenderObjectData* object = find(name);
    if (!object)
        return;
    // No sheet under that name leaves no texture: the object draws as a plain sprite.
    game::SpriteSheet* sheet = m_resources ? m_resources->spriteSheet(textureName) : nullptr;
    object->texture = sheet ? sheet->image() : nullptr;
}

// ---- queries ----

lang::Array<lang::String> WorldObjects::namesOf(const lang::Array<b2Body*>& bodies) const {
    lang::Array<lang::String> names;
    names.reserve(bodies.size());
    for (b2Body* body : bodies) {
        RenderObjectData* object = recordOf(body);
        // A name counts only if its registry entry still points at this record. This rules out
        // removed objects and ones replaced under the same name.
        bool live = object && !object->removed && find(object->name) == object;
        // One name per body in the same order, with a default String for dead entries.
        names.add(live ? object->name : lang::String());
    }
    return names;
}

lang::Array<lang::String> WorldObjects::intersectingObjects(const b2AABB& box) {
    // The collector is reused, so the capacity stays between queries. A body appears once per
    // overlapping fixture.
    m_query.reset();
    m_world->QueryAABB(&m_query, box);
    return namesOf(m_query.bodies);
}

lang::Array<lang::String> WorldObjects::rayCastedObjects(const b2Vec2& from, const b2Vec2& to) {
    m_rayCast.reset();
    // Box2D asserts on a zero-length ray; such a ray hits nothing.
    if ((to - from).LengthSquared() > 0.0f)
        m_world->RayCast(&m_rayCast, from, to);
    return namesOf(m_rayCast.bodies);
}

b2Vec2 WorldObjects::worldPoint(const lang::String& name, const b2Vec2& local) const {
    RenderObjectData* object = findReported(name);
    // An unknown name returns the given point unchanged.
    return object ? object->body->GetWorldPoint(local) : local;
}

b2Vec2 WorldObjects::localPoint(const lang::String& name, const b2Vec2& world) const {
    RenderObjectData* object = findReported(name);
    // An unknown name returns the given point unchanged, as in worldPoint.
    return object ? object->body->GetLocalPoint(world) : world;
}
