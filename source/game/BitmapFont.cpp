/*
 * Loads a bitmap font into one sprite sheet and a table from UTF-16 code unit to glyph sprite,
 * then measures and draws text through that table. load walks the chunks and hands each version-1
 * "FONT" chunk to readFont, which also derives the ascent and descent from the glyph boxes. Each
 * text operation first converts the string to UTF-16 units in pooled scratch memory and clamps the
 * range, so positions are unit indices.
 */
#include "game/BitmapFont.h"

#include "game/Anchor.h"
#include "game/ResourceFile.h"
#include "gr/Context.h"
#include "gr/Image.h"
#include "lang/TempBufferPool.h"
#include "lang/Throwable.h"
#include "lang/UTFConverter.h"

#include <cstdio>
#include <cstring>

namespace game {

namespace {

const lang::UTFConverter& utf16() {
    static const lang::UTFConverter converter(lang::UTFConverter::UTF16LE);
    return converter;
}

// A text's UTF-16 code units in scratch memory from the shared pool, so that
// measuring and drawing allocate nothing. A UTF-8 byte never yields more than
// one unit, which bounds the buffer.
class Units {
public:
    explicit Units(const lang::String& text) {
        // Two bytes per unit for each UTF-8 byte, plus two for the terminator, rounded up to a
        // multiple of 16: a 5-byte text asks for 12 and gets 16.
        int bytes = text.length() * 2 + 2;
        m_buffer = lang::TempBufferPool::get().allocate((bytes + 15) & ~15);
        m_units = static_cast<uint16_t*>(m_buffer.data());
        // Two bytes are held back from getBytes so the terminator written below always fits.
        int used = text.getBytes(m_units, m_buffer.size() - 2, utf16());
        m_count = used / 2;
        m_units[m_count] = 0;
    }
    const uint16_t* data() const { return m_units; }
    int size() const { return m_count; }

    // Reduces first and count to the part of the text they cover.
    void clamp(int* first, int* count) const {
        if (*first < 0)
            *first = 0;
        if (*first > m_count)
            *first = m_count;
        if (*count < 0)
            *count = 0;
        // Example: first 3 and count 2147483647 on a 10-unit text leave count 7; a first past the
        // end leaves count 0.
        if (*count > m_count - *first)
            *count = m_count - *first;
    }

private:
    lang::TempBuffer m_buffer;
    uint16_t* m_units = nullptr;
    int m_count = 0;
};

} // namespace

BitmapFont::BitmapFont(gr::Context* context, const lang::String& fileName) : m_glyphs(nullptr) {
    ResourceFile file(fileName);
    load(context, file);
}

BitmapFont::BitmapFont(gr::Context* context, ResourceFile& file) : m_glyphs(nullptr) { load(context, file); }

BitmapFont::~BitmapFont() {}

void BitmapFont::load(gr::Context* context, ResourceFile& file) {
    io::DataInputStream& in = file.in();
    // When readHeader finds no header, the file is read as the older form: a single font and no
    // chunks.
    if (!file.readHeader()) {
        readFont(context, file);
        return;
    }
    while (in.available() >= 1) {
        int32_t id, size;
        file.readChunk(&id, &size);
        if (id != ResourceFile::id("FONT")) {
            file.skip(size);
            continue;
        }
        if (in.readShort() != 1) {
            // A chunk of another version is skipped past its remaining bytes, the two version
            // bytes having been read.
            file.skipRest(size, 2);
            continue;
        }
        readFont(context, file);
    }
}

void BitmapFont::readFont(gr::Context* context, ResourceFile& file) {
    io::DataInputStream& in = file.in();
    lang::Ptr<gr::Image> image = context->loadImage(file.imagePath(in.readUTF()));
    // A later "FONT" chunk replaces the font as a whole: the old glyphs go with
    // their sheet, and so do the metrics they set.
    m_sheet = new SpriteSheet(image.get());
    m_glyphs.clear();
    m_maxAscending = 0;
    m_maxDescending = 0;
    m_leading = in.readShort();
    m_tracking = in.readShort();
    int count = file.readCount16();
    for (int i = 0; i < count; ++i) {
        uint16_t code = static_cast<uint16_t>(in.readShort());
        int16_t x = in.readShort();
        int16_t y = in.readShort();
        int16_t width = in.readShort();
        int16_t height = in.readShort();
        int16_t baseline = in.readShort();
        // The largest baseline offset becomes the ascent and the largest part of a glyph below its
        // baseline the descent; both start at 0, so neither goes negative.
        if (baseline > m_maxAscending)
            m_maxAscending = baseline;
        if (height - baseline > m_maxDescending)
            m_maxDescending = height - baseline;
        char name[8];
        // The sprite name is the code in decimal, at most five digits, which fit the eight-byte
        // buffer.
        std::snprintf(name, sizeof(name), "%u", static_cast<unsigned>(code));
        m_glyphs[code] = m_sheet->addSprite(name, x, y, width, height, baseline);
    }
}

int BitmapFont::unitWidth(uint16_t unit) {
    Sprite* g = m_glyphs.get(unit);
    return g ? g->width() : 0;
}

int BitmapFont::widthOf(const uint16_t* units, int count) const {
    if (count <= 0)
        return 0;
    int width = 0;
    for (int i = 0; i < count; ++i) {
        if (Sprite* g = m_glyphs.get(units[i]))
            width += g->width();
    }
    // Tracking goes between glyphs only: three glyphs of width 5 with tracking 1 measure 17.
    return width + (count - 1) * m_tracking;
}

int BitmapFont::stringWidth(const lang::String& text, int first, int count) {
    if (text.empty())
        return 0;
    Units units(text);
    units.clamp(&first, &count);
    return widthOf(units.data() + first, count);
}

int BitmapFont::drawString(gr::Context* context, const lang::String& text, int first, int count, float x, float y,
                           int vertical, int horizontal) {
    Units units(text);
    units.clamp(&first, &count);
    const uint16_t* u = units.data() + first;

    const int A = m_maxAscending, D = m_maxDescending;
    switch (vertical) {
    case TOP:
        y += A;
        break;
    case VCENTER:
        // Centres the ascent-plus-descent span on y: ascent 10 and descent 3 give halfFloor(13) =
        // 6, so the baseline lands 4 below y, the top 6 above and the bottom 7 below.
        y += A - halfFloor(A + D);
        break;
    case BOTTOM:
        y -= D;
        break;
    default:
        break;
    }
    // Only HCENTER and RIGHT need the width; other horizontal values keep x on the first glyph's
    // left edge.
    if (horizontal == HCENTER || horizontal == RIGHT) {
        int W = widthOf(u, count);
        x -= horizontal == HCENTER ? halfFloor(W) : W;
    }
    for (int i = 0; i < count; ++i) {
        Sprite* g = m_glyphs.get(u[i]);
        if (!g)
            throw lang::Exception(lang::Format("Trying to draw character not present in font: {0}", u[i]));
        g->draw(context, x, y, VPIVOT, HPIVOT);
        x += g->width() + m_tracking;
    }
    return first + count;
}

lang::String BitmapFont::filterString(const lang::String& text) {
    Units units(text);
    // Two bytes per unit holds every kept unit; the extra 16 gives an empty text a non-empty
    // buffer.
    lang::TempBuffer kept = lang::TempBufferPool::get().allocate(units.size() * 2 + 16);
    uint16_t* out = static_cast<uint16_t*>(kept.data());
    int n = 0;
    for (int i = 0; i < units.size(); ++i)
        if (m_glyphs.get(units.data()[i]))
            out[n++] = units.data()[i];
    return lang::String(out, n * 2, utf16());
}

} // namespace game
