/*
 * Draws the image as a textured quad through the context's batch and forwards pixel uploads to its
 * texture. Both draw paths pass the context's 2D state and this image's shader to the batch. The
 * shader is the sprite shader, or its alpha variant when the texture format needs alpha. The
 * region path turns a pixel rectangle into texture coordinates over the whole texture, whose sides
 * may exceed the image's width and height.
 */
#include "gr/gl/GL_Image.h"

#include "gr/gl/GL_Context.h"

namespace gr {

GL_Image::GL_Image(GL_Context* context, int width, int height, lang::Ptr<GL_Texture> texture)
    : m_context(context), m_texture(std::move(texture)), m_width(width), m_height(height) {}

// Doubles from 1 until reaching n, stopping at 2^30 so the shift cannot overflow; e.g. n=100 gives
// 128, and n=0 or a negative n gives 1.
int GL_Image::powerOfTwo(int n) {
    int p = 1;
    while (p < n && p < (1 << 30))
        p <<= 1;
    return p;
}

Shader* GL_Image::shader() {
    SurfaceFormat f;
    m_texture->format(&f);
    return m_context->standardShader(needsAlpha(f) ? GL_Context::SHADER_SPRITE_ALPHA : GL_Context::SHADER_SPRITE);
}

void GL_Image::drawMapped(Context*, float x, float y, float width, float height, const float uv[8]) {
    m_context->batch().addImageQuad(*m_context->get2DState(), this, shader(), x, y, width, height, uv);
}

void GL_Image::drawRegion(Context*, float x, float y, int sx, int sy, int sw, int sh, float dw, float dh) {
    const float tw = float(m_texture->width()), th = float(m_texture->height());
    // Divides by the texture's sides, not the image's, since the texture may be larger; e.g. sx=0,
    // sw=50 on a 128-wide texture gives u from 0 to about 0.39.
    const float u0 = sx / tw, v0 = sy / th, u1 = (sx + sw) / tw, v1 = (sy + sh) / th;
    // Corner pairs in the order top-left, top-right, bottom-left, bottom-right.
    const float uv[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
    m_context->batch().addImageQuad(*m_context->get2DState(), this, shader(), x, y, dw, dh, uv);
}

void GL_Image::blt(int x, int y, const void* bits, int pitch, int level, int width, int height, SurfaceFormat srcFormat,
                   const void* palette, SurfaceFormat paletteFormat) {
    m_texture->blt(x, y, bits, pitch, level, width, height, srcFormat, palette, paletteFormat);
}

} // namespace gr
