// An image of the OpenGL 2.0 renderer: a texture with power-of-two sides of
// which the top-left width x height pixels are the picture.
#pragma once

#include "gr/Image.h"
#include "gr/gl/GL_Texture.h"

namespace gr {

class GL_Context;

class GL_Image : public Image {
public:
    GL_Image(GL_Context* context, int width, int height, lang::Ptr<GL_Texture> texture);

    void drawMapped(Context* context, float x, float y, float width, float height, const float uv[8]) override;
    void drawRegion(Context* context, float x, float y, int sx, int sy, int sw, int sh, float dw, float dh) override;
    void blt(int x, int y, const void* bits, int pitch, int level, int width, int height, SurfaceFormat srcFormat,
             const void* palette, SurfaceFormat paletteFormat) override;
    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void format(SurfaceFormat* out) const override { m_texture->format(out); }
    Texture* texture() const override { return m_texture.get(); }
    Shader* shader() override;

    // The power of two at or above n (1 stays 1).
    static int powerOfTwo(int n);

private:
    GL_Context* m_context;
    lang::Ptr<GL_Texture> m_texture;
    int m_width;
    int m_height;
};

} // namespace gr
