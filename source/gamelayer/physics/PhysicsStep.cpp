// Fixed-step simulation, interpolation and the per-frame object sync.
#include "gamelayer/physics/PhysicsStep.h"

#include "gamelayer/physics/JointLinks.h"
#include "lua/ObjectFieldWriter.h"
#include "gamelayer/physics/RenderObjectData.h"
#include "gamelayer/physics/WorldObjects.h"
#include "lang/math/Constants.h"

#include <box2d/box2d.h>

#include <chrono>
#include <cmath>

namespace {

constexpr float RAD_TO_DEG = 57.29578f;

// Below this height (y grows downwards) or beyond the level limits an object is frozen.
constexpr float FROZEN_Y = 20.0f;
// Squared speed (world units per second) and angular speed (radians per second)
// above which an object counts as moving.
constexpr float MOVING_SPEED2 = 9.0f;
constexpr float MOVING_SPIN = 0.1f;
// autoFacing turns an object only when it moves sideways faster than this.
constexpr float FACING_SPEED = 3.0f;
// Getting up: the trigger wants a nearly still body tipped beyond π/4 either way.
constexpr float GET_UP_MAX_SPEED2 = 4.0f;
constexpr float GET_UP_MIN_ANGLE = 0.7853982f;
constexpr float GET_UP_MAX_ANGLE = 5.4977875f;
constexpr float GET_UP_SECONDS = 3.0f;
constexpr float UPRIGHT_LOW = 0.1f;
constexpr float UPRIGHT_HIGH = 6.183f;
constexpr float GET_UP_SPIN = 2.0f;
constexpr float WOBBLE_MAX = 4.0f;
constexpr float WOBBLE_END = 0.01f;

// Keys written or looked up every frame.
enum Key {
    K_X,
    K_Y,
    K_ANGLE,
    K_SLEEPING,
    K_FROZEN,
    K_XVEL,
    K_YVEL,
    K_HAS_MOVING,
    K_HAS_AWAKE,
    K_HAS_MOVING_ZERO,
    K_REMOVE_BLOCKS,
    K_SET_ANIMATION,
    K_SELECT_ANIMATION,
    K_GETTING_UP,
    K_COUNT
};

const char* const KEY_TEXTS[K_COUNT] = {
    "x",
    "y",
    "angle",
    "sleeping",
    "frozen",
    "xVel",
    "yVel",
    "hasMovingObjects",
    "hasAwakeObjects",
    "hasMovingObjectsZeroTolerance",
    "removeBlocks",
    "setAnimationByName",
    "selectObjectAnimation",
    "getting_up",
};

// Keeps the object list walk open so scripts called from it can remove objects.
class IterationGuard {
public:
    explicit IterationGuard(WorldObjects& objects) : m_objects(objects) { m_objects.beginIteration(); }
    ~IterationGuard() { m_objects.endIteration(); }

private:
    WorldObjects& m_objects;
};

// The body's rotation as an angle in (-pi, pi]. The last rotation measured is
// kept with the object: a body at rest, and one recorded and then published in
// the same frame, is not measured again.
float rotationAngle(RenderObjectData& object) {
    const b2Rot& q = object.body->GetTransform().q;
    if (q.s != object.measuredRotationSin || q.c != object.measuredRotationCos) {
        object.measuredRotationSin = q.s;
        object.measuredRotationCos = q.c;
        object.measuredAngle = std::atan2(q.s, q.c);
    }
    return object.measuredAngle;
}

} // namespace

PhysicsStep::PhysicsStep(WorldObjects& objects, const lua::LuaTable& game)
    : m_objects(objects), m_game(game), m_keys(objects.luaState(), KEY_TEXTS, K_COUNT) {}

// What the sync measured of one object's motion; zero for an object that
// skipped the position work (asleep since the last sync, or without mass).
struct PhysicsStep::Motion {
    float speed2 = 0.0f;    // squared speed, world units per second
    float direction = 0.0f; // of travel, degrees
};

// The three summary flags of one sync, and the object counter of the wobble phase.
struct PhysicsStep::SyncTotals {
    bool moving = false;
    bool awake = false;
    bool movingZeroTolerance = false;
    int counter = 0;
};

void PhysicsStep::update(float dt) {
    if (!m_objects.isPhysicsEnabled()) {
        m_rolling.stopAll();
        return;
    }
    stepAndRecord(dt);
    // A script called during the steps may have switched physics off.
    if (m_objects.isPhysicsEnabled())
        syncObjects(dt);
}

void PhysicsStep::stepAndRecord(float dt) {
    m_stepsLastFrame = 0;
    m_recordsLastFrame = 0;
    m_stepNanos = 0;
    m_accumulator += dt;
    while (m_accumulator >= STEP) {
        // Fetched every time: removeBlocks may load a level, which can replace the world.
        b2World* world = m_objects.world();
        auto start = std::chrono::steady_clock::now();
        world->Step(static_cast<float>(STEP), VELOCITY_ITERATIONS, POSITION_ITERATIONS);
        m_stepNanos +=
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
        ++m_stepsLastFrame;
        m_accumulator -= STEP;
        if (m_afterWorldStep)
            m_afterWorldStep();
        m_game.call(m_keys[K_REMOVE_BLOCKS]);
        applyPendingVelocities();
        if (m_accumulator <= RECORD_WINDOW) {
            recordStates();
            ++m_recordsLastFrame;
        }
    }
    m_objects.world()->ClearForces();
    float alpha = static_cast<float>(m_accumulator / STEP);
    interpolate(alpha);
    runDestroyTimers(dt);
}

void PhysicsStep::applyPendingVelocities() {
    for (int i = 0; i < m_objects.objectCount(); ++i) {
        RenderObjectData* object = m_objects.objectAt(i);
        if (!object->pendingVelocity)
            continue;
        // SetLinearVelocity ignores static bodies and wakes for a non-zero vector.
        object->body->SetLinearVelocity(b2Vec2(object->pendingVelocityX, object->pendingVelocityY));
        object->pendingVelocity = false;
    }
}

void PhysicsStep::recordStates() {
    m_stateSlot ^= 1;
    for (int i = 0; i < m_objects.objectCount(); ++i) {
        RenderObjectData* object = m_objects.objectAt(i);
        b2Body* body = object->body;
        if (body->IsAwake()) {
            const b2Vec2& p = body->GetPosition();
            object->physicsState[m_stateSlot] = PhysicsPose{p.x, p.y, rotationAngle(*object)};
        }
        // Continuous collision for fast projectiles, once they have mass.
        if (object->bullet && body->GetMass() != 0.0f)
            body->SetBullet(true);
    }
}

void PhysicsStep::interpolate(float alpha) {
    float beta = 1.0f - alpha;
    for (int i = 0; i < m_objects.objectCount(); ++i) {
        RenderObjectData* object = m_objects.objectAt(i);
        if (!object->body->IsAwake())
            continue;
        const PhysicsPose& cur = object->physicsState[m_stateSlot];
        const PhysicsPose& prev = object->physicsState[m_stateSlot ^ 1];
        object->renderX = beta * prev.x + alpha * cur.x;
        object->renderY = beta * prev.y + alpha * cur.y;
        float prevAngle = prev.angle;
        // Across the ±π seam, blend the short way round.
        if (!(std::fabs(cur.angle - prevAngle) < math::PI))
            prevAngle += prevAngle < cur.angle ? math::TWO_PI : -math::TWO_PI;
        object->renderAngle = beta * prevAngle + alpha * cur.angle;
    }
}

void PhysicsStep::runDestroyTimers(float dt) {
    for (int i = 0; i < m_objects.objectCount(); ++i) {
        RenderObjectData* object = m_objects.objectAt(i);
        if (!object->destroyTimerArmed)
            continue;
        object->destroyTimer -= dt;
        if (object->destroyTimer <= 0.0f)
            expire(*object);
    }
}

void PhysicsStep::expire(RenderObjectData& object) {
    object.destroyTimerArmed = false;
    object.table.setNumber("strength", 0.0);
    if (m_deadBlocks.isValid())
        m_deadBlocks.setTable(object.name, object.table);
    else
        m_game.getTable("deadBlocks").setTable(object.name, object.table);
}

void PhysicsStep::syncObjects(float dt) {
    SyncTotals totals;
    for (float& volume : m_volumes)
        volume = 0.0f;
    {
        IterationGuard iterationGuard(m_objects);
        lua::ObjectFieldWriter fields(m_objects.luaState(), m_keys);
        for (int i = 0; i < m_objects.objectCount(); ++i) {
            RenderObjectData* object = m_objects.objectAt(i);
            if (!object->removed)
                syncObject(*object, fields, totals, dt);
        }
    }
    m_game.setBoolean(m_keys[K_HAS_MOVING], totals.moving);
    m_game.setBoolean(m_keys[K_HAS_AWAKE], totals.awake);
    m_game.setBoolean(m_keys[K_HAS_MOVING_ZERO], totals.movingZeroTolerance);
    if (JointLinks* links = m_objects.jointLinks())
        links->publishJointAnchors();
    m_rolling.apply(m_volumes);
}

// One object in the order the scripts rely on; the two script calls may
// remove the object, which ends its sync there.
void PhysicsStep::syncObject(RenderObjectData& object, lua::ObjectFieldWriter& fields, SyncTotals& totals, float dt) {
    Motion motion;
    b2Body* body = object.body;
    fields.select(object.table);
    if ((object.wasAwake || body->IsAwake()) && body->GetMass() > 0.0f) {
        totals.awake = true;
        publishPosition(object, fields);
        motion = measureMotion(object, totals);
        triggerGettingUp(object, motion);
        if (object.removed)
            return;
        publishVelocity(object, fields);
        addRollingVolume(object);
    }
    if (object.gettingUp)
        runGettingUp(object, dt);
    if (object.selectsAnimation && !object.gettingUp) {
        m_game.call(m_keys[K_SELECT_ANIMATION], object.name, std::sqrt(motion.speed2), motion.direction, dt);
        if (object.removed)
            return;
    }
    publishPose(object, fields);
    ++totals.counter;
    if (object.wobbleActive) {
        int bulletCircles = m_objects.bulletCircleCount();
        runWobble(object, totals.counter / (bulletCircles > 1 ? bulletCircles : 1), dt);
    }
}

void PhysicsStep::publishPosition(RenderObjectData& object, lua::ObjectFieldWriter& fields) {
    fields.setNumber(K_X, object.renderX);
    fields.setNumber(K_Y, object.renderY);
    // Fallen out of the level; nothing here ever sets it back.
    float left = static_cast<float>(m_objects.levelLeft());
    float right = static_cast<float>(m_objects.levelRight());
    if (object.renderY > FROZEN_Y || object.renderX < left || object.renderX > right)
        fields.setBoolean(K_FROZEN, true);
}

PhysicsStep::Motion PhysicsStep::measureMotion(RenderObjectData& object, SyncTotals& totals) {
    b2Body* body = object.body;
    b2Vec2 v = body->GetLinearVelocity();
    Motion motion;
    motion.speed2 = v.x * v.x + v.y * v.y;
    motion.direction = std::atan2(v.y, v.x) * RAD_TO_DEG;
    if (motion.speed2 > 0.0f && !object.bullet && !object.ignoredByMovement)
        totals.movingZeroTolerance = true;
    if (motion.speed2 > MOVING_SPEED2 || std::fabs(body->GetAngularVelocity()) > MOVING_SPIN) {
        if (!object.ignoredByMovement)
            totals.moving = true;
        if (object.autoFacing && std::fabs(v.x) > FACING_SPEED)
            object.mirrored = v.x > 0.0f;
    }
    return motion;
}

// A character lying still beyond π/4 from upright, and not held by a joint,
// starts to get up.
void PhysicsStep::triggerGettingUp(RenderObjectData& object, const Motion& motion) {
    b2Body* body = object.body;
    if (!object.isCharacter || !object.canGetUp || object.gettingUp || object.gettingUpTimer > 0.0f)
        return;
    if (!(motion.speed2 < GET_UP_MAX_SPEED2 && std::fabs(body->GetAngularVelocity()) < MOVING_SPIN))
        return;
    if (m_objects.isJointEnd(object))
        return;
    float a = WorldObjects::wrapAngle(body->GetAngle());
    if (!(a > GET_UP_MIN_ANGLE && a < GET_UP_MAX_ANGLE))
        return;
    object.gettingUpTimer = GET_UP_SECONDS;
    object.gettingUp = true;
    m_game.call(m_keys[K_SET_ANIMATION], object.name, m_keys[K_GETTING_UP]);
}

void PhysicsStep::publishVelocity(RenderObjectData& object, lua::ObjectFieldWriter& fields) {
    if (!object.bullet && object.materialKind != MATERIAL_PROPELLER)
        return;
    const b2Vec2& velocity = object.body->GetLinearVelocity();
    fields.setNumber(K_XVEL, velocity.x);
    fields.setNumber(K_YVEL, velocity.y);
}

void PhysicsStep::addRollingVolume(const RenderObjectData& object) {
    if (!object.isCircle || object.bullet || object.materialKind < MATERIAL_WOOD ||
        object.materialKind > MATERIAL_LIGHT)
        return;
    const b2Body* body = object.body;
    float volume = RollingSounds::rollingVolume(object.radius, body->GetAngularVelocity(), body->GetMass());
    float& loudest = m_volumes[object.materialKind - MATERIAL_WOOD];
    if (volume > loudest)
        loudest = volume;
}

// Every object, asleep or not: the angle of the body itself (not interpolated)
// and whether it sleeps.
void PhysicsStep::publishPose(RenderObjectData& object, lua::ObjectFieldWriter& fields) {
    object.wasAwake = object.body->IsAwake();
    fields.setNumber(K_ANGLE, rotationAngle(object));
    fields.setBoolean(K_SLEEPING, !object.wasAwake);
}

void PhysicsStep::runGettingUp(RenderObjectData& object, float dt) {
    b2Body* body = object.body;
    bool dynamic = body->GetType() != b2_staticBody;
    object.gettingUpTimer -= dt;
    float a = WorldObjects::wrapAngle(body->GetAngle());
    float w = body->GetAngularVelocity();
    bool done = false;
    if (object.gettingUpTimer > 0.0f) {
        if (a < UPRIGHT_LOW || a > UPRIGHT_HIGH) {
            done = true;
        } else if (std::fabs(w) < GET_UP_SPIN && dynamic) {
            // Turn the short way back to upright.
            if (a > 0.0f && a <= math::PI)
                body->SetAngularVelocity(-GET_UP_SPIN);
            else if (a > math::PI)
                body->SetAngularVelocity(GET_UP_SPIN);
            body->SetAwake(true);
        }
    } else if (std::fabs(w) > MOVING_SPIN) {
        // Out of time while still turning: give up and stop the turn.
        done = true;
    }
    if (done) {
        object.gettingUpTimer = 0.0f;
        object.gettingUp = false;
        if (dynamic)
            body->SetAngularVelocity(0.0f);
    }
}

void PhysicsStep::runWobble(RenderObjectData& object, int phaseStep, float dt) {
    object.wobbleTime += dt;
    float amplitude =
        (object.wobbleStartAmplitude - object.wobbleTime * object.wobbleStartAmplitude) * object.wobbleGain;
    if (amplitude > WOBBLE_MAX)
        amplitude = WOBBLE_MAX;
    object.wobbleAmplitude = amplitude;
    if (amplitude <= WOBBLE_END) {
        // The scale keeps its last value.
        object.wobbleActive = false;
        object.wobbleAmplitude = 0.0f;
        object.wobbleStartAmplitude = 0.0f;
        object.wobbleTime = 0.0f;
        return;
    }
    float frequency = object.wobbleFrequency * 5.0f + amplitude * 100.0f;
    float phase = static_cast<float>(phaseStep) * math::PI * 0.5f;
    float angle = object.wobbleTime * frequency + phase;
    object.scaleX = object.baseScaleX + amplitude * std::sin(angle);
    object.scaleY = object.baseScaleY + amplitude * std::sin(angle + math::PI);
}
