// Impacts, damage, destruction, pass-through and block score.
#include "gamelayer/ContactListener.h"

#include "gamelayer/LuaStackGuard.h"
#include "gamelayer/RenderObjectData.h"
#include "gamelayer/WorldObjects.h"
#include "lua/LuaState.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The fixture's user-data pointer is read as its RenderObjectData record. A fixture without one
// gives null, which each callback treats as an ordinary collision or ignores.
RenderObjectData* recordOf(b2Fixture* fixture) {
    return reinterpret_cast<RenderObjectData*>(fixture->GetUserData().pointer);
}

// Ghosts are blocked by immovable material, holtbird ash and any bullet.
bool blocksGhosts(const RenderObjectData& object) {
    return object.materialKind == MATERIAL_IMMOVABLE || object.materialKind == MATERIAL_HOLTBIRD_ASH ||
           object.bullet;
}

// The string under key of the table at index, or an empty String.
lang::String stringField(lua_State* L, int table, const char* key) {
    // The value pushed by lua_getfield is popped whatever its type, so the stack ends as it began.
    // The explicit length keeps embedded zero bytes.
    lua_getfield(L, table, key);
    lang::String value;
    if (lua_type(L, -1) == LUA_TSTRING) {
        size_t length = 0;
        const char* s = lua_tolstring(L, -1, &length);
        value = lang::String(s, static_cast<int>(length));
    }
    lua_pop(L, 1);
    return value;
}

bool numberField(lua_State* L, int table, const char* key, double* value) {
    lua_getfield(L, table, key);
    // Only LUA_TNUMBER counts, so numeric strings are refused; on false *value is untouched and
    // the caller's default stands.
    bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
    if (isNumber)
        *value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return isNumber;
}

} // namespace

ContactListener::ContactListener(WorldObjects& world, const lua::LuaTable& game, const lua::LuaTable& objects)
    : m_world(world), m_game(game), m_objects(objects) {}

// Errors raised inside BeginContact are stored instead of crossing the physics step. This rethrows
// the stored error once and clears it, so contacts are handled again afterwards.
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
    if (!a || !b)
        return true;
    // Turning collision off on either record stops the pair colliding, before any ghost rule
    // applies.
    if (!a->collisionEnabled || !b->collisionEnabled)
        return false;
    // Ghosts pass through everything except the level's frame and the birds.
    if ((a->ghost && blocksGhosts(*b)) || (b->ghost && blocksGhosts(*a)))
        return false;
    return true;
}

void ContactListener::BeginContact(b2Contact* contact) {
    // Contacts are ignored while loading, while editing, or while an error is still pending, so at
    // most one error waits for rethrowPendingError.
    if (m_loading || m_world.isEditing() || m_pendingError)
        return;
    RenderObjectData* a = recordOf(contact->GetFixtureA());
    RenderObjectData* b = recordOf(contact->GetFixtureB());
    if (!a || !b)
        return;
    try {
        // Two bullets, two non-bullets, or a mixed pair, where the bullet is always passed first.
        if (a->bullet && b->bullet)
            projectiles(*a, *b);
        else if (!a->bullet && !b->bullet)
            blocks(*a, *b);
        else if (a->bullet)
            projectileHitsObject(contact, *a, *b);
        else
            projectileHitsObject(contact, *b, *a);
    } catch (...) {
        m_pendingError = std::current_exception();
    }
}

void ContactListener::startWobble(RenderObjectData& object, float amplitude) {
    // A wobble starts only when the new amplitude beats the current one, so a weak hit never cuts
    // short a stronger wobble.
    if (object.wobbleAmplitude < amplitude) {
        object.wobbleStartAmplitude = amplitude;
        object.wobbleActive = true;
    }
}

void ContactListener::projectiles(RenderObjectData& a, RenderObjectData& b) {
    const b2Body* faster = a.body;
    // The faster body is chosen by squared speed, and a tie goes to b. Impact is speed times mass
    // over m_impactDivisor; for example speed 10, mass 2 and divisor 4 give 5.
    if (b.body->GetLinearVelocity().LengthSquared() >= a.body->GetLinearVelocity().LengthSquared())
        faster = b.body;
    float impact = faster->GetLinearVelocity().Length() * faster->GetMass() / m_impactDivisor;
    float wobble = std::min(impact * WOBBLE_PER_IMPACT, WOBBLE_MAX);
    if (!a.noBulletHitWobble)
        startWobble(a, wobble);
    if (!b.noBulletHitWobble)
        startWobble(b, wobble);
    // Projectile pairs always report zero damage.
    m_game.call("birdCollision", a.name, b.name, impact, 0.0);
}

bool ContactListener::factor(const lang::String& set, const char* kind, const lang::String& material,
                             double* value) const {
    if (set.empty() || !m_blockTable.isValid())
        return false;
    // The guard restores the stack on every early return. The lookup walks
    // damageFactors[set][kind][material], and any missing level returns false with *value
    // unchanged.
    lua_State* L = m_world.luaState()->state();
    LuaStackGuard guard(L);
    m_blockTable.pushTable();
    lua_getfield(L, -1, "damageFactors");
    if (!lua_istable(L, -1))
        return false;
    lua_pushlstring(L, set.c_str(), static_cast<size_t>(set.length()));
    lua_gettable(L, -2);
    if (!lua_istable(L, -1))
        return false;
    lua_getfield(L, -1, kind);
    if (!lua_istable(L, -1))
        return false;
    lua_pushlstring(L, material.c_str(), static_cast<size_t>(material.length()));
    lua_gettable(L, -2);
    if (lua_type(L, -1) != LUA_TNUMBER)
        return false;
    *value = lua_tonumber(L, -1);
    return true;
}

void ContactListener::addDeadBlock(const lang::String& name, const lua::LuaTable& table) {
    // The cached table is preferred, then the game's "deadBlocks" if it is a table; with neither,
    // the death goes unrecorded.
    if (m_deadBlocks.isValid()) {
        m_deadBlocks.setTable(name, table);
    } else if (m_game.isTable("deadBlocks")) {
        m_game.getTable("deadBlocks").setTable(name, table);
    }
}

ContactListener::Damage ContactListener::damageBlock(RenderObjectData& object, double impact, double multiplier) {
    Damage result;
    lua_State* L = m_world.luaState()->state();
    LuaStackGuard guard(L);
    object.table.pushTable();
    const int t = lua_gettop(L);
    double strength = 0.0;
    // A block without a numeric strength takes no damage, is not shielded and reports 0.
    if (!lua_istable(L, t) || !numberField(L, t, "strength", &strength))
        return result;
    double defence = 0.0;
    numberField(L, t, "defence", &defence);
    double hit = impact * multiplier;
    // Example: impact 10, multiplier 1.5, defence 4 and strength 20 give hit 15, leave 9 and
    // report 6, because the report uses the unmultiplied impact. With strength 8 the result is -3,
    // so the block dies and reports 8.
    if (defence > hit) {
        result.shielded = true;
        return result;
    }
    double left = strength - (hit - defence);
    lua_pushnumber(L, left);
    lua_setfield(L, t, "strength");
    if (left <= 0.0) {
        addDeadBlock(object.name, object.table);
        result.value = strength;
    } else {
        result.value = impact - defence;
    }
    return result;
}

void ContactListener::blocks(RenderObjectData& a, RenderObjectData& b) {
    lua_State* L = m_world.luaState()->state();
    lang::String setA, setB, materialA, materialB;
    {
        LuaStackGuard guard(L);
        a.table.pushTable();
        if (lua_istable(L, -1)) {
            setA = stringField(L, -1, "damageFactors");
            materialA = stringField(L, -1, "material");
        }
        b.table.pushTable();
        if (lua_istable(L, -1)) {
            setB = stringField(L, -1, "damageFactors");
            materialB = stringField(L, -1, "material");
        }
    }
    double multA = 1.0;  // A's set, applied to B
    double multB = 1.0;  // B's set, applied to A
    factor(setA, "damageMultiplier", materialB, &multA);
    factor(setB, "damageMultiplier", materialA, &multB);

    // Impact comes from the difference of the two momenta, so two blocks carrying equal momentum
    // in the same direction give zero.
    b2Vec2 momentum = a.body->GetMass() * a.body->GetLinearVelocity() - b.body->GetMass() * b.body->GetLinearVelocity();
    double impact = momentum.Length() / m_impactDivisor;

    double score = 0.0;
    lua::LuaTable blockScore;
    if (m_game.isTable("scoreTable")) {
        lua::LuaTable scoreTable = m_game.getTable("scoreTable");
        if (scoreTable.isTable("blocks")) {
            blockScore = scoreTable.getTable("blocks");
            // The previous score is read before any damage, so the update below adds to it.
            score = blockScore.getDouble("score");
        }
    }

    // Each block is damaged with the other block's multiplier, as multA and multB are named.
    Damage damageA = damageBlock(a, impact, multB);
    Damage damageB = damageBlock(b, impact, multA);

    float wobble = std::min(static_cast<float>(impact) * WOBBLE_PER_IMPACT, WOBBLE_MAX);
    if (b.wobbleGain > 0.0f)
        startWobble(b, wobble);
    if (a.wobbleGain > 0.0f)
        startWobble(a, wobble);

    // The collision counts as damaging unless both blocks were shielded; a block without strength
    // is not shielded.
    bool damaged = !(damageA.shielded && damageB.shielded);
    m_game.call("blockCollision", a.name, b.name, impact, damaged, false);

    double sum = damageA.value + damageB.value;
    // Only whole points of damage score. For example, damage 6 plus 0.7 adds 6 times
    // SCORE_PER_DAMAGE, and only when scoreTable.blocks exists.
    if (sum > 0.0 && blockScore.isValid())
        blockScore.setNumber("score", std::floor(sum) * SCORE_PER_DAMAGE + score);
}

void ContactListener::projectileHitsObject(b2Contact* contact, RenderObjectData& p, RenderObjectData& o) {
    lua_State* L = m_world.luaState()->state();
    lang::String set, material;
    bool legacy = false;
    {
        LuaStackGuard guard(L);
        p.table.pushTable();
        if (lua_istable(L, -1)) {
            set = stringField(L, -1, "damageFactors");
            lua_getfield(L, -1, "useLegacyCollisionPath");
            // Legacy mode is on only for a boolean true; any other value, including a truthy
            // non-boolean, means off.
            legacy = lua_isboolean(L, -1) && lua_toboolean(L, -1);
            lua_pop(L, 1);
        }
        o.table.pushTable();
        if (lua_istable(L, -1))
            material = stringField(L, -1, "material");
    }
    double d = 1.0;
    double s = 1.0;
    factor(set, "damageMultiplier", material, &d);
    factor(set, "velocityMultiplier", material, &s);

    b2Body* pb = p.body;
    float massP = pb->GetMass();
    b2Vec2 velocityP = pb->GetLinearVelocity();
    // Only the projectile's momentum is scaled by the damage multiplier d; the object's is used as
    // it is.
    b2Vec2 momentum = static_cast<float>(d) * massP * velocityP - o.body->GetMass() * o.body->GetLinearVelocity();
    double impact = momentum.Length() / m_impactDivisor;

    double damage = 0.0;
    {
        LuaStackGuard guard(L);
        lua::LuaTable world = m_objects.getTable("world");
        world.pushTable();
        lua_pushlstring(L, o.name.c_str(), static_cast<size_t>(o.name.length()));
        lua_gettable(L, -2);
        const int t = lua_gettop(L);
        double strength = 0.0;
        // Strength and defence come from objects.world[o.name], not from o.table as in blocks.
        if (lua_istable(L, t) && numberField(L, t, "strength", &strength)) {
            double defence = 0.0;
            numberField(L, t, "defence", &defence);
            damage = impact - defence;
            if (damage > 0.0) {
                double left = strength - damage;
                lua_pushnumber(L, left);
                lua_setfield(L, t, "strength");
                if (left <= 0.0) {
                    lua::LuaTable table(m_world.luaState(), t);
                    addDeadBlock(o.name, table);
                    // The projectile flies on with what the broken object left
                    // of its impact. impact > 0 here unless defence is negative;
                    // a zero impact keeps the (zero) relative speed as it is.
                    double f = 1.0;
                    // Legacy mode scales by min(1, (-left / massP) / impact * m_impactDivisor *
                    // LEGACY_PASS_FACTOR), and a massless projectile keeps its full velocity.
                    if (legacy) {
                        if (impact > 0.0 && massP > 0.0f)
                            f = std::min(1.0, (-left / massP) / impact * m_impactDivisor * LEGACY_PASS_FACTOR);
                        // Allowed inside the step: only the velocity changes.
                        pb->SetLinearVelocity(static_cast<float>(f) * velocityP);
                    } else {
                        // Example: impact 10, strength 4 and s 1 give f 0.6. The scaled velocity
                        // is stored on the record instead of being set here.
                        if (impact > 0.0)
                            f = std::min(1.0, (impact - strength) / impact * s);
                        p.pendingVelocity = true;
                        p.pendingVelocityX = static_cast<float>(f) * velocityP.x;
                        p.pendingVelocityY = static_cast<float>(f) * velocityP.y;
                    }
                    // No collision response from what it broke.
                    contact->SetEnabled(false);
                    // Breaking an object reports its strength before the hit, not the excess
                    // impact.
                    damage = strength;
                }
            }
        }
    }

    float wobble = std::min(static_cast<float>(impact) * WOBBLE_PER_IMPACT, WOBBLE_MAX);
    // The projectile always wobbles, whatever noBulletHitWobble says; the object wobbles only when
    // its wobbleGain is positive.
    startWobble(p, wobble);
    if (o.wobbleGain > 0.0f)
        startWobble(o, wobble);

    // Damage is floored before the script sees it, and stays 0 when the object has no numeric
    // strength.
    m_game.call("birdCollision", p.name, o.name, impact, std::floor(damage));
}
