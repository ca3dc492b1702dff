#include "gamelayer/drawing/TextClipper.h"

#include "game/IFont.h"
#include "game/Resources.h"
#include "lang/TempBufferPool.h"
#include "lang/Throwable.h"
#include "lang/UTFConverter.h"

namespace {

const char16_t LINE_FEED = 0x000A;
const char16_t SPACE = 0x0020;
const char16_t HYPHEN = 0x002D;
const char16_t ZERO_WIDTH_SPACE = 0x200B;

bool isBreak(char16_t u) { return u == LINE_FEED || u == SPACE || u == HYPHEN || u == ZERO_WIDTH_SPACE; }

bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The text as UTF-16 units in pooled scratch memory, zero-terminated.
class Units {
public:
    explicit Units(const lang::String& text) : m_buffer(lang::TempBufferPool::get().allocate((text.length() + 1) * 2)) {
        m_units = static_cast<char16_t*>(m_buffer.data());
        lang::UTFConverter utf8(lang::UTFConverter::UTF8);
        const uint8_t* src = reinterpret_cast<const uint8_t*>(text.c_str());
        const uint8_t* srcEnd = src + text.length();
        while (src < srcEnd) {
            int used = 0;
            uint32_t c = 0;
            if (!utf8.decode(src, srcEnd, &used, &c)) {
                // An undecodable byte is skipped as the converters skip it.
                src += used > 0 ? used : 1;
                continue;
            }
            src += used;
            if (c >= 0x10000) {
                c -= 0x10000;
                m_units[m_count++] = static_cast<char16_t>(0xD800 + (c >> 10));
                m_units[m_count++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
            } else {
                m_units[m_count++] = static_cast<char16_t>(c);
            }
        }
        m_units[m_count] = 0;
    }

    char16_t* data() { return m_units; }
    int size() const { return m_count; }

    // Units [start, end) as a String.
    lang::String slice(int start, int end) {
        char16_t kept = m_units[end];
        m_units[end] = 0;
        lang::String line(m_units + start);
        m_units[end] = kept;
        return line;
    }

private:
    lang::TempBuffer m_buffer;
    char16_t* m_units = nullptr;
    int m_count = 0;
};

class Clipper {
public:
    Clipper(game::IFont& font, const lang::String& text, Units& units, float width)
        : m_font(font), m_text(text), u(units.data()), n(units.size()), m_width(width) {}

    // One line from start: its end, and where the next line's scan starts.
    void line(int start, int* end, int* next) {
        int fitted = 0, q = start;
        *end = start;
        for (;;) {
            int i = q;
            while (i < n && !isBreak(u[i]))
                ++i;
            int w = i >= n ? n : (u[i] == HYPHEN ? i + 1 : i);
            if (measure(start, w - start) >= m_width) {
                if (fitted == 0)
                    *end = q = cut(start);
                break;
            }
            ++fitted;
            *end = q = w;
            if (w >= n || u[w] == LINE_FEED)
                break;
            while (q < n && (u[q] == SPACE || u[q] == ZERO_WIDTH_SPACE))
                ++q;
            if (q >= n)
                break;
        }
        *next = q;
    }

    int measure(int first, int count) { return m_font.stringWidth(m_text, first, count); }

private:
    game::IFont& m_font;
    const lang::String& m_text;
    const char16_t* u;
    const int n;
    const float m_width;

    // The end of the longest start of a word too wide for a line. When not
    // even one character fits it still gets the line to itself (a line feed
    // there only ends an empty line), so clipping always moves on.
    int cut(int start) {
        int k = 0;
        while (start + k < n && measure(start, k + 1) < m_width)
            ++k;
        if (k == 0 && u[start] != LINE_FEED)
            k = 1;
        // A surrogate pair stays whole.
        if (start + k < n && isLowSurrogate(u[start + k]))
            k += k > 1 ? -1 : 1;
        return start + k;
    }
};

} // namespace

ClippedText TextClipper::clip(game::IFont* font, const lang::String& text, float width) {
    ClippedText result;
    Units units(text);
    if (units.size() == 0)
        return result;
    if (!font)
        throw lang::Exception("No font is set while trying to get string width");
    Clipper clipper(*font, text, units, width);
    for (int p = 0; p < units.size();) {
        int end, next;
        clipper.line(p, &end, &next);
        int lineWidth = clipper.measure(p, end - p);
        if (lineWidth > result.widest)
            result.widest = lineWidth;
        result.lines.add(units.slice(p, end));
        p = next;
        if (p < units.size() && units.data()[p] == LINE_FEED)
            ++p;
    }
    return result;
}

void TextClipper::clipText(lang::String setName, lang::String key, float width) {
    lang::String text = m_resources ? m_resources->getString(setName, key) : key;
    ClippedText clipped = clip(m_resources ? m_resources->currentFont() : nullptr, text, width);
    lua::LuaTable lines(m_clippedText.luaState());
    for (int i = 0; i < clipped.lines.size(); ++i)
        lines.setString(i + 1, clipped.lines[i]);
    m_clippedText.setNumber("widestLine", clipped.widest);
    m_clippedText.setTable("lines", lines);
}
