/*
 * Implements a UTF-8 byte string that keeps up to 15 bytes in an inline buffer and moves to a
 * malloc'd block once the text is longer. Because the two share a union, data() picks by m_cap:
 * above INLINE_CAPACITY the heap pointer is live, otherwise the inline bytes are. Every write goes
 * through assign or append, which grow through reserveBytes; moves hand the heap block over and
 * leave the source empty and inline. Conversions to and from other encodings go one code point at
 * a time through a Converter, with a UTF-8 UTFConverter on the other side.
 */
#include "lang/String.h"

#include "lang/Converter.h"
#include "lang/OutOfMemory.h"
#include "lang/UTFConverter.h"

#include <cstdlib>
#include <cstring>

namespace lang {

// Every constructor except the move constructor starts from this empty inline state, so the union
// begins in inline mode.
String::String() : m_len(0), m_cap(INLINE_CAPACITY) { m_inline[0] = 0; }

String::String(const char* text) : String() {
    if (text)
        assign(text, static_cast<int>(std::strlen(text)));
}

// A null text or a len of zero or less leaves the string empty.
String::String(const char* text, int len) : String() {
    if (text && len > 0)
        assign(text, len);
}

String::String(const void* bytes, int len, const Converter& decoder) : String() {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // A negative len counts as zero, so the loop does not run.
    const uint8_t* end = p + (len > 0 ? len : 0);
    UTFConverter utf8(UTFConverter::UTF8);
    while (p < end) {
        int used = 0;
        uint32_t cp = 0;
        if (!decoder.decode(p, end, &used, &cp) || used <= 0) {
            // Skip what the decoder says is one bad unit (at least a byte), so
            // one broken UTF-16 unit does not shift every unit after it.
            p += used > 0 ? used : 1;
            continue;
        }
        p += used;
        uint8_t out[4];
        int written = 0;
        // Code points the UTF-8 encoder rejects are dropped; each accepted one takes at most four
        // bytes.
        if (utf8.encode(out, out + 4, &written, cp))
            append(reinterpret_cast<const char*>(out), written);
    }
}

String::String(const char16_t* wideText) : String() {
    if (!wideText)
        return;
    int units = 0;
    while (wideText[units])
        ++units;
    // Host-order units; on little-endian hosts these are the UTF-16LE bytes.
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(units) * 2 + 1));
    if (!bytes)
        throwOutOfMemory();
    // Writes the low byte first and then the high byte of each unit, so the unit 0x00E9 becomes E9
    // 00.
    for (int i = 0; i < units; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(wideText[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>(wideText[i] >> 8);
    }
    // The decoded temporary is moved in; the catch frees the buffer when decoding throws, for
    // instance from reserveBytes running out of memory.
    try {
        *this = String(bytes, units * 2, UTFConverter(UTFConverter::UTF16LE));
    } catch (...) {
        std::free(bytes);
        throw;
    }
    std::free(bytes);
}

String::String(const String& other) : String() { assign(other.data(), other.m_len); }

// Takes the heap block when there is one and resets other to empty inline with capacity 15, so
// other's destructor does not free that block.
String::String(String&& other) noexcept : m_len(other.m_len), m_cap(other.m_cap) {
    if (other.m_cap > INLINE_CAPACITY) {
        m_heap = other.m_heap;
        other.m_cap = INLINE_CAPACITY;
    } else {
        std::memcpy(m_inline, other.m_inline, sizeof(m_inline));
    }
    other.m_len = 0;
    other.m_inline[0] = 0;
}

String::~String() { release(); }

// Frees the heap block, if any, and returns to the empty inline state, so the object stays usable
// after release.
void String::release() {
    if (m_cap > INLINE_CAPACITY)
        std::free(m_heap);
    m_cap = INLINE_CAPACITY;
    m_len = 0;
    m_inline[0] = 0;
}

String& String::operator=(const String& other) {
    if (this != &other)
        assign(other.data(), other.m_len);
    return *this;
}

// Frees the old block first, then takes other's block or inline bytes the same way the move
// constructor does.
String& String::operator=(String&& other) noexcept {
    if (this != &other) {
        release();
        m_len = other.m_len;
        m_cap = other.m_cap;
        if (other.m_cap > INLINE_CAPACITY) {
            m_heap = other.m_heap;
            other.m_cap = INLINE_CAPACITY;
        } else {
            std::memcpy(m_inline, other.m_inline, sizeof(m_inline));
        }
        other.m_len = 0;
        other.m_inline[0] = 0;
    }
    return *this;
}

String& String::operator=(const char* text) {
    assign(text ? text : "", text ? static_cast<int>(std::strlen(text)) : 0);
    return *this;
}

void String::reserveBytes(int n) {
    if (n <= m_cap)
        return;
    // Grows to one and a half times the capacity or to n, whichever is larger: from 15, reserving
    // 16 gives 22 and reserving 40 gives 40.
    int cap = m_cap + m_cap / 2;
    if (cap < n)
        cap = n;
    char* block = static_cast<char*>(std::malloc(static_cast<size_t>(cap) + 1));
    if (!block)
        throwOutOfMemory();
    // The block has one byte more than cap, and copying m_len + 1 bytes carries the terminator
    // along.
    std::memcpy(block, data(), static_cast<size_t>(m_len) + 1);
    if (m_cap > INLINE_CAPACITY)
        std::free(m_heap);
    m_heap = block;
    m_cap = cap;
}

void String::assign(const char* text, int len) {
    if (len < 0)
        len = 0;
    // text may point into this string: keep the old block until copied.
    if (len > m_cap) {
        String tmp;
        tmp.reserveBytes(len);
        std::memcpy(tmp.data(), text, static_cast<size_t>(len));
        tmp.data()[len] = 0;
        tmp.m_len = len;
        *this = std::move(tmp);
        return;
    }
    // memmove, because the source can overlap the destination, as when a later part of this string
    // is assigned to itself.
    std::memmove(data(), text, static_cast<size_t>(len));
    data()[len] = 0;
    m_len = len;
}

// Clamps start to [0, length] and count to what remains: with source "hello", start 3 and count 10
// copy "lo".
void String::assign(const String& source, int start, int count) {
    if (start < 0)
        start = 0;
    if (start > source.m_len)
        start = source.m_len;
    if (count < 0)
        count = 0;
    if (count > source.m_len - start)
        count = source.m_len - start;
    assign(source.data() + start, count);
}

String& String::append(const String& other) { return append(other.data(), other.m_len); }

String& String::append(const char* text) { return text ? append(text, static_cast<int>(std::strlen(text))) : *this; }

String& String::append(const char* text, int len) {
    if (!text || len <= 0)
        return *this;
    if (m_len + len > m_cap) {
        // text may point into this string: find it again after the move.
        const char* base = data();
        bool inside = text >= base && text < base + m_len + 1;
        long offset = text - base;
        reserveBytes(m_len + len);
        if (inside)
            text = data() + offset;
    }
    // memmove, because text may be this string's own bytes, as in s.append(s).
    std::memmove(data() + m_len, text, static_cast<size_t>(len));
    m_len += len;
    data()[m_len] = 0;
    return *this;
}

String& String::append(char c) { return append(&c, 1); }

// Out-of-range ends are clipped; an empty or reversed range such as "abc".substring(2, 1) gives an
// empty string.
String String::substring(int begin, int end) const {
    if (begin < 0)
        begin = 0;
    if (end > m_len)
        end = m_len;
    if (end <= begin)
        return String();
    return String(data() + begin, end - begin);
}

int String::indexOf(const String& text, int start) const {
    if (start < 0)
        start = 0;
    const char* s = data();
    const char* t = text.data();
    // An empty needle matches at start while start is within the length; a start past the end runs
    // no loop and gives -1.
    for (int i = start; i + text.m_len <= m_len; ++i)
        if (std::memcmp(s + i, t, static_cast<size_t>(text.m_len)) == 0)
            return i;
    return -1;
}

int String::indexOf(char c, int start) const {
    if (start < 0)
        start = 0;
    const char* s = data();
    for (int i = start; i < m_len; ++i)
        if (s[i] == c)
            return i;
    return -1;
}

int String::lastIndexOf(const String& text, int start) const {
    // Starts at the last position where text fits; a smaller start lowers it and a larger one is
    // ignored. With "abab" and "ab", i starts at 2 and matches there.
    int i = m_len - text.m_len;
    if (start >= 0 && start < i)
        i = start;
    const char* s = data();
    for (; i >= 0; --i)
        if (std::memcmp(s + i, text.data(), static_cast<size_t>(text.m_len)) == 0)
            return i;
    return -1;
}

int String::lastIndexOf(char c, int start) const {
    int i = m_len - 1;
    if (start >= 0 && start < i)
        i = start;
    const char* s = data();
    for (; i >= 0; --i)
        if (s[i] == c)
            return i;
    return -1;
}

bool String::startsWith(const String& prefix) const {
    return prefix.m_len <= m_len && std::memcmp(data(), prefix.data(), static_cast<size_t>(prefix.m_len)) == 0;
}

bool String::endsWith(const String& suffix) const {
    return suffix.m_len <= m_len &&
           std::memcmp(data() + m_len - suffix.m_len, suffix.data(), static_cast<size_t>(suffix.m_len)) == 0;
}

String String::toLowerCase() const {
    String r(*this);
    char* s = r.data();
    for (int i = 0; i < r.m_len; ++i)
        if (s[i] >= 'A' && s[i] <= 'Z')
            s[i] = static_cast<char>(s[i] - 'A' + 'a');
    return r;
}

String String::toUpperCase() const {
    String r(*this);
    char* s = r.data();
    for (int i = 0; i < r.m_len; ++i)
        if (s[i] >= 'a' && s[i] <= 'z')
            s[i] = static_cast<char>(s[i] - 'a' + 'A');
    return r;
}

String String::toForwardSlashes() const {
    String r(*this);
    char* s = r.data();
    for (int i = 0; i < r.m_len; ++i)
        if (s[i] == '\\')
            s[i] = '/';
    return r;
}

// Splitting "a,,b" on ',' gives "a", "" and "b"; an empty string gives one empty piece.
Array<String> String::split(char delimiter) const {
    Array<String> pieces;
    int start = 0;
    for (;;) {
        int at = indexOf(delimiter, start);
        if (at < 0)
            break;
        pieces.add(substring(start, at));
        start = at + 1;
    }
    pieces.add(substring(start, m_len));
    return pieces;
}

int String::getBytes(void* buffer, int size, const Converter& encoder) const {
    UTFConverter utf8(UTFConverter::UTF8);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(data());
    const uint8_t* end = p + m_len;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int needed = 0;
    while (p < end) {
        int used = 0;
        uint32_t cp = 0;
        if (!utf8.decode(p, end, &used, &cp) || used <= 0) {
            ++p;
            continue;
        }
        p += used;
        uint8_t tmp[8];
        int written = 0;
        if (!encoder.encode(tmp, tmp + sizeof(tmp), &written, cp))
            continue;
        // Once a character does not fit, out becomes null, so later, smaller characters are not
        // stored after a gap, while needed keeps counting the full length.
        if (out && needed + written <= size)
            std::memcpy(out + needed, tmp, static_cast<size_t>(written));
        else
            out = nullptr; // stop storing once a character did not fit
        needed += written;
    }
    return needed;
}

bool String::get(char* buffer, int size) const {
    if (!buffer || size <= 0)
        return false;
    // With size 4 and text "hello", copies "hel", zero-terminates and returns false.
    int n = m_len < size - 1 ? m_len : size - 1;
    std::memcpy(buffer, data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n == m_len;
}

int String::hashCode() const {
    // Each byte is sign-extended first, so bytes 0x80 and above add a negative value; "ab" gives
    // 97 * 31 + 98 = 3105.
    uint32_t h = 0;
    const signed char* s = reinterpret_cast<const signed char*>(data());
    for (int i = 0; i < m_len; ++i)
        h = h * 31u + static_cast<uint32_t>(static_cast<int>(s[i]));
    return static_cast<int>(h);
}

int String::compareTo(const String& other) const {
    int n = m_len < other.m_len ? m_len : other.m_len;
    // memcmp compares unsigned bytes, so a UTF-8 lead byte such as 0xC3 orders after 'z'; the
    // result is folded to -1 or 1.
    int c = std::memcmp(data(), other.data(), static_cast<size_t>(n));
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (m_len == other.m_len)
        return 0;
    return m_len < other.m_len ? -1 : 1;
}

bool String::operator==(const String& o) const {
    return m_len == o.m_len && std::memcmp(data(), o.data(), static_cast<size_t>(m_len)) == 0;
}

// A null pointer never compares equal, not even to an empty string.
bool String::operator==(const char* o) const {
    if (!o)
        return false;
    size_t n = std::strlen(o);
    return n == static_cast<size_t>(m_len) && std::memcmp(data(), o, n) == 0;
}

// Copies a and appends b, leaving both operands unchanged.
String operator+(const String& a, const String& b) {
    String r(a);
    r.append(b);
    return r;
}

String operator+(const String& a, const char* b) {
    String r(a);
    r.append(b);
    return r;
}

String operator+(const char* a, const String& b) {
    String r(a);
    r.append(b);
    return r;
}

} // namespace lang
