#include "gamelayer/drawing/TextClipper.h"

#include "game/IFont.h"
#include "game/Resources.h"
#include "lang/TempBufferPool.h"
#include "lang/Throwable.h"
#include "lang/UTFConverter.h"

#include <cstdint>

namespace {

const char16_t LINE_FEED = 0x000A;
const char16_t SPACE = 0x0020;
const char16_t HYPHEN = 0x002D;
const char16_t ZERO_WIDTH_SPACE = 0x200B;

bool isBreak(char16_t u) { return u == LINE_FEED || u == SPACE || u == HYPHEN || u == ZERO_WIDTH_SPACE; }

bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The text as the font counts it, UTF-16 units in pooled scratch memory,
// zero-terminated, with the running sum of the units' widths beside them:
// any range is then measured in constant time, which keeps clipping linear
// in the text's length however long its lines are.
class Units {
public:
    explicit Units(const lang::String& text) : m_buffer(lang::TempBufferPool::get().allocate((text.length() + 1) * 2)) {
        m_units = static_cast<char16_t*>(m_buffer.data());
        // A UTF-8 byte never gives more than one unit, so the buffer holds them all.
        m_count = text.getBytes(m_units, text.length() * 2, lang::UTFConverter(lang::UTFConverter::UTF16LE)) / 2;
        m_units[m_count] = 0;
    }

    // Before the first measure.
    void measureWith(game::IFont& font) {
        m_sums = lang::TempBufferPool::get().allocate((m_count + 1) * static_cast<int>(sizeof(int64_t)));
        int64_t* sums = static_cast<int64_t*>(m_sums.data());
        sums[0] = 0;
        for (int i = 0; i < m_count; ++i)
            sums[i + 1] = sums[i] + font.unitWidth(static_cast<uint16_t>(m_units[i]));
        m_tracking = font.tracking();
    }

    const char16_t* data() const { return m_units; }
    int size() const { return m_count; }

    // The font's width of units [first, first + count).
    int64_t width(int first, int count) const {
        if (count <= 0)
            return 0;
        const int64_t* sums = static_cast<const int64_t*>(m_sums.data());
        return sums[first + count] - sums[first] + int64_t(count - 1) * m_tracking;
    }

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
    lang::TempBuffer m_sums;
    char16_t* m_units = nullptr;
    int m_count = 0;
    int m_tracking = 0;
};

class Clipper {
public:
    Clipper(const Units& units, float width) : m_units(units), u(units.data()), n(units.size()), m_width(width) {}

    // One line from start: its end, and where the next line's scan starts.
    void line(int start, int* end, int* next) {
        int fitted = 0, q = start;
        *end = start;
        for (;;) {
            int i = nextBreak(q);
            int w = i >= n ? n : (u[i] == HYPHEN ? i + 1 : i);
            if (measure(start, w - start) >= m_width) {
                if (fitted == 0)
                    *end = q = cut(start, w);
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

    double measure(int first, int count) const { return static_cast<double>(m_units.width(first, count)); }

private:
    const Units& m_units;
    const char16_t* u;
    const int n;
    const float m_width;
    // The last scan for a break: none in [m_scanFrom, m_breakAt).
    int m_scanFrom = 0;
    int m_breakAt = -1;

    // The first break at or after q (n when there is none). A word cut over
    // many lines is scanned once, not once per line.
    int nextBreak(int q) {
        if (q < m_scanFrom || q > m_breakAt) {
            m_scanFrom = m_breakAt = q;
            while (m_breakAt < n && !isBreak(u[m_breakAt]))
                ++m_breakAt;
        }
        return m_breakAt;
    }

    // The end of the longest start of the word [start, wordEnd) that fits.
    // When not even one character fits it still gets the line to itself (a
    // line feed there only ends an empty line), so clipping always moves on.
    int cut(int start, int wordEnd) {
        int k = 0;
        while (start + k < wordEnd && measure(start, k + 1) < m_width)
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
    units.measureWith(*font);
    Clipper clipper(units, width);
    for (int p = 0; p < units.size();) {
        int end, next;
        clipper.line(p, &end, &next);
        const int64_t lineWidth = units.width(p, end - p);
        if (lineWidth > result.widest)
            result.widest = lineWidth > INT32_MAX ? INT32_MAX : static_cast<int>(lineWidth);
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
