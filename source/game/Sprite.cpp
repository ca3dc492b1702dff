/*
 * Builds a sprite over a shared image, holding one reference to that image for the sprite's
 * lifetime, and draws it with its top-left corner shifted by the anchor flags. When the image has
 * a texture with a non-zero size, the constructor precomputes normalised texture coordinates and
 * draw takes the mapped path; otherwise draw falls back to the pixel rectangle.
 */
#include "game/Sprite.h"

#include "game/Anchor.h"
#include "gr/Image.h"
#include "gr/Texture.h"

namespace game {

Sprite::Sprite(SpriteSheet* sheet, gr::Image* image, int16_t x, int16_t y, int16_t width, int16_t height,
               int16_t pivotX, int16_t pivotY)
    : m_sheet(sheet), m_x(x), m_y(y), m_width(width), m_height(height), m_pivotX(pivotX),
      m_pivotY(pivotY), m_uv{0, 0, 0, 0, 0, 0, 0, 0}, m_image(image) {
    if (m_image)
        m_image->addReference();
    gr::Texture* texture = image ? image->texture() : nullptr;
    // A zero-sized texture would divide by zero, so it leaves the coordinates at zero and m_hasUv
    // false. Example: x 16 and width 32 on a texture 128 wide give uL 0.125 and uR 0.375.
    if (texture && texture->width() > 0 && texture->height() > 0) {
        float W = static_cast<float>(texture->width());
        float H = static_cast<float>(texture->height());
        float uL = x / W, vT = y / H;
        float uR = (x + width) / W, vB = (y + height) / H;
        // The order matches textureCoordinates: top-left, top-right, bottom-left, bottom-right.
        const float uv[8] = {uL, vT, uR, vT, uL, vB, uR, vB};
        for (int i = 0; i < 8; ++i)
            m_uv[i] = uv[i];
        m_hasUv = true;
    }
}

Sprite::~Sprite() {
    if (m_image)
        m_image->release();
}

void Sprite::anchoredOrigin(float x, float y, int vertical, int horizontal, float* left, float* top) const {
    switch (vertical) {
    case VCENTER:
        // Centring shifts by half the sprite's own height as halfFloor computes it, not by half
        // the drawn height.
        y -= static_cast<float>(halfFloor(m_height));
        break;
    case BOTTOM:
        y -= m_height;
        break;
    // BASELINE and VPIVOT both use the pivot's y; any other vertical value leaves y where it is.
    case BASELINE:
    case VPIVOT:
        y -= m_pivotY;
        break;
    default:
        break;
    }
    switch (horizontal) {
    case HCENTER:
        x -= static_cast<float>(halfFloor(m_width));
        break;
    case RIGHT:
        x -= m_width;
        break;
    case HPIVOT:
        x -= m_pivotX;
        break;
    // Any horizontal value other than the three above leaves x unchanged.
    default:
        break;
    }
    *left = x;
    *top = y;
}

void Sprite::draw(gr::Context* context, float x, float y, float w, float h, int vertical, int horizontal) const {
    // A sprite built without an image draws nothing.
    if (!m_image)
        return;
    float left, top;
    anchoredOrigin(x, y, vertical, horizontal, &left, &top);
    if (m_hasUv)
        m_image->drawMapped(context, left, top, w, h, m_uv);
    else
        m_image->drawRegion(context, left, top, m_x, m_y, m_width, m_height, w, h);
}

} // namespace game
