// Contact handling of the physics world: the filter that keeps switched-off
// and ghost objects apart, and the begin-contact rules that turn impacts into
// damage, destroyed objects, pass-through speed, wobble and block score, and
// tell the scripts through birdCollision and blockCollision.
//
// Box2D calls both from inside the world's Step with the world locked: nothing
// here creates or destroys bodies. Destruction is only requested (`strength`,
// `deadBlocks`); the scripts' removeBlocks does it after the step.
#pragma once

#include "lua/LuaTable.h"

#include <box2d/box2d.h>

#include <exception>

class RenderObjectData;
class WorldObjects;

class ContactListener : public b2ContactListener, public b2ContactFilter {
public:
    // Wobble amplitude per unit of impact, and its ceiling.
    static constexpr float WOBBLE_PER_IMPACT = 0.02f;
    static constexpr float WOBBLE_MAX = 0.1f;
    // Pass-through factor of the legacy rule.
    static constexpr float LEGACY_PASS_FACTOR = 1.75f;
    // Block score per whole unit of damage.
    static constexpr int SCORE_PER_DAMAGE = 10;

    // game is the game object's table (callbacks, blockTable, scoreTable,
    // deadBlocks); objects its `objects` table.
    ContactListener(WorldObjects& world, const lua::LuaTable& game, const lua::LuaTable& objects);

    ContactListener(const ContactListener&) = delete;
    ContactListener& operator=(const ContactListener&) = delete;

    // Where destroyed objects go; while none is bound, the game object's
    // `deadBlocks` field.
    void setDeadBlocks(const lua::LuaTable& deadBlocks) { m_deadBlocks = deadBlocks; }
    // Raised for the whole of level loading: contacts change nothing then.
    void setLoading(bool loading) { m_loading = loading; }
    bool isLoading() const { return m_loading; }

    float impactDivisor() const { return m_impactDivisor; }

    // A script error inside birdCollision or blockCollision cannot unwind
    // through Box2D's Step (the world would stay locked for good), so it is kept
    // and the rest of the step's contacts are ignored. The step's caller
    // rethrows it here once Step has returned.
    void rethrowPendingError();

    // b2ContactFilter
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
    // b2ContactListener
    void BeginContact(b2Contact* contact) override;

private:
    struct Damage {
        bool shielded = false;
        double value = 0.0;
    };

    WorldObjects& m_world;
    lua::LuaTable m_game;
    lua::LuaTable m_objects;
    lua::LuaTable m_deadBlocks;
    bool m_loading = false;
    // Relates momentum to impact; fixed for the life of the game.
    const float m_impactDivisor = 10.0f;
    std::exception_ptr m_pendingError;

    void projectiles(RenderObjectData& a, RenderObjectData& b);
    void blocks(RenderObjectData& a, RenderObjectData& b);
    void projectileHitsObject(b2Contact* contact, RenderObjectData& projectile, RenderObjectData& other);
    void passThrough(b2Contact* contact, RenderObjectData& projectile, double impact, double strength, double left,
                     double velocityFactor, bool legacy);

    // Damage to object from an impact scaled by multiplier, against its table.
    Damage damageBlock(RenderObjectData& object, double impact, double multiplier);
    // The game object's blockTable.damageFactors[set][kind][material] when it
    // is a number; the scripts may replace blockTable at any time.
    bool factor(const lang::String& set, const char* kind, const lang::String& material, double* value) const;
    // Adds floor(damage) × SCORE_PER_DAMAGE to scoreTable.blocks.score as it
    // was read before the contact (`before`).
    void addBlockScore(double damage, double before);
    double blockScore() const;
    void addDeadBlock(const lang::String& name, const lua::LuaTable& table);
    static void startWobble(RenderObjectData& object, float amplitude);
};
