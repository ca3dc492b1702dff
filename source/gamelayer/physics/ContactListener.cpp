// Impacts, damage, destruction, pass-through and block score.
#include "gamelayer/physics/ContactListener.h"

#include "gamelayer/physics/RenderObjectData.h"
#include "gamelayer/physics/WorldObjects.h"
#include "lang/Exception.h"
#include "lang/Format.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads the fixture's user-data pointer back as the object's record; a zero pointer gives null,
// and every caller checks for that.
RenderObjectData* recordOf(b2Fixture* fixture) {
    return reinterpret_cast<RenderObjectData*>(fixture->GetUserData().pointer);
}

// ShouldCollide keeps a ghost from colliding with any object for which this returns true.
bool blocksGhosts(const RenderObjectData& object) {
    return object.materialKind == MATERIAL_IMMOVABLE || object.materialKind == MATERIAL_HOLTBIRD_ASH || object.bullet;
}

// The string under key of an object's table, or "" (also when the object has
// no table).
lang::String stringField(const lua::LuaTable& table, const char* key) {
    lang::String value;
    if (table.isValid())
        table.findString(key, &value);
    return value;
}

} // namespace

ContactListener::ContactListener(WorldObjects& world, const lua::LuaTable& game, const lua::LuaTable& objects)
    : m_world(world), m_game(game), m_objects(objects) {}

// The stored error is cleared before rethrowing, so the next step's contacts are handled again.
void ContactListener::rethrowPendingError() {
    if (!m_pendingError)
        return;
    std::exception_ptr error = m_pendingError;
    m_pendingError = nullptr;
    std::rethrow_exception(error);
}

bool ContactListener::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    RenderObjectData* a = recordOf(fixtureA);
    RenderObjectData* b = recordOf(fixtureB);
    // A pair in which a fixture has no record is let through without further checks.
    if (!a || !b)
        return true;
    if (!a->collisionEnabled || !b->collisionEnabled)
        return false;
    // Ghosts pass through everything except the level's frame and the birds.
    if ((a->ghost && blocksGhosts(*b)) || (b->ghost && blocksGhosts(*a)))
        return false;
    return true;
}

void ContactListener::BeginContact(b2Contact* contact) {
    // While loading or editing, or once this step has stored an error, contacts change nothing: no
    // damage, wobble or callbacks.
    if (m_loading || m_world.isEditing() || m_pendingError)
        return;
    RenderObjectData* a = recordOf(contact->GetFixtureA());
    RenderObjectData* b = recordOf(contact->GetFixtureB());
    if (!a || !b)
        return;
    // The pair is split into two bullets, two non-bullets, or a mixed pair, in which the bullet is
    // always passed first.
    try {
        if (a->bullet && b->bullet)
            projectiles(*a, *b);
        else if (!a->bullet && !b->bullet)
            blocks(*a, *b);
        else if (a->bullet)
            projectileHitsObject(contact, *a, *b);
        else
            projectileHitsObject(contact, *b, *a);
    } catch (...) {
        // The error is kept instead of thrown so that Step can finish; the guard above then skips
        // the step's remaining contacts.
        m_pendingError = std::current_exception();
    }
}

void ContactListener::startWobble(RenderObjectData& object, float amplitude) {
    // Only a stronger impact restarts the wobble, so a weaker hit leaves a running wobble as it
    // is.
    if (object.wobbleAmplitude < amplitude) {
        object.wobbleStartAmplitude = amplitude;
        object.wobbleActive = true;
    }
}

void ContactListener::projectiles(RenderObjectData& a, RenderObjectData& b) {
    const b2Body* faster = a.body;
    // On equal speeds b's body is taken. Example: speed 20 and mass 2 give impact 40 / 10 = 4 and
    // wobble min(0.08, 0.1) = 0.08.
    if (b.body->GetLinearVelocity().LengthSquared() >= a.body->GetLinearVelocity().LengthSquared())
        faster = b.body;
    float impact = faster->GetLinearVelocity().Length() * faster->GetMass() / m_impactDivisor;
    float wobble = std::min(impact * WOBBLE_PER_IMPACT, WOBBLE_MAX);
    if (!a.noBulletHitWobble)
        startWobble(a, wobble);
    if (!b.noBulletHitWobble)
        startWobble(b, wobble);
    // The fourth argument, which projectileHitsObject uses for damage, is zero here.
    m_game.call("birdCollision", a.name, b.name, impact, 0.0);
}

bool ContactListener::factor(const lang::String& set, const char* kind, const lang::String& material,
                             double* value) const {
    // Without a set, the caller keeps the default it put in value.
    if (set.empty())
        return false;
    lua::LuaTable factors = m_game.findTable("blockTable");
    // Walks damageFactors, then set, then kind, and gives false at the first missing table;
    // blockTable is read anew on every call.
    for (const lua::LuaKey& key : {lua::LuaKey("damageFactors"), lua::LuaKey(set), lua::LuaKey(kind)}) {
        if (!factors.isValid())
            return false;
        factors = factors.findTable(key);
    }
    return factors.isValid() && factors.findNumber(material, value);
}

void ContactListener::addDeadBlock(const lang::String& name, const lua::LuaTable& table) {
    // A bound table is used first, then the game object's deadBlocks; when neither exists the
    // block is not recorded, though its strength is already zero or below.
    if (m_deadBlocks.isValid()) {
        m_deadBlocks.setTable(name, table);
    } else if (m_game.isTable("deadBlocks")) {
        m_game.getTable("deadBlocks").setTable(name, table);
    }
}

ContactListener::Damage ContactListener::damageBlock(RenderObjectData& object, double impact, double multiplier) {
    Damage result;
    lua::LuaTable& t = object.table;
    double strength = 0.0;
    // An object without a numeric strength takes no damage and is not counted as shielded.
    if (!t.isValid() || !t.findNumber("strength", &strength))
        return result;
    double defence = 0.0;
    t.findNumber("defence", &defence);
    double hit = impact * multiplier;
    if (defence > hit) {
        result.shielded = true;
        return result;
    }
    // Example: strength 10, defence 2, impact 5 and multiplier 2 give a hit of 10 and leave 2; the
    // value is 5 − 2 = 3, taken from the unscaled impact.
    double left = strength - (hit - defence);
    t.setNumber("strength", left);
    if (left <= 0.0) {
        addDeadBlock(object.name, t);
        // A destroyed block yields its strength from before the hit, e.g. strength 3, hit 10 and
        // defence 2 leave −5 and yield 3.
        result.value = strength;
    } else {
        result.value = impact - defence;
    }
    return result;
}

double ContactListener::blockScore() const {
    lua::LuaTable scores = m_game.findTable("scoreTable");
    // Missing tables read as a score of 0.
    lua::LuaTable blocks = scores.isValid() ? scores.findTable("blocks") : lua::LuaTable();
    return blocks.isValid() ? blocks.getDouble("score") : 0.0;
}

void ContactListener::addBlockScore(double damage, double before) {
    lua::LuaTable scores = m_game.findTable("scoreTable");
    lua::LuaTable blocks = scores.isValid() ? scores.findTable("blocks") : lua::LuaTable();
    // Damage that cannot be scored is the game's fault, not a reason to drop
    // the score without a word.
    if (!blocks.isValid())
        throw lang::LuaException(
            lang::Format("Block damage cannot be scored: the game object has no table scoreTable.blocks"));
    // Example: damage 13.7 and before 100 give 13 × 10 + 100 = 230. Because the new score is
    // written from before, any change blockCollision made to the score in between is replaced.
    blocks.setNumber("score", std::floor(damage) * SCORE_PER_DAMAGE + before);
}

void ContactListener::blocks(RenderObjectData& a, RenderObjectData& b) {
    lang::String setA = stringField(a.table, "damageFactors");
    lang::String setB = stringField(b.table, "damageFactors");
    lang::String materialA = stringField(a.table, "material");
    lang::String materialB = stringField(b.table, "material");
    double multA = 1.0; // A's set, applied to B
    double multB = 1.0; // B's set, applied to A
    // Each set is looked up with the other object's material, and stays at 1 when no factor is
    // found.
    factor(setA, "damageMultiplier", materialB, &multA);
    factor(setB, "damageMultiplier", materialA, &multB);

    // Relative momentum of the pair. Example: masses 2 and 1 with velocities (5,0) and (−5,0) give
    // momentum (15,0) and impact 1.5.
    b2Vec2 momentum = a.body->GetMass() * a.body->GetLinearVelocity() - b.body->GetMass() * b.body->GetLinearVelocity();
    double impact = momentum.Length() / m_impactDivisor;
    // Read before damage and callbacks, so that addBlockScore adds to this value.
    double score = blockScore();

    // Each block is damaged with the multiplier taken from the other block's set.
    Damage damageA = damageBlock(a, impact, multB);
    Damage damageB = damageBlock(b, impact, multA);

    float wobble = std::min(static_cast<float>(impact) * WOBBLE_PER_IMPACT, WOBBLE_MAX);
    if (b.wobbleGain > 0.0f)
        startWobble(b, wobble);
    if (a.wobbleGain > 0.0f)
        startWobble(a, wobble);

    // False only when both blocks were shielded; a block without strength counts as not shielded.
    bool damaged = !(damageA.shielded && damageB.shielded);
    m_game.call("blockCollision", a.name, b.name, impact, damaged, false);

    double sum = damageA.value + damageB.value;
    // Nothing is scored unless the total is positive, so scoreTable.blocks is only required when
    // there is something to add.
    if (sum > 0.0)
        addBlockScore(sum, score);
}

void ContactListener::projectileHitsObject(b2Contact* contact, RenderObjectData& p, RenderObjectData& o) {
    lang::String set = stringField(p.table, "damageFactors");
    lang::String material = stringField(o.table, "material");
    // Only a real true: a truthy value of another type takes the pending path.
    bool legacy = p.table.isValid() && p.table.typeOf("useLegacyCollisionPath") == lua::LuaType::Boolean &&
                  p.table.getBoolean("useLegacyCollisionPath");
    double d = 1.0;
    double s = 1.0;
    // Both factors come from the projectile's set against the object's material.
    factor(set, "damageMultiplier", material, &d);
    factor(set, "velocityMultiplier", material, &s);

    b2Body* pb = p.body;
    float massP = pb->GetMass();
    b2Vec2 velocityP = pb->GetLinearVelocity();
    // Only the projectile's momentum is scaled by d. Example: d 2, mass 1 and velocity (10,0)
    // against a resting object give impact 2.
    b2Vec2 momentum = static_cast<float>(d) * massP * velocityP - o.body->GetMass() * o.body->GetLinearVelocity();
    double impact = momentum.Length() / m_impactDivisor;

    double damage = 0.0;
    // Here the strength is read from objects.world by name, not from the object's own table as in
    // blocks.
    lua::LuaTable t = m_objects.getTable("world").findTable(o.name);
    double strength = 0.0;
    if (t.isValid() && t.findNumber("strength", &strength)) {
        double defence = 0.0;
        t.findNumber("defence", &defence);
        // Example: strength 5, defence 1 and impact 8 give damage 7, leaving −2, so the object
        // breaks and damage is reported as 5.
        damage = impact - defence;
        if (damage > 0.0) {
            double left = strength - damage;
            t.setNumber("strength", left);
            if (left <= 0.0) {
                addDeadBlock(o.name, t);
                passThrough(contact, p, impact, strength, left, s, legacy);
                damage = strength;
            }
        }
    }

    float wobble = std::min(static_cast<float>(impact) * WOBBLE_PER_IMPACT, WOBBLE_MAX);
    // The projectile always wobbles, whatever its noBulletHitWobble; the other object wobbles only
    // with a positive gain.
    startWobble(p, wobble);
    if (o.wobbleGain > 0.0f)
        startWobble(o, wobble);

    m_game.call("birdCollision", p.name, o.name, impact, std::floor(damage));
}

// The projectile flies on with what the broken object left of its impact, and
// the object it broke gives no collision response.
void ContactListener::passThrough(b2Contact* contact, RenderObjectData& p, double impact, double strength, double left,
                                  double velocityFactor, bool legacy) {
    b2Body* body = p.body;
    b2Vec2 velocity = body->GetLinearVelocity();
    float mass = body->GetMass();
    // impact > 0 here unless defence is negative; a zero impact keeps the
    // (zero) relative speed as it is.
    double f = 1.0;
    if (legacy) {
        // Example: left −0.1, mass 1 and impact 4 give f = min(1, 0.1 / 4 × 10 × 1.75) = 0.4375.
        if (impact > 0.0 && mass > 0.0f)
            f = std::min(1.0, (-left / mass) / impact * m_impactDivisor * LEGACY_PASS_FACTOR);
        // Allowed inside the step: only the velocity changes.
        body->SetLinearVelocity(static_cast<float>(f) * velocity);
    } else {
        if (impact > 0.0)
            f = std::min(1.0, (impact - strength) / impact * velocityFactor);
        // Here the velocity is only recorded on the object; it is not set on the body.
        p.pendingVelocity = true;
        p.pendingVelocityX = static_cast<float>(f) * velocity.x;
        p.pendingVelocityY = static_cast<float>(f) * velocity.y;
    }
    // Disabling the contact stops Box2D from resolving this collision, so the projectile does not
    // bounce off the object it broke.
    contact->SetEnabled(false);
}
