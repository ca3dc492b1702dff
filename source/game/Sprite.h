// One named pixel rectangle of a sprite sheet's image, with a pivot point.
#pragma once

#include "lang/Object.h"

#include <cstdint>

namespace gr {
class Context;
class Image;
}

namespace game {

class SpriteSheet;

class Sprite : public lang::Object {
public:
    // Texture coordinates come from the image's backing texture; without one
    // they stay unset and drawing uses the pixel rectangle instead.
    Sprite(SpriteSheet* sheet, gr::Image* image, int16_t x, int16_t y, int16_t width, int16_t height, int16_t pivotX,
           int16_t pivotY);
    ~Sprite() override;

    // Draws at (x, y) with the drawn size w x h. The anchor offsets always use
    // the sprite's own size and pivot, not the drawn size.
    void draw(gr::Context* context, float x, float y, float w, float h, int vertical, int horizontal) const;
    // At the sprite's own size.
    void draw(gr::Context* context, float x, float y, int vertical, int horizontal) const {
        draw(context, x, y, m_width, m_height, vertical, horizontal);
    }
    // Where the top-left corner lands when drawn at (x, y) with the anchors.
    void anchoredOrigin(float x, float y, int vertical, int horizontal, float* left, float* top) const;

    int x() const { return m_x; }
    int y() const { return m_y; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int pivotX() const { return m_pivotX; }
    int pivotY() const { return m_pivotY; }
    // (u, v) of the top-left, top-right, bottom-left and bottom-right corners.
    const float* textureCoordinates() const { return m_uv; }
    bool hasTextureCoordinates() const { return m_hasUv; }
    // Null once the sheet is gone; the sprite itself stays drawable because
    // it holds the image.
    SpriteSheet* sheet() const { return m_sheet; }
    gr::Image* image() const { return m_image; }

private:
    friend class SpriteSheet;
    SpriteSheet* m_sheet;
    int16_t m_x, m_y, m_width, m_height;
    int16_t m_pivotX, m_pivotY;
    float m_uv[8];
    bool m_hasUv = false;
    // Counted by hand (not a Ptr) so that this header needs no gr includes.
    gr::Image* m_image;
};

} // namespace game
