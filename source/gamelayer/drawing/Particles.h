// The game's sprite particles: impacts, trails and menu sparkles. Scripts
// start an effect by name with particles.addParticles; its definition is read
// once from particleTable.particles. All live particles share one list; the
// mode of an update or a draw decides whether they behave as in-game particles
// (game pixels, camera and zoom, removed below the ground line y = 0) or as
// menu particles (screen pixels). The script functions are listed in
// ParticlesBinding; GameLua registers them on the scripts' `particles` table.
#pragma once

#include "game/Sprite.h"
#include "gamelayer/drawing/ParticleSystemData.h"
#include "lang/Array.h"
#include "lang/Hashtable.h"
#include "lang/String.h"
#include "lua/LuaTable.h"

#include <cstdint>

namespace game {
class SpriteProvider;
}
namespace gr {
class Context;
}

class GameView;

// One live particle, held by value in the list.
struct ParticleData {
    // Game pixels in-game, screen pixels in menus; velocities per second.
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    // Radians, and radians per second.
    float angle = 0, angularVelocity = 0;
    float scaleBegin = 0, scaleEnd = 0, scale = 0;
    // Seconds.
    float age = 0, lifeTime = 0;
    // 1-based entry of the definition's sprites that is shown.
    int32_t frame = 1;
    bool animated = false;
    // Owned by the definition cache, which outlives every particle.
    const ParticleSystemData* definition = nullptr;
    // Held, so that releasing a sprite sheet cannot leave a particle drawing
    // from freed memory.
    lang::Ptr<game::Sprite> sprite;

    const lang::String& effectName() const { return definition->name; }
    const lang::String& spriteName() const { return definition->sprites[frame - 1]; }
};

class Particles {
public:
    enum Mode { IN_GAME, MENU };
    // A request that would take the list past this many is halved.
    static constexpr int HALVING_THRESHOLD = 40;
    static constexpr int MAX_LIVE = 125;
    // Menu motion is scaled by the screen height over this one.
    static constexpr float MENU_REFERENCE_HEIGHT = 768.0f;

    // u in [0, 1); each emitted particle draws eight or nine in a fixed order.
    using RandomSource = float (*)();

    // game is the game object's table, on which `particleTable` is looked up;
    // view gives the camera of in-game drawing and its switch; sprites may be
    // null (then no effect finds its sprites). Everything given must outlive
    // this object.
    Particles(const lua::LuaTable& game, const GameView& view, gr::Context* context, game::SpriteProvider* sprites);
    ~Particles();

    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    // Emits ceil(count) particles of the effect (after the limits) in a
    // rectangle areaWidth x areaHeight centred on (x, y) and turned by angle
    // (radians). An effect whose table is missing throws LuaException and
    // emits nothing; one whose sprites are missing emits nothing and says so
    // once on the debug output.
    void addParticles(lang::String name, float count, float x, float y, float areaWidth, float areaHeight, float angle);

    // Ages, removes and moves every particle in mode.
    void update(float dt, Mode mode);
    // Draws every particle through the context's 2D state, then resets the
    // state to its defaults. In-game drawing takes the view's camera and zoom;
    // menu drawing keeps the caller's translation and scales by menuScale.
    void drawInGame();
    void drawMenu();
    // The game object's drawParticlesNative: drawInGame while the view lets the
    // game pass draw particles.
    void drawInGameWhenEnabled();
    void updateMenu(float dt) { update(dt, MENU); }
    // Empties the list; the definitions stay cached.
    void clear();
    void setMenuScale(float scale) { m_menuScale = scale; }
    // The registry sprite names resolve through (null: none is known).
    void setSprites(game::SpriteProvider* sprites) { m_sprites = sprites; }

    float menuScale() const { return m_menuScale; }
    const lang::Array<ParticleData>& liveParticles() const { return m_live; }
    int cachedDefinitionCount() const { return m_definitions.size(); }
    // Tests replay chosen draws; the default is the engine's rand() source.
    void setRandomSource(RandomSource random) { m_random = random; }

private:
    lua::LuaTable m_game;
    const GameView& m_view;
    gr::Context* m_context;
    game::SpriteProvider* m_sprites;
    float m_menuScale = 1.0f;
    lang::Array<ParticleData> m_live;
    lang::Hashtable<lang::String, lang::Ptr<ParticleSystemData>> m_definitions;
    RandomSource m_random;

    ParticleSystemData& definition(const lang::String& name);
    void emitOne(ParticleSystemData& d, float x, float y, float areaWidth, float areaHeight, float s, float c);
    void advance(ParticleData& p, float dt, float motion);
    void draw(Mode mode);
};
