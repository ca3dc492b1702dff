// A device texture: a 2D array of pixels with optional mip levels.
#pragma once

#include "gr/ContextObject.h"
#include "formats/SurfaceFormat.h"
#include "lang/String.h"

namespace gr {

class Palette;

class BaseTexture : public ContextObject {};

class Texture : public BaseTexture {
public:
    // Usage bits of Context::createTexture.
    enum Usage {
        USAGE_STATIC = 2,
        // (usage >> 3) & 3 not 0: the texture can be rendered into.
        USAGE_RENDER_TARGET = 8,
        // For render targets: do not rotate the projection with the screen.
        USAGE_NO_SCREEN_ROTATION = 16
    };

    // Level-0 size.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual void format(SurfaceFormat* out) const = 0;
    // Uploads a width x height block of source pixels at (x, y) of the level,
    // converting from srcFormat (palette entries in paletteFormat for "P8" and
    // "P4" sources). Compressed formats upload the whole level.
    virtual void blt(int x, int y, const void* bits, int pitch, int level, int width, int height,
                     SurfaceFormat srcFormat, const void* palette, SurfaceFormat paletteFormat) = 0;
    // (0, 0, width, height).
    virtual void rect(int out[4]) const {
        out[0] = 0;
        out[1] = 0;
        out[2] = width();
        out[3] = height();
    }
    virtual const lang::String& name() const = 0;
    virtual void setName(const lang::String& name) = 0;

    // Render targets made with USAGE_NO_SCREEN_ROTATION answer false: the
    // projection is then stored without the orientation's rotation.
    virtual bool rotatesWithScreen() const { return true; }
};

} // namespace gr
