/*
 * Renders a Format by scanning its text once. It copies literal characters and replaces each {N}
 * or {N,pattern} with argument N as drawn by Formattable::format, counting the full length even
 * past the buffer end. toString formats into a stack buffer first and, when the count shows the
 * text did not fit, formats again into a heap buffer big enough for it.
 */
#include "lang/Format.h"

#include "lang/OutOfMemory.h"
#include "lang/Throwable.h"

#include <cstdlib>

namespace lang {

Format::Format(const String& text, const Formattable& a0) : m_text(text), m_argc(1) { m_args[0] = a0; }

Format::Format(const String& text, const Formattable& a0, const Formattable& a1) : m_text(text), m_argc(2) {
    m_args[0] = a0;
    m_args[1] = a1;
}

Format::Format(const String& text, const Formattable& a0, const Formattable& a1, const Formattable& a2)
    : m_text(text), m_argc(3) {
    m_args[0] = a0;
    m_args[1] = a1;
    m_args[2] = a2;
}

Format::Format(const String& text, const Formattable& a0, const Formattable& a1, const Formattable& a2,
               const Formattable& a3)
    : m_text(text), m_argc(4) {
    m_args[0] = a0;
    m_args[1] = a1;
    m_args[2] = a2;
    m_args[3] = a3;
}

int Format::format(char* buffer, int size) const {
    // With no buffer it only counts.
    if (!buffer)
        size = 0;
    const char* text = m_text.c_str();
    const int len = m_text.length();
    int count = 0;
    bool escaped = false;

    for (int i = 0; i < len; ++i) {
        char c = text[i];
        // The backslash itself is dropped, and the next character is copied literally, even a { or
        // another backslash.
        if (!escaped && c == '\\') {
            escaped = true;
            continue;
        }
        // A '{' that is the last character is copied as a literal.
        if (!escaped && c == '{' && i + 1 < len) {
            int p = i + 1;
            int close = p;
            while (close < len && text[close] != '}')
                ++close;
            if (close >= len)
                throw FormatException(Format("Failed to format \"{0}\", '}' not found after {1}", m_text, p));
            if (close == p)
                throw FormatException(Format("Failed to format \"{0}\", argument index not found at {1}", m_text, p));
            unsigned char d = static_cast<unsigned char>(text[p]);
            if (d < '0' || d > '9')
                throw FormatException(Format("Failed to format \"{0}\", digit expected at {1}", m_text, p));
            // Only one digit is read, so indexes are 0..9; whatever follows up to '}' is passed on
            // as the pattern, after one optional comma is skipped.
            int index = d - '0';
            if (index >= m_argc)
                throw FormatException(Format("Failed to format \"{0}\", invalid argument index at {1}", m_text, p));
            int q = p + 1;
            if (q < close && text[q] == ',')
                ++q;
            int room = size - count;
            if (room < 0)
                room = 0;
            // The pattern points into the format text and Formattable stops at '}'. The full
            // argument length is added even when it was truncated.
            count += m_args[index].format(room > 0 ? buffer + count : nullptr, room, text + q);
            i = close;
            continue;
        }
        if (count < size)
            buffer[count] = c;
        ++count;
        escaped = false;
    }

    if (size > 0)
        buffer[count < size ? count : size - 1] = 0;
    // Text "ab" with size 1 stores only the terminator and returns 3.
    return count + 1;
}

String Format::toString() const {
    char small[512];
    int needed = format(small, sizeof(small));
    // needed includes the terminator, so any value below 512 means the whole message fit.
    if (needed < static_cast<int>(sizeof(small)))
        return String(small);
    char* big = static_cast<char*>(std::calloc(static_cast<size_t>(needed) + 2, 1));
    if (!big)
        throwOutOfMemory();
    try {
        // The catch frees the heap buffer if format or the String constructor throws.
        format(big, needed + 2);
        String result(big);
        std::free(big);
        return result;
    } catch (...) {
        std::free(big);
        throw;
    }
}

} // namespace lang
