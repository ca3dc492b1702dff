// A message: a format text with numbered placeholders {0}..{9} and up to ten
// arguments, rendered only when shown.
//
// Placeholder syntax: {N} or {N,pattern}. A backslash makes the next character
// literal. Number patterns: x, X, d, i pick an integer form; otherwise 0 and #
// before a '.' set the width, after it the decimals (e.g. "#.##", "00.0").
#pragma once

#include "lang/Formattable.h"
#include "lang/String.h"

namespace lang {

class Format {
public:
    static constexpr int MAX_ARGS = 10;

    Format() : m_argc(0) {}
    explicit Format(const String& text) : m_text(text), m_argc(0) {}
    Format(const char* text) : m_text(text ? text : ""), m_argc(0) {}
    Format(const String& text, const Formattable& a0);
    Format(const String& text, const Formattable& a0, const Formattable& a1);
    Format(const String& text, const Formattable& a0, const Formattable& a1, const Formattable& a2);
    Format(const String& text, const Formattable& a0, const Formattable& a1, const Formattable& a2,
           const Formattable& a3);

    const String& text() const { return m_text; }
    int argumentCount() const { return m_argc; }
    const Formattable& argument(int index) const { return m_args[index]; }

    // Renders into buffer of size bytes (it may be null when size is 0) and
    // returns the characters the whole message needs plus one; output beyond
    // the buffer is counted, not stored. Throws FormatException on a malformed
    // placeholder.
    int format(char* buffer, int size) const;
    String toString() const;

private:
    String m_text;
    int m_argc;
    Formattable m_args[MAX_ARGS];
};

} // namespace lang
