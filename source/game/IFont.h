// The font interface the resource API draws and measures text through.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

#include <cstdint>

namespace gr {
class Context;
}

namespace game {

class IFont : public lang::Object {
public:
    // Text positions count the UTF-16 units of String::getBytes with the
    // UTF16LE converter (a character no unit can hold is left out). first and
    // count are clamped to the text; returns the index after the last unit
    // drawn.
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
    // What one unit adds to a width, tracking aside (0 for a unit without a
    // glyph). Widths add up: a range's stringWidth is its units' widths plus
    // tracking() between each two, so a caller that measures many ranges of
    // one text converts it once and adds.
    virtual int unitWidth(uint16_t unit) = 0;
    virtual int maxAscending() = 0;
    virtual int maxDescending() = 0;
    virtual int leading() = 0;
    virtual int tracking() = 0;
};

} // namespace game
