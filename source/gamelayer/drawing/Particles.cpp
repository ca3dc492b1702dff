#include "gamelayer/drawing/Particles.h"

#include "game/Anchor.h"
#include "game/SpriteProvider.h"
#include "gamelayer/drawing/GameView.h"
#include "gr/Context.h"
#include "lang/math/Random.h"

#include <cmath>

Particles::Particles(const lua::LuaTable& game, const GameView& view, gr::Context* context,
                     game::SpriteProvider* sprites)
    : m_game(game), m_view(view), m_context(context), m_sprites(sprites), m_random(&math::randomUnit) {
    // Emission never grows the list past its limit, so it never allocates.
    m_live.reserve(MAX_LIVE);
}

Particles::~Particles() = default;

ParticleSystemData& Particles::definition(const lang::String& name) {
    if (lang::Ptr<ParticleSystemData>* cached = m_definitions.find(name))
        return **cached;
    lua::LuaTable entry = m_game.getTable("particleTable").getTable("particles").getTable(name);
    lang::Ptr<ParticleSystemData> read = ParticleSystemData::read(name, entry);
    m_definitions[name] = read;
    return *read;
}

void Particles::addParticles(lang::String name, float count, float x, float y, float areaWidth, float areaHeight,
                             float angle) {
    // Both modes count against the limits.
    const float live = static_cast<float>(m_live.size());
    if (live + count > HALVING_THRESHOLD)
        count *= 0.5f;
    if (live + count > MAX_LIVE)
        count = MAX_LIVE - live;
    ParticleSystemData& d = definition(name);
    // Written so that a count that is not a number emits nothing too.
    if (!(count > 0))
        return;
    if (!d.resolveSprites(m_sprites))
        return;
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const int total = static_cast<int>(std::ceil(count));
    for (int i = 0; i < total; ++i)
        emitOne(d, x, y, areaWidth, areaHeight, s, c);
}

// The draws come in a fixed order, one u each; the emission angle turns only
// the area, never the velocity or the particle's own rotation.
void Particles::emitOne(ParticleSystemData& d, float x, float y, float areaWidth, float areaHeight, float s, float c) {
    ParticleData p;
    const float ox = (m_random() - 0.5f) * areaWidth * d.emitAreaScaleX;
    const float oy = (m_random() - 0.5f) * areaHeight * d.emitAreaScaleY;
    p.x = x + c * ox - s * oy;
    p.y = y + s * ox + c * oy;
    const float direction = d.minAngleEmitter + (d.maxAngleEmitter - d.minAngleEmitter) * m_random();
    const float speed = d.minVel + (d.maxVel - d.minVel) * m_random();
    p.vx = std::cos(direction) * speed;
    p.vy = std::sin(direction) * speed;
    p.angle = d.minAngle + (d.maxAngle - d.minAngle) * m_random();
    p.angularVelocity = d.minAngleVel + (d.maxAngleVel - d.minAngleVel) * m_random();
    p.scaleBegin = d.minScaleBegin + (d.maxScaleBegin - d.minScaleBegin) * m_random();
    p.scaleEnd = d.minScaleEnd + (d.maxScaleEnd - d.minScaleEnd) * m_random();
    int index = 0;
    if (!d.animated) {
        const int n = d.sprites.size();
        index = static_cast<int>(static_cast<float>(n) * m_random());
        if (index >= n)
            index = n - 1;
    }
    p.frame = index + 1;
    p.scale = p.scaleBegin;
    p.lifeTime = d.lifeTime;
    p.definition = &d;
    p.animated = d.animated;
    p.sprite = d.resolved[index];
    m_live.add(std::move(p));
}

void Particles::update(float dt, Mode mode) {
    const float motion = mode == MENU ? static_cast<float>(m_context->height()) / MENU_REFERENCE_HEIGHT : 1.0f;
    // One pass that keeps the survivors in order, moving each down once.
    int kept = 0;
    const int count = m_live.size();
    for (int i = 0; i < count; ++i) {
        ParticleData& p = m_live[i];
        p.age += dt;
        if (p.lifeTime < p.age)
            continue;
        // In-game particles end at the ground line.
        if (mode == IN_GAME && p.y > 0)
            continue;
        advance(p, dt, motion);
        if (kept != i)
            m_live[kept] = std::move(p);
        ++kept;
    }
    m_live.resize(kept);
}

void Particles::advance(ParticleData& p, float dt, float motion) {
    const ParticleSystemData& d = *p.definition;
    p.vx += d.gravityX * dt;
    p.vy += d.gravityY * dt;
    p.x += p.vx * dt * motion;
    p.y += p.vy * dt * motion;
    p.angle += p.angularVelocity * dt;
    // A particle without a life span is at its end (0 / 0 would be no number).
    const float t = p.lifeTime > 0 ? p.age / p.lifeTime : 1.0f;
    p.scale = p.scaleBegin + (p.scaleEnd - p.scaleBegin) * t;
    if (!p.animated)
        return;
    const int n = d.sprites.size();
    int k = static_cast<int>(std::ceil(t * static_cast<float>(n)));
    k = k < 1 ? 1 : (k > n ? n : k);
    if (k == p.frame)
        return;
    // A sprite that is gone keeps the particle on its last one until it is back.
    game::Sprite* next = m_sprites ? m_sprites->getSprite(d.sprites[k - 1]) : nullptr;
    if (next) {
        p.sprite = next;
        p.frame = k;
    }
}

void Particles::draw(Mode mode) {
    gr::DrawState2D* state = m_context->get2DState();
    const float zoom = m_view.worldScale();
    const float left = m_view.topLeftX();
    const float top = m_view.topLeftY();
    for (const ParticleData& p : m_live) {
        const float s = mode == IN_GAME ? p.scale : m_menuScale * p.scale;
        // Nothing to see at scale 0, and positions are divided by it.
        if (!p.sprite || s == 0 || !std::isfinite(s))
            continue;
        if (mode == IN_GAME) {
            // The pivot lands at ((x - left) * zoom, (y - top) * zoom), drawn zoom * s times its size.
            state->translation[0] = -left / s;
            state->translation[1] = -top / s;
            state->scale[0] = state->scale[1] = zoom * s;
        } else {
            state->scale[0] = state->scale[1] = s;
        }
        state->setRotation(p.angle);
        state->pivot[0] = static_cast<float>(p.sprite->pivotX());
        state->pivot[1] = static_cast<float>(p.sprite->pivotY());
        p.sprite->draw(m_context, p.x / s, p.y / s, game::VPIVOT, game::HPIVOT);
    }
    const gr::DrawState2D defaults;
    m_context->set2DState(&defaults);
}

void Particles::drawInGame() { draw(IN_GAME); }

void Particles::drawMenu() { draw(MENU); }

void Particles::drawInGameWhenEnabled() {
    if (m_view.inGameParticlesEnabled())
        draw(IN_GAME);
}

void Particles::clear() { m_live.clear(); }
