// The game pass (every physics object by z order at its interpolated pose,
// with the launch trails under the first bird or character and the textured
// objects through the masked-image batch), and the composite-sprite and
// textured-rectangle calls of the scripts. The script functions that reach
// it are listed in GameDrawingBinding.
#pragma once

#include "lang/String.h"

namespace game {
class Resources;
}
namespace gr {
class Context;
}

class GameView;
class MaskedImage;
class Particles;
class RenderObjectData;
class Trajectories;
class WorldObjects;

class GameDrawing {
public:
    // Everything given must outlive this.
    GameDrawing(gr::Context* context, const GameView& view, const WorldObjects& world, const Trajectories& trajectories,
                MaskedImage& masked);

    // Sprite names of the calls below resolve through this registry.
    void setResources(game::Resources* resources) { m_resources = resources; }
    // Drawn at the end of the pass while the view lets it draw particles.
    void setParticles(Particles* particles) { m_particles = particles; }

    // z orders in the iteration order of the world's z-order lists, the
    // objects of each in creation order; then the in-game particles.
    void drawGame();
    // Each part of the composite at (x, y) with the rest of the current 2D
    // state; an unknown name draws nothing.
    void drawCompoSprite(lang::String name, float x, float y);
    // Resets the 2D state and fills the rectangle with the sprite's sheet
    // image, which scrolls with the camera. unused is required by the scripts'
    // call and carries nothing.
    void drawTexturedRect(lang::String spriteName, float x1, float y1, float x2, float y2, bool unused);

private:
    gr::Context* m_context;
    const GameView& m_view;
    const WorldObjects& m_world;
    const Trajectories& m_trajectories;
    MaskedImage& m_masked;
    game::Resources* m_resources = nullptr;
    Particles* m_particles = nullptr;

    // True when the object went into the masked-image batch.
    bool drawObject(const RenderObjectData& object);
};
