// One argument of a Format: empty, a number or a text.
#pragma once

#include "lang/String.h"

namespace lang {

class Formattable {
public:
    enum Kind { EMPTY = 0, NUMBER = 1, STRING = 2 };

    Formattable() : m_number(0), m_kind(EMPTY) {}
    // Every arithmetic type arrives here (ints, floats, bools convert to double).
    Formattable(double number) : m_number(number), m_kind(NUMBER) {}
    Formattable(const String& text) : m_number(0), m_text(text), m_kind(STRING) {}
    Formattable(const char* text) : m_number(0), m_text(text ? text : ""), m_kind(STRING) {}

    Kind kind() const { return static_cast<Kind>(m_kind); }
    double number() const { return m_number; }
    const String& text() const { return m_text; }

    // Renders into buffer (room bytes, zero-terminated when room > 0) using the
    // pattern that starts at pattern and ends at the next '}' (or the end).
    // Returns the full rendered length even where it did not fit.
    int format(char* buffer, int room, const char* pattern) const;

private:
    double m_number;
    String m_text;
    int m_kind;
};

} // namespace lang
