/*
 * Draws the game pass and the scripts' composite-sprite and textured-rectangle calls through the
 * context's 2D state, which every method here rewrites in place, so each sets the parts it needs
 * before drawing. drawGame walks the world's z-order lists and hands each object to drawObject.
 * drawObject either queues a textured plain sprite into the masked-image batch or draws its sprite
 * or composite at once. A list that queued anything is flushed before the next list. The script
 * calls resolve names through the registry given to setResources and draw nothing without it.
 */
#include "gamelayer/drawing/GameDrawing.h"

#include "game/Anchor.h"
#include "game/Resources.h"
#include "gamelayer/drawing/GameView.h"
#include "gamelayer/drawing/MaskedImage.h"
#include "gamelayer/drawing/Particles.h"
#include "gamelayer/physics/RenderObjectData.h"
#include "gamelayer/drawing/Trajectories.h"
#include "gamelayer/physics/WorldObjects.h"
#include "gr/Context.h"
#include "gr/Image.h"

GameDrawing::GameDrawing(gr::Context* context, const GameView& view, const WorldObjects& world,
                         const Trajectories& trajectories, MaskedImage& masked)
    : m_context(context), m_view(view), m_world(world), m_trajectories(trajectories), m_masked(masked) {}

void GameDrawing::drawGame() {
    gr::DrawState2D* state = m_context->get2DState();
    bool trailsDrawn = false;
    const auto& lists = m_world.zOrderLists();
    for (auto list = lists.begin(); list != lists.end(); ++list) {
        bool masked = false;
        for (const lang::String& name : list.value()) {
            const RenderObjectData* object = m_world.find(name);
            // Names whose object the world no longer finds are skipped.
            if (!object)
                continue;
            // Camera translation and scale are set again for each object because drawObject
            // rewrites both for the objects it draws itself.
            state->translation[0] = -m_view.topLeftX();
            state->translation[1] = -m_view.topLeftY();
            state->scale[0] = m_view.worldScale();
            state->scale[1] = m_view.worldScale();
            // Once per pass: the trails lie under every bird and character
            // and over everything drawn before the first of them.
            if (!trailsDrawn && (object->bullet || object->isCharacter)) {
                // The previous object left its rotation in the state.
                state->setRotation(0);
                m_trajectories.draw(m_context, m_resources);
                trailsDrawn = true;
            }
            // drawObject comes first so the || never skips drawing an object once masked is
            // already true.
            masked = drawObject(*object) || masked;
        }
        // Flushing at the end of each list keeps the batched objects at their own z order, under
        // the lists drawn after it.
        if (masked)
            m_masked.flush();
    }
    // Particles go last, over every z order.
    if (m_particles && m_view.inGameParticlesEnabled())
        m_particles->drawInGame();
}

bool GameDrawing::drawObject(const RenderObjectData& o) {
    gr::DrawState2D* state = m_context->get2DState();
    const game::Sprite* sprite = o.sprite.get();
    const game::CompoSprite* compo = o.usesCompoSprite ? o.compoSprite.get() : nullptr;
    if (!compo && !sprite)
        return false;
    const float pixels = GameView::PIXELS_PER_UNIT;
    state->setRotation(o.renderAngle);
    state->pivot[0] = static_cast<float>(compo ? compo->originX() : sprite->pivotX());
    state->pivot[1] = static_cast<float>(compo ? compo->originY() : sprite->pivotY());
    // The batch reads translation, scale, rotation and pivot from the state as just set; renderX
    // 3.5 units places the sprite at 70 game pixels.
    if (o.texture && !o.usesCompoSprite) {
        m_masked.addSprite(*sprite, o.renderX * pixels, o.renderY * pixels, o.texture.get());
        return true;
    }
    // A zero scale shows nothing and would divide by zero below.
    if (o.scaleX == 0 || o.scaleY == 0)
        return false;
    const float sign = o.mirrored ? -1.0f : 1.0f;
    state->setRotation(o.drawUnrotated ? 0.0f : sign * o.renderAngle);
    state->scale[0] = sign * m_view.worldScale() * o.scaleX;
    state->scale[1] = m_view.worldScale() * o.scaleY;
    // Position and translation are divided by the object's scale, which the state's scale
    // multiplies back: scaleX 2, renderX 5 and topLeftX 40 give x 50 and translation -20, and (50
    // - 20) * 2 * worldScale = (100 - 40) * worldScale, the place it has at scale 1. Mirroring
    // negates all three x terms, which leaves that place as it is.
    state->translation[0] = sign * -m_view.topLeftX() / o.scaleX;
    state->translation[1] = -m_view.topLeftY() / o.scaleY;
    const float x = sign * o.renderX * pixels / o.scaleX;
    const float y = o.renderY * pixels / o.scaleY;
    if (!compo) {
        sprite->draw(m_context, x, y, game::VPIVOT, game::HPIVOT);
        return false;
    }
    for (const game::CompoSprite::Part& part : compo->parts()) {
        if (!part.sprite)
            continue;
        // Pivot minus the part's offset, together with the draw point plus it, keeps every part's
        // pivot at the same point (x, y).
        state->pivot[0] = part.sprite->pivotX() - part.x;
        state->pivot[1] = part.sprite->pivotY() - part.y;
        part.sprite->draw(m_context, part.x + x, part.y + y, game::VPIVOT, game::HPIVOT);
    }
    return false;
}

void GameDrawing::drawCompoSprite(lang::String name, float x, float y) {
    // No registry set or an unknown name draws nothing.
    const game::CompoSprite* compo = m_resources ? m_resources->getCompoSprite(name) : nullptr;
    if (!compo)
        return;
    gr::DrawState2D* state = m_context->get2DState();
    for (const game::CompoSprite::Part& part : compo->parts()) {
        if (!part.sprite)
            continue;
        state->pivot[0] = part.sprite->pivotX() - part.x;
        state->pivot[1] = part.sprite->pivotY() - part.y;
        part.sprite->draw(m_context, part.x + x, part.y + y, game::VPIVOT, game::HPIVOT);
    }
}

void GameDrawing::drawTexturedRect(lang::String spriteName, float x1, float y1, float x2, float y2, bool) {
    gr::DrawState2D defaults;
    m_context->set2DState(&defaults);
    game::Sprite* sprite = m_resources ? m_resources->getSprite(spriteName) : nullptr;
    if (!sprite || !sprite->image())
        return;
    gr::Image* image = sprite->image();
    // The sheet offset follows the camera: topLeftX 100 and sprite x 30 give 70, so the image
    // scrolls as the camera moves.
    const float texRect[4] = {static_cast<float>(image->width()), static_cast<float>(image->height()),
                              m_view.topLeftX() - sprite->x(), m_view.topLeftY() - sprite->y()};
    m_context->drawImage2D(image, texRect, GameView::truncate(x1), GameView::truncate(y1), GameView::truncate(x2 - x1),
                           GameView::truncate(y2 - y1));
}
