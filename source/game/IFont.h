// The font interface the resource API draws and measures text through.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

namespace gr {
class Context;
}

namespace game {

class IFont : public lang::Object {
public:
    // Text positions count UTF-16 code units. first and count are clamped to
    // the text; returns the index after the last unit drawn.
    virtual int drawString(gr::Context* context, const lang::String& text, int first, int count, float x, float y,
                           int vertical, int horizontal) = 0;
    virtual int drawString(gr::Context* context, const lang::String& text, float x, float y, int vertical,
                           int horizontal) {
        return drawString(context, text, 0, 2147483647, x, y, vertical, horizontal);
    }
    // The characters the font has glyphs for.
    virtual lang::String filterString(const lang::String& text) = 0;
    // Pixels; never throws.
    virtual int stringWidth(const lang::String& text, int first, int count) = 0;
    virtual int maxAscending() = 0;
    virtual int maxDescending() = 0;
    virtual int leading() = 0;
    virtual int tracking() = 0;
};

} // namespace game
