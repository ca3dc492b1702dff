/*
 * Collects textured sprites into one triangle list and draws it with a shader picked from the
 * renderer type. addSprite turns each sprite into six vertices from the 2D state current at the
 * call: clip-space positions, world-anchored mask coordinates and sheet coordinates. flush sets
 * the shader's textures and alpha, uploads the three arrays, renders each pass and clears the
 * batch. A shader that failed to load is reported by a flush that has quads.
 */
#include "gamelayer/drawing/MaskedImage.h"

#include "game/Sprite.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/Primitive.h"
#include "gr/Shader.h"
#include "gr/Texture.h"
#include "io/PathName.h"
#include "lang/Throwable.h"

#include <algorithm>

namespace {

// A renderer type with no effect here leaves the shader unset and no failure stored, so flush
// drops its batches without a message.
const char* effectFor(gr::RendererType type) {
    switch (static_cast<int>(type)) {
    case 1:
    case 6:
        return "sprite-straightalpha";
    case 5:
    case 7:
        return "2d-sprite-alpha-masked";
    default:
        return nullptr;
    }
}

// Order of the six entries of a quad, as corner numbers (top-left 0,
// top-right 1, bottom-left 2, bottom-right 3).
const int QUAD_CORNERS[6] = {0, 1, 2, 2, 1, 3};

} // namespace

MaskedImage::MaskedImage(gr::Context* context) : m_context(context) {
    const char* effect = effectFor(context->rendererType());
    if (!effect)
        return;
    try {
        m_shader = context->createShader(io::PathName(context->shaderPath(), effect).toString(), 0);
    } catch (const lang::Throwable& e) {
        // Kept for the first draw: a game without textured objects runs as
        // before, one with them learns why they are missing.
        m_failure = lang::Format("Masked images cannot be drawn: effect {0}: {1}", effect, e.getMessage()).toString();
    }
}

MaskedImage::~MaskedImage() {}

void MaskedImage::addSprite(const game::Sprite& sprite, float x, float y, gr::Image* texture) {
    // Nothing is queued without a texture or a sheet image.
    if (!texture || !sprite.image())
        return;
    const gr::DrawState2D& s = *m_context->get2DState();
    const float w = static_cast<float>(sprite.width()), h = static_cast<float>(sprite.height());
    const float px = s.pivot[0], py = s.pivot[1];
    const float cornerX[4] = {-px, w - px, -px, w - px};
    const float cornerY[4] = {-py, -py, h - py, h - py};
    // With the state's pivot equal to the sprite's, as drawObject sets it, the base point is x
    // plus the translation and the corners turn about it.
    const float bx = x - sprite.pivotX() + px + s.translation[0];
    const float by = y - sprite.pivotY() + py + s.translation[1];
    // Game pixels to clip space after scaling: at width 800 and scale 1, pixel 0 maps to -1 and
    // 400 to 0; the y factor is negative so pixel 0 is the top, +1.
    const float kx = 2 * s.scale[0] / m_context->width(), ky = -2 * s.scale[1] / m_context->height();

    float rx[4], ry[4], clipX[4], clipY[4];
    for (int c = 0; c < 4; ++c) {
        rx[c] = s.rotation[0] * cornerX[c] + s.rotation[2] * cornerY[c];
        ry[c] = s.rotation[1] * cornerX[c] + s.rotation[3] * cornerY[c];
        clipX[c] = (bx + rx[c]) * kx - 1;
        clipY[c] = (by + ry[c]) * ky + 1;
    }
    // A quad wholly beyond one edge of the clip square is dropped before it can change the batch's
    // texture.
    if (*std::max_element(clipX, clipX + 4) < -1 || *std::max_element(clipY, clipY + 4) < -1 ||
        *std::min_element(clipX, clipX + 4) >= 1 || *std::min_element(clipY, clipY + 4) >= 1)
        return;

    m_texture = texture;
    m_sheetImage = sprite.image();
    // World-anchored: one texture repetition spans the image's own width in
    // game pixels, scaled for an image that does not fill its texture.
    const gr::Texture* backing = texture->texture();
    const float iw = static_cast<float>(texture->width()), ih = static_cast<float>(texture->height());
    const float tw = backing ? static_cast<float>(backing->width()) : iw;
    const float th = backing ? static_cast<float>(backing->height()) : ih;
    // The mask coordinate is the position without the camera's translation times this factor, so
    // the mask stays with the world rather than the camera; for an image that fills its texture it
    // is x / iw.
    const float maskX = 1 / ((iw / tw) * iw), maskY = 1 / ((ih / th) * ih);

    const gr::Texture* sheet = m_sheetImage->texture();
    // Sheet coordinates of the sprite's rectangle; without a sheet texture the sprite's own size
    // is the divisor.
    const float TW = sheet ? static_cast<float>(sheet->width()) : w;
    const float TH = sheet ? static_cast<float>(sheet->height()) : h;
    const float u[4] = {sprite.x() / TW, (sprite.x() + w) / TW, sprite.x() / TW, (sprite.x() + w) / TW};
    const float v[4] = {sprite.y() / TH, sprite.y() / TH, (sprite.y() + h) / TH, (sprite.y() + h) / TH};

    for (int c : QUAD_CORNERS) {
        m_positions.add(math::float4(clipX[c], clipY[c], 0.001f, 1));
        m_mask.add(math::float4((x + rx[c]) * maskX, (y + ry[c]) * maskY, 0, 0));
        m_sprite.add(math::float4(u[c], v[c], 0, 0));
    }
}

void MaskedImage::flush() {
    if (empty())
        return;
    // Without a shader the queued quads are dropped; a stored creation failure is thrown at every
    // flush that had quads.
    if (!m_shader) {
        clear();
        if (!m_failure.empty())
            throw lang::Exception(lang::Format("{0}", m_failure));
        return;
    }
    // Every quad of the batch uses the texture and sheet of the last addSprite.
    m_shader->setTexture("BASEMAP", m_texture->texture());
    m_shader->setTexture("BASEMAP1", m_sheetImage->texture());
    m_shader->setFloat("ALPHA_FACTOR", m_context->get2DState()->alphaFactor);
    m_shader->setMatrix("PROJTM", *m_context->projectionTransform());
    const int passes = m_shader->begin();

    gr::VertexFormat format;
    format.addPosition(gr::DF_V3_32).addTextureCoordinate(gr::DF_V2_32).addTextureCoordinate(gr::DF_V2_32);
    const int n = m_positions.size();
    gr::Primitive* primitive = m_context->getDynamicPrimitive(gr::PRIM_TRI, format, n, 0);
    primitive->lock(2);
    primitive->setVertexPositions(0, &m_positions[0].x, n);
    primitive->setVertexTextureCoordinates(0, 0, &m_mask[0].x, n);
    primitive->setVertexTextureCoordinates(0, 1, &m_sprite[0].x, n);
    primitive->setVertexRangeBegin(0);
    primitive->setVertexRangeEnd(n);
    primitive->unlock();

    m_context->resetProjection();
    primitive->setShader(m_shader.get());
    // Positions are already in clip space, so world and view are identity.
    m_shader->setMatrix("WORLDTM", math::float4x4::identity());
    m_shader->setMatrix("VIEWTM", math::float4x4::identity());
    for (int pass = 0; pass < passes; ++pass) {
        m_shader->beginPass(pass);
        primitive->render();
        m_shader->endPass();
    }
    m_shader->end();
    // Emptied so the next z order's batch starts fresh.
    clear();
}

void MaskedImage::clear() {
    m_positions.clear();
    m_mask.clear();
    m_sprite.clear();
    m_texture = nullptr;
    m_sheetImage = nullptr;
}
