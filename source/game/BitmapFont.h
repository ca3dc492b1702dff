// A font whose glyphs are sprites of one image, loaded from a font file.
//
// File (big-endian): "TUV8", a 32-bit length of the rest, then chunks. "FONT"
// version 1: image name (relative to the font's folder), leading, tracking,
// glyph count (int16 each), then per glyph its UTF-16 code (uint16) and x, y,
// width, height and baseline offset (int16 each; the offset runs from the
// glyph's top edge down to the baseline). The older form is the "FONT"
// content after the version, from offset 0, with no header.
#pragma once

#include "game/IFont.h"
#include "game/SpriteSheet.h"
#include "lang/Hashtable.h"

#include <cstdint>

namespace game {

class ResourceFile;

class BitmapFont : public IFont {
public:
    // Throws the stream's IOExceptions, "Malformed TUV8 file: {0}", "Missing
    // image name in {0}" and whatever Context::loadImage throws.
    BitmapFont(gr::Context* context, const lang::String& fileName);
    BitmapFont(gr::Context* context, ResourceFile& file);
    ~BitmapFont() override;

    using IFont::drawString;
    // Puts the baseline and each glyph's left edge on the anchored point; a
    // unit without a glyph throws Exception "Trying to draw character not
    // present in font: {0}" after the units before it were drawn.
    int drawString(gr::Context* context, const lang::String& text, int first, int count, float x, float y, int vertical,
                   int horizontal) override;
    lang::String filterString(const lang::String& text) override;
    // Sum of the glyph widths (0 for a unit without a glyph) plus tracking
    // between glyphs.
    int stringWidth(const lang::String& text, int first, int count) override;
    int unitWidth(uint16_t unit) override;
    int maxAscending() override { return m_maxAscending; }
    int maxDescending() override { return m_maxDescending; }
    int leading() override { return m_leading; }
    int tracking() override { return m_tracking; }

    // Null when the font has no glyph for the code unit.
    Sprite* glyph(uint16_t code) const { return m_glyphs.get(code); }
    int glyphCount() const { return m_glyphs.size(); }
    SpriteSheet* sheet() const { return m_sheet.get(); }

private:
    lang::Hashtable<unsigned short, Sprite*> m_glyphs;
    lang::Ptr<SpriteSheet> m_sheet;
    int m_tracking = 0;
    int m_maxAscending = 0;
    int m_maxDescending = 0;
    int m_leading = 0;

    void load(gr::Context* context, ResourceFile& file);
    void readFont(gr::Context* context, ResourceFile& file);
    int widthOf(const uint16_t* units, int count) const;
};

} // namespace game
