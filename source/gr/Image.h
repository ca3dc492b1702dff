// A 2D picture backed by one texture, drawn through the context's 2D batch.
#pragma once

#include "gr/ContextObject.h"
#include "formats/SurfaceFormat.h"

namespace gr {

class Context;
class Shader;
class Texture;

class Image : public ContextObject {
public:
    // Draws the quad (x, y, width, height) with texture coordinates u, v for
    // the top-left, top-right, bottom-left and bottom-right corners in turn.
    virtual void drawMapped(Context* context, float x, float y, float width, float height, const float uv[8]) = 0;
    // Draws the image's pixel region (sx, sy, sw, sh) scaled to dw x dh at (x, y).
    virtual void drawRegion(Context* context, float x, float y, int sx, int sy, int sw, int sh, float dw, float dh) = 0;
    virtual void blt(int x, int y, const void* bits, int pitch, int level, int width, int height,
                     SurfaceFormat srcFormat, const void* palette, SurfaceFormat paletteFormat) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void format(SurfaceFormat* out) const = 0;
    virtual Texture* texture() const = 0;
    // The standard shader that draws this image: the alpha variant for formats
    // with alpha and the compressed formats that may carry it.
    virtual Shader* shader() = 0;

    // True when the image needs the alpha variant of the sprite shader.
    static bool needsAlpha(SurfaceFormat format);
};

} // namespace gr
