/*
 * Turns one Lua particle definition into native fields once, then maps its sprite names to
 * registry sprites whenever an emission asks. read converts the four angles from degrees and sizes
 * resolved to the sprite list, so resolveSprites can assign entry i directly. resolveSprites
 * returns false for an empty list or any unknown name. It writes only the first such failure to
 * the debug output, because m_reported is set and never cleared.
 */
#include "gamelayer/drawing/ParticleSystemData.h"

#include "game/Sprite.h"
#include "game/SpriteProvider.h"
#include "lang/Debug.h"
#include "lua/LuaTable.h"

namespace {

// pi / 180 in single precision.
const float RADIANS_PER_DEGREE = 0.017453292f;

} // namespace

// The keys are read in one fixed order, sprites last.
lang::Ptr<ParticleSystemData> ParticleSystemData::read(const lang::String& name, const lua::LuaTable& entry) {
    lang::Ptr<ParticleSystemData> d = new ParticleSystemData();
    d->name = name;
    // getBoolean is only consulted when the value really is a boolean, so a missing key or any
    // other type gives false.
    d->ignoreLimits = entry.typeOf("ignoreLimits") == lua::LuaType::Boolean && entry.getBoolean("ignoreLimits");
    d->gravityX = entry.getNumber("gravityX");
    d->gravityY = entry.getNumber("gravityY");
    d->minVel = entry.getNumber("minVel");
    d->maxVel = entry.getNumber("maxVel");
    d->minAngleVel = entry.getNumber("minAngleVel");
    d->maxAngleVel = entry.getNumber("maxAngleVel");
    d->minScaleBegin = entry.getNumber("minScaleBegin");
    d->maxScaleBegin = entry.getNumber("maxScaleBegin");
    d->minScaleEnd = entry.getNumber("minScaleEnd");
    d->maxScaleEnd = entry.getNumber("maxScaleEnd");
    d->minAngleEmitter = entry.getNumber("minAngleEmitter") * RADIANS_PER_DEGREE;
    d->maxAngleEmitter = entry.getNumber("maxAngleEmitter") * RADIANS_PER_DEGREE;
    d->minAngle = entry.getNumber("minAngle") * RADIANS_PER_DEGREE;
    d->maxAngle = entry.getNumber("maxAngle") * RADIANS_PER_DEGREE;
    d->lifeTime = entry.getNumber("lifeTime");
    d->emitAreaScaleX = entry.getNumber("emitAreaScaleX", 1.0f);
    d->emitAreaScaleY = entry.getNumber("emitAreaScaleY", 1.0f);
    lang::String animation;
    // Only the exact text "lifeTime" animates; a missing key or any other text leaves each
    // particle on one sprite.
    d->animated = entry.findString("animation", &animation) && animation == "lifeTime";

    lua::LuaTable sprites = entry.getTable("sprites");
    int count = sprites.size();
    d->sprites.reserve(count);
    // Lua lists are 1-based, so entry i lands at index i - 1.
    for (int i = 1; i <= count; ++i)
        d->sprites.add(sprites.getString(i));
    d->resolved.resize(count);
    return d;
}

bool ParticleSystemData::resolveSprites(game::SpriteProvider* provider) {
    // The first index that fails to resolve, or -1 when none does. With {"a", "b", "c"} and "b"
    // unknown, missing is 1 and "b" is reported, while "c" is still resolved.
    int missing = -1;
    for (int i = 0; i < sprites.size(); ++i) {
        // Without a registry every entry stays null, so a non-empty list fails at index 0.
        resolved[i] = provider ? provider->getSprite(sprites[i]) : nullptr;
        if (!resolved[i] && missing < 0)
            missing = i;
    }
    if (!sprites.empty() && missing < 0)
        return true;
    // Later failures stay silent, even when a different sprite is the cause.
    if (!m_reported) {
        m_reported = true;
        if (sprites.empty())
            lang::debugPrint("Particle effect %s has no sprites; it emits nothing\n", name.c_str());
        else
            lang::debugPrint("Particle effect %s names sprite %s, which is not loaded; it emits nothing\n",
                             name.c_str(), sprites[missing].c_str());
    }
    return false;
}
