// One game particle effect as the definition file describes it: the entry
// particleTable.particles[name], read once into native values.
#pragma once

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace game {
class Sprite;
class SpriteProvider;
}
namespace lua {
class LuaTable;
}

class ParticleSystemData : public lang::Object {
public:
    // Reads the effect's keys from its table (numbers missing from it read 0;
    // the angles are degrees there and radians here). Throws LuaException when
    // `sprites` is not a table.
    static lang::Ptr<ParticleSystemData> read(const lang::String& name, const lua::LuaTable& entry);

    lang::String name;
    // Entries 1 to n of the `sprites` table, as text.
    lang::Array<lang::String> sprites;
    // The sprites step through the list as a particle ages (`animation` is
    // "lifeTime"); otherwise each particle shows one entry chosen at birth.
    bool animated = false;
    // Game pixels per second (in-game), or screen pixels per second (menus).
    float minVel = 0, maxVel = 0;
    // Radians per second.
    float minAngleVel = 0, maxAngleVel = 0;
    float minScaleBegin = 0, maxScaleBegin = 0;
    float minScaleEnd = 0, maxScaleEnd = 0;
    // Seconds.
    float lifeTime = 0;
    // Pixels per second squared.
    float gravityX = 0, gravityY = 0;
    // Radians: the direction of the velocity, and the particle's own rotation.
    float minAngleEmitter = 0, maxAngleEmitter = 0;
    float minAngle = 0, maxAngle = 0;
    // Read for the effect's authors; it exempts nothing from the limits,
    // which apply before the definition is looked at.
    bool ignoreLimits = false;
    // Factors on the emission area; 1 unless the table gives a number.
    float emitAreaScaleX = 1, emitAreaScaleY = 1;

    // Resolves every entry of sprites through the registry into resolved.
    // False, and a line on the debug output the first time, when the list is
    // empty or names a sprite the registry does not know.
    bool resolveSprites(game::SpriteProvider* provider);
    // The sprites of the last successful resolveSprites, entry by entry.
    lang::Array<game::Sprite*> resolved;

private:
    bool m_reported = false;
};
