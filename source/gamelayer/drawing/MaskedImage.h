// The batch that draws textured physics objects: each object's sprite quad
// is drawn with two textures, the object's texture at coordinates that follow
// the corners' positions in the game world (so touching objects continue one
// pattern, and the camera does not shift it against the world) and the
// sprite itself, which the effect combines. One batch per z order of the
// game pass.
#pragma once

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"
#include "lang/math/float4.h"

namespace game {
class Sprite;
}
namespace gr {
class Context;
class Image;
class Shader;
}

class MaskedImage : public lang::Object {
public:
    // The shader renderer gets "2d-sprite-alpha-masked", the fixed-function
    // one "sprite-straightalpha"; other renderers have no effect for it, and
    // their flushes draw nothing. When the effect fails to load, every flush
    // that has quads throws Exception naming the effect and the failure.
    explicit MaskedImage(gr::Context* context);
    ~MaskedImage() override;

    MaskedImage(const MaskedImage&) = delete;
    MaskedImage& operator=(const MaskedImage&) = delete;

    // Appends the sprite's quad at (x, y) in game pixels, transformed by the
    // context's live 2D state (whose pivot the caller has set to the
    // sprite's), unless it lies wholly off the screen.
    void addSprite(const game::Sprite& sprite, float x, float y, gr::Image* texture);
    // Draws every quad with one primitive, using the texture and sheet of the
    // last quad added, and empties the batch (also when it throws).
    void flush();

    bool empty() const { return m_positions.empty(); }
    int quadCount() const { return m_positions.size() / 6; }
    gr::Shader* shader() const { return m_shader.get(); }
    // Six entries per quad: top-left, top-right, bottom-left, bottom-left,
    // top-right, bottom-right.
    const lang::Array<math::float4>& positions() const { return m_positions; }
    const lang::Array<math::float4>& maskCoordinates() const { return m_mask; }
    const lang::Array<math::float4>& spriteCoordinates() const { return m_sprite; }

private:
    gr::Context* m_context;
    lang::Ptr<gr::Shader> m_shader;
    gr::Image* m_texture = nullptr;
    gr::Image* m_sheetImage = nullptr;
    lang::Array<math::float4> m_positions;
    lang::Array<math::float4> m_mask;
    lang::Array<math::float4> m_sprite;
    // Why the effect could not be made; empty when it was, or when the
    // renderer has none.
    lang::String m_failure;

    void clear();
};
